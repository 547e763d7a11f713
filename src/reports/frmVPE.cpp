#include "frmVPE.h"

#include "SheetPrint.h"
#include "SheetTables.h"
#include "racelog/RaceLogModel.h"
#include "shell/ChildWindow.h"
#include "shell/Globals.h"
#include "shell/Settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
const PreviewConfig kViewer{"frmVPE",
                            "Viewer",
                            "SOFTWARE\\Borvenn\\View\\ScreenSettings",
                            &CirrodynState::bVPEOpen,
                            QRectF(QPointF(100, 100), QPointF(1900, 2600)),
                            "Tahoma",
                            "Cirrodyn - Viewer",
                            "Cirrodyn",
                            ".pdf",
                            false,
                            true};
const PreviewConfig kReportViewer{"frmReportViewer",
                                  "Report Viewer",
                                  "SOFTWARE\\Borvenn\\Report\\ScreenSettings",
                                  &CirrodynState::bReportViewerOpen,
                                  QRectF(QPointF(100, 100), QPointF(2060, 2694)),
                                  nullptr,
                                  "Cirrodyn - Report",
                                  "Cirrodyn Report",
                                  " Report.pdf",
                                  true,
                                  false};

QPointer<frmVPE> g_viewer;
QPointer<frmReportViewer> g_reportViewer;

// Closes a loaded preview for good; false while it prints.
template <typename Window> bool closeLoaded(QPointer<Window>& window)
{
    if (!window)
        return true;
    if (window->isPrinting())
        return false;
    QWidget* shown =
        window->parentWidget() ? window->parentWidget() : static_cast<QWidget*>(window.data());
    shown->close();
    delete shown;
    return true;
}

template <typename Window>
Window* loadFresh(QPointer<Window>& slot, CirrodynState& state, QMdiArea* area)
{
    if (!closeLoaded(slot))
        return nullptr;
    auto* window = new Window(state);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(window->size());
    }
    slot = window;
    window->load();
    return window;
}
} // namespace

frmVPE::frmVPE(CirrodynState& state, QWidget* parent) : frmPreview(kViewer, state, parent) {}

frmReportViewer::frmReportViewer(CirrodynState& state, QWidget* parent)
    : frmPreview(kReportViewer, state, parent)
{
}

void frmVPE::ShowTimes(const RaceLogModel& grdLog, const QString& sIdent)
{
    if (!sIdent.isEmpty())
        setWindowTitle(sIdent);
    drawRaceLogSheet(document(), timeSheetTable(grdLog));
    refresh();
}

void frmVPE::ShowIncrementalTimes(const RaceLogModel& grdLog, const QString& sIdent)
{
    if (!sIdent.isEmpty())
        setWindowTitle(sIdent);
    setScale(LoadScale());
    drawRaceLogSheet(document(), incrementalTimesTable(grdLog));
    refresh();
}

frmVPE* viewer()
{
    return g_viewer;
}
frmReportViewer* reportViewer()
{
    return g_reportViewer;
}

frmVPE* loadViewer(CirrodynState& state, QMdiArea* area)
{
    return loadFresh(g_viewer, state, area);
}
frmReportViewer* loadReportViewer(CirrodynState& state, QMdiArea* area)
{
    return loadFresh(g_reportViewer, state, area);
}

void showPreview(frmPreview* preview)
{
    if (preview)
        showChildWindow(preview);
}

namespace {
using Draw = void (frmVPE::*)(const RaceLogModel&, const QString&);

frmVPE* showSheet(CirrodynState& state, QMdiArea* area, const RaceLogModel& log, Draw draw,
                  const QString& title)
{
    frmVPE* window = loadViewer(state, area);
    if (!window)
        return nullptr;
    (window->*draw)(log, title);
    showPreview(window);
    return window;
}

QString sheetTitle(const RaceLogModel& log)
{
    return log.txtPageIdentifier + " " + log.txtDate;
}
} // namespace

frmVPE* showTimeSheet(CirrodynState& state, QMdiArea* area, const RaceLogModel& log)
{
    return showSheet(state, area, log, &frmVPE::ShowTimes, sheetTitle(log));
}

frmVPE* showIncrementalTimesSheet(CirrodynState& state, QMdiArea* area, const RaceLogModel& log)
{
    return showSheet(state, area, log, &frmVPE::ShowIncrementalTimes, sheetTitle(log));
}

frmVPE* showRaceLogSheet(CirrodynState& state, QMdiArea* area, const RaceLogModel& log,
                         const QString& item, const QString& title)
{
    if (item == QLatin1String("miRaceLog"))
        return showSheet(state, area, log, &frmVPE::ShowTimes, title);
    if (item == QLatin1String("miIncrementalTimes"))
        return showSheet(state, area, log, &frmVPE::ShowIncrementalTimes, title);
    return nullptr;
}
