// Pictures of the race log windows for the help pages and for looking them over: a race log
// of 20 runs, its side panel pages and pop-ups, the configuration dialog and the column chooser.
// Usage: racelog-shots FOLDER (runs under any Qt platform, offscreen included).
#include "app/frmMain.h"
#include "live/Globals.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/RaceLogModel.h"
#include "racelog/frmConfiguration.h"
#include "racelog/frmLog.h"
#include "racelog/frmRaceLogs.h"
#include "racelog/frmSelectLogColumns.h"
#include "shared/TextRules.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTextStream>

namespace {
// Renders the widget as it stands now into folder/name.png; callers run app.processEvents() first
// so pending layout and painting reach the picture.
void save(QWidget* widget, const QString& folder, const QString& name)
{
    widget->grab().save(QDir(folder).filePath(name + ".png"));
}

// Row 1 is already there in a new race log, and newRun adds each later row before its cells are
// set. The header fields, refresh and updatePredictions come only after every row is filled.
void fillRuns(frmLog& log, int runs)
{
    RaceLogModel& m = log.log();
    for (int r = 1; r <= runs; ++r) {
        if (r > 1)
            m.newRun();
        // ET repeats every seven runs: run 7 gives 10.5 and run 6 gives 10.5 + 6 × 0.013 = 10.578.
        const double et = 10.5 + (r % 7) * 0.013;
        // Runs are 900 s apart from 9:00. Run 1 is at 09:15am and run 20 at 02:00pm, five minutes
        // before the clock set below.
        m.setTextMatrix(r, LogCol::Time, formatTime(QTime(9, 0).addSecs(r * 900), "hh:mmam/pm"));
        m.setTextMatrix(r, LogCol::Date, "07/04/26");
        // Odd runs are in the left lane and even runs in the right.
        m.setTextMatrix(r, LogCol::Lane, r % 2 ? "Left" : "Right");
        m.setTextMatrix(r, LogCol::RT, formatNumber(0.5 + r * 0.003, "#.0000"));
        m.setTextMatrix(r, LogCol::ft60, formatNumber(1.1 + r * 0.002, "##.0000"));
        m.setTextMatrix(r, LogCol::ft330, formatNumber(4.2 + r * 0.004, "##.0000"));
        m.setTextMatrix(r, LogCol::ft660, formatNumber(6.4 + r * 0.005, "##.0000"));
        m.setTextMatrix(r, LogCol::mph660, formatNumber(105.5 - r * 0.1, "###.00"));
        m.setTextMatrix(r, LogCol::ft1000, formatNumber(8.4 + r * 0.006, "##.0000"));
        m.setTextMatrix(r, LogCol::ft1320, formatNumber(et, "##.0000"));
        m.setTextMatrix(r, LogCol::mph1320, formatNumber(130.75 - r * 0.2, "###.00"));
        m.setTextMatrix(r, LogCol::Timer2, "3.5");
        m.setTextMatrix(r, LogCol::AA, QString::number(2000 + r * 10));
        m.setTextMatrix(r, LogCol::ABP, "29.92");
        m.setTextMatrix(r, LogCol::Temp, numberText(75.3 + r * 0.2));
        m.setTextMatrix(r, LogCol::VP, "0.4355");
    }
    m.stripeGrid();
    m.txtPF = "1";
    m.txtTSR = "0.05";
    m.txtTargetET = "10.60";
    m.txtAA = "2150";
    m.txtDate = "07/04/2026";
    m.txtCarNumber = "12";
    m.cboRaceTrack = "North";
    m.txtNotes = "Track prepped at 9am.\r\nHeadwind after noon.";
    log.refresh();
    log.updatePredictions();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: racelog-shots FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // Nothing waits for a person: boxes answer No, file dialogs are cancelled.
    setMsgBoxHandler([](const MsgBoxCall&) { return vbNo; });
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    // Fixing the clock at 14:05 on the log's date makes any date or time the windows show the same
    // on every run of the tool.
    setClockNow(QDateTime(QDate(2026, 7, 4), QTime(14, 5)));

    CirrodynState state;
    frmMain main(state);
    RaceLogDesk* desk = &RaceLogDesk::of(main);
    main.resize(1100, 640);
    main.show();
    // The cast gives the sub-window that frames the log in the main window's MDI area. Its size is
    // set before the runs are filled, so the first picture shows the log at 1040×520.
    frmLog* log = desk->NewRaceLog(QString());
    auto* sub = qobject_cast<QMdiSubWindow*>(log->parentWidget());
    sub->resize(1040, 520);
    fillRuns(*log, 20);
    app.processEvents();
    save(&main, folder, "racelog-20-runs");
    const char* pages[] = {"racelog-panel-settings", "racelog-panel-notes",
                           "racelog-panel-predict"};
    // The page numbers 0 to 2 pair with the three file names above, in that order.
    for (int page = 0; page < 3; ++page) {
        log->openPanel(page);
        app.processEvents();
        save(sub, folder, pages[page]);
    }
    // The run pop-up is set up for run 5. It is sized with adjustSize because it is grabbed
    // without ever being opened.
    log->prepareRunPopup(5);
    log->miRow->adjustSize();
    save(log->miRow, folder, "racelog-run-popup");
    save(log->miShowColumn, folder, "racelog-show-column");

    frmConfiguration configuration(main.pagerFrequency());
    configuration.show();
    // Each of the three tabs is made current in turn and saved as configuration-0 to
    // configuration-2.
    for (int tab = 0; tab < 3; ++tab) {
        configuration.tabConfig->setCurrentIndex(tab);
        app.processEvents();
        save(&configuration, folder, "configuration-" + QString::number(tab));
    }
    frmSelectLogColumns chooser;
    chooser.show();
    app.processEvents();
    save(&chooser, folder, "select-columns");
    // Closing the sub-windows may ask about the unsaved race log, and the handler set above
    // answers No.
    main.mdiArea()->closeAllSubWindows();
    return 0;
}
