#pragma once
// The two preview windows: the viewer of a race log's sheets and the report viewer of the
// ranking report; each exists at most once, as a child window of the main window.
#include "frmPreview.h"

class QMdiArea;
class RaceLogModel;

class frmVPE : public frmPreview {
    Q_OBJECT
public:
    explicit frmVPE(QWidget* parent = nullptr);
    // The time sheet of the race log's runs, the columns the log shows.
    void ShowTimes(const RaceLogModel& grdLog, const QString& sIdent);
    // The incremental-times sheet, at the zoom the viewer had when it last closed.
    void ShowIncrementalTimes(const RaceLogModel& grdLog, const QString& sIdent);
};

class frmReportViewer : public frmPreview {
    Q_OBJECT
public:
    explicit frmReportViewer(QWidget* parent = nullptr);
};

// The loaded windows, or nullptr.
frmVPE* viewer();
frmReportViewer* reportViewer();

// Closes the loaded viewer (when there is one) and loads a fresh one with an empty document,
// not yet shown. nullptr, with the old one left alone, while the old one prints.
frmVPE* loadViewer(QMdiArea* area);
frmReportViewer* loadReportViewer(QMdiArea* area);
// Shows a loaded preview window and brings it to the front.
void showPreview(frmPreview* preview);

// The race log window's "Race Log..." and "Incremental Times..." commands: a fresh viewer with
// the sheet of the log, titled by its page identifier and date. nullptr while a viewer prints.
frmVPE* showTimeSheet(QMdiArea* area, const RaceLogModel& log);
frmVPE* showIncrementalTimesSheet(QMdiArea* area, const RaceLogModel& log);
// The same by the race log window's item name ("miRaceLog" or "miIncrementalTimes") with the
// viewer's title as the window made it; nullptr for another name.
frmVPE* showRaceLogSheet(QMdiArea* area, const RaceLogModel& log, const QString& item,
                         const QString& title);
