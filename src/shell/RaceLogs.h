#pragma once
// The open race log windows as the live fan-out, the pager and the list fillers see them.
// A race log window implements RaceLogWindow and sits in one slot of RaceLogs.
#include <QString>
#include <QtGlobal>
#include <vector>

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

// Slot list; an empty slot holds nullptr. Never shrinks except through resetRaceLogs.
extern std::vector<RaceLogWindow*> RaceLogs;

// One empty slot, as the main window's load and Close All leave it.
void resetRaceLogs();
// The lowest empty slot, or a new one at the end; the window is put there. Returns the slot.
int takeRaceLogSlot(RaceLogWindow* window);
// Empties the slot holding window (its unload does this).
void releaseRaceLogSlot(RaceLogWindow* window);
// A number that changes each time the slot is taken, so that a reference kept from an earlier
// window in the slot never reaches the window that reuses it. 0 for a slot never taken.
quint64 raceLogGeneration(qint64 slot);
