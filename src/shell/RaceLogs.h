#pragma once
// A race log window as the live fan-out, the pager and the list fillers see it; it sits in one
// slot of CirrodynState::RaceLogs.
#include <QString>
#include <array>

// One copied run row for all race log windows; slot 0 is never used.
using RunClipboard = std::array<QString, 34>;

class RaceLogWindow {
public:
    virtual ~RaceLogWindow() = default;
    // The window's slot in RaceLogs.
    virtual int iIndex() const = 0;
    // Adjusted altitude and vapour pressure fields, written by the fan-out when bAutoUpdates is on.
    virtual void setTxtAA(const QString& text) = 0;
    virtual void setTxtVP(const QString& text) = 0;
    // Renews the prediction: the window's caption and sPagerMessage.
    virtual void updatePredictions() = 0;
    // Pager text of the latest prediction.
    virtual QString sPagerMessage() const = 0;
    // Value of the "Pager Predictions" check box: 1 when checked.
    virtual int chkPagerPredictions() const = 0;
    virtual QString txtPageIdentifier() const = 0;
};
