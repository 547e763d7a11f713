/*
 * Gives the two preview windows their configurations and supplies the commands that open and fill
 * them. Each load replaces the open window of that kind: closeLoaded closes and deletes it,
 * refusing while it prints, and loadFresh creates a new one in the MDI area and runs its load
 * step. The sheet commands then draw a race log table into the viewer's document, refresh it and
 * show it.
 */
#include "frmVPE.h"

#include "SheetPrint.h"
#include "SheetTables.h"
#include "racelog/RaceLogModel.h"
#include "shared/ChildWindow.h"
#include "shared/WindowPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
// The viewer keeps its zoom between windows, uses a named font and proposes today's string plus
// ".pdf".
const PreviewConfig kViewer{"frmVPE",
                            "Viewer",
                            QRectF(QPointF(100, 100), QPointF(1900, 2600)),
                            "Tahoma",
                            "Cirrodyn - Viewer",
                            "Cirrodyn",
                            ".pdf",
                            false,
                            true};
// The report viewer uses the document's default font, shows the busy pointer during set-up and
// doesn't save its zoom.
const PreviewConfig kReportViewer{"frmReportViewer",
                                  "Report Viewer",
                                  QRectF(QPointF(100, 100), QPointF(2060, 2694)),
                                  nullptr,
                                  "Cirrodyn - Report",
                                  "Cirrodyn Report",
                                  " Report.pdf",
                                  true,
                                  false};

// Closes a loaded preview for good; false while it prints.
template <typename Window> bool closeLoaded(Window* window)
{
    if (!window)
        return true;
    if (window->isPrinting())
        return false;
    // Inside the MDI area the window's parent is its subwindow frame, and deleting the frame
    // deletes the window with it.
    QWidget* shown =
        window->parentWidget() ? window->parentWidget() : static_cast<QWidget*>(window);
    shown->close();
    delete shown;
    return true;
}

template <typename Window> Window* loadFresh(Window* loaded, QMdiArea* area)
{
    // A loaded window that is still printing makes the load return nullptr, and every caller below
    // checks for that.
    if (!closeLoaded(loaded))
        return nullptr;
    auto* window = new Window();
    // The child window takes the preview's own size, 760 by 640 from its constructor.
    addChildWindow(area, window)->resize(window->size());
    window->load();
    return window;
}
} // namespace

frmVPE::frmVPE(QWidget* parent) : frmPreview(kViewer, parent) {}

frmReportViewer::frmReportViewer(QWidget* parent) : frmPreview(kReportViewer, parent) {}

// A race log with neither page identifier nor date gives a title of one blank: the viewer keeps
// its own caption rather than show an empty title bar.
void frmVPE::ShowTimes(const RaceLogModel& grdLog, const QString& sIdent)
{
    if (!sIdent.trimmed().isEmpty())
        setWindowTitle(sIdent);
    drawRaceLogSheet(document(), timeSheetTable(grdLog));
    refresh();
}

void frmVPE::ShowIncrementalTimes(const RaceLogModel& grdLog, const QString& sIdent)
{
    if (!sIdent.trimmed().isEmpty())
        setWindowTitle(sIdent);
    // The incremental sheet restores the stored zoom before drawing; the time sheet keeps the zoom
    // the window opened with.
    setScale(LoadScale());
    drawRaceLogSheet(document(), incrementalTimesTable(grdLog));
    refresh();
}

frmVPE* viewer()
{
    return openWindow<frmVPE>(kViewer.objectName);
}
frmReportViewer* reportViewer()
{
    return openWindow<frmReportViewer>(kReportViewer.objectName);
}

frmVPE* loadViewer(QMdiArea* area)
{
    return loadFresh(viewer(), area);
}
frmReportViewer* loadReportViewer(QMdiArea* area)
{
    return loadFresh(reportViewer(), area);
}

void showPreview(frmPreview* preview)
{
    if (preview)
        showChildWindow(preview);
}

namespace {
using Draw = void (frmVPE::*)(const RaceLogModel&, const QString&);

frmVPE* showSheet(QMdiArea* area, const RaceLogModel& log, Draw draw, const QString& title)
{
    frmVPE* window = loadViewer(area);
    if (!window)
        return nullptr;
    (window->*draw)(log, title);
    showPreview(window);
    return window;
}

QString sheetTitle(const RaceLogModel& log)
{
    // The two parts are joined with one space even when either is empty, so a missing date leaves
    // a trailing space in the title.
    return log.txtPageIdentifier + " " + log.txtDate;
}
} // namespace

frmVPE* showTimeSheet(QMdiArea* area, const RaceLogModel& log)
{
    return showSheet(area, log, &frmVPE::ShowTimes, sheetTitle(log));
}

frmVPE* showIncrementalTimesSheet(QMdiArea* area, const RaceLogModel& log)
{
    return showSheet(area, log, &frmVPE::ShowIncrementalTimes, sheetTitle(log));
}

frmVPE* showRaceLogSheet(QMdiArea* area, const RaceLogModel& log, const QString& item,
                         const QString& title)
{
    // Any other item name opens nothing and returns nullptr.
    if (item == QLatin1String("miRaceLog"))
        return showSheet(area, log, &frmVPE::ShowTimes, title);
    if (item == QLatin1String("miIncrementalTimes"))
        return showSheet(area, log, &frmVPE::ShowIncrementalTimes, title);
    return nullptr;
}
