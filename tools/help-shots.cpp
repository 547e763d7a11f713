// The pictures of the help pages, made at build time from the real windows with sample data: a
// morning of readings from a simulated station, a race log of 20 runs, its side panel, pop-ups
// and dialogs, the charts, the viewer, the ranking dialog and Nubilo.
// Usage: help-shots FOLDER. It runs offscreen, with a settings store, data and runtime folder
// of its own that it removes at the end, so the user's own settings are never touched.
#include "app/frmMain.h"
#include "graphs/ChartCursor.h"
#include "graphs/frmGraph.h"
#include "graphs/frmGraphET.h"
#include "graphs/frmGraphTS.h"
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/frmProperties.h"
#include "platform/Clock.h"
#include "platform/ComPorts.h"
#include "platform/Desktop.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/RaceLogModel.h"
#include "racelog/TimeSlip.h"
#include "racelog/frmConfiguration.h"
#include "racelog/frmLog.h"
#include "racelog/frmRaceLogs.h"
#include "racelog/frmSelectLogColumns.h"
#include "reports/frmIncrementalTimes.h"
#include "server/RelayServer.h"
#include "server/frmMain.h"
#include "shared/TextRules.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QIcon>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <qcustomplot.h>

namespace {
QString g_folder;
bool g_written = true;

// Lets the trend charts draw what they were given: they redraw on a timer.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    if (!widget->grab().save(QDir(g_folder).filePath(name + ".png"))) {
        QTextStream(stderr) << "help-shots: could not write " << name << ".png\n";
        g_written = false;
    }
}

// The sub-window that holds a child window.
QWidget* frameOf(QWidget* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : window;
}

// The open sub-window of the child window of that name.
QMdiSubWindow* subWindow(frmMain& main, const QString& name)
{
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub;
    return nullptr;
}

// The station's air at a time of the day: a warming morning under falling pressure, the wind
// turning from the south-west.
struct Air {
    double abp, temp, rh, vp, adr;
    int aa, gr, dp, da, pa, wd, ws, wg, al;
};
Air airAt(const QTime& time)
{
    const double h = (time.msecsSinceStartOfDay() / 3600000.0) - 9.0; // hours since 9am
    Air a;
    a.abp = 29.21 - 0.012 * h + 0.004 * std::sin(h * 2.1);
    a.temp = 68.0 + 3.4 * h + 0.6 * std::sin(h * 3.3);
    a.rh = 62.0 - 4.1 * h + 1.2 * std::sin(h * 2.7);
    a.vp = 0.41 + 0.012 * h + 0.006 * std::sin(h * 1.9);
    a.adr = 0.957 - 0.0062 * h;
    a.aa = int(1820 + 118 * h + 14 * std::sin(h * 2.9));
    a.gr = int(72 + 1.5 * h);
    a.dp = int(54 + 0.8 * h);
    a.da = int(2150 + 205 * h + 20 * std::sin(h * 2.3));
    a.pa = int(660 + 11 * h);
    a.wd = (200 + int(12 * h + 25 * std::sin(h * 1.7)) + 360) % 360;
    a.ws = int(6 + 2.5 * std::fabs(std::sin(h * 1.3)) + h * 0.6);
    a.wg = a.ws + 4 + int(3 * std::fabs(std::sin(h * 2.2)));
    a.al = int(600 + 80 * h);
    return a;
}

QString stationRecord(const QDate& day, const QTime& time)
{
    const Air a = airAt(time);
    return QStringLiteral(" %1 %2 %3 %4 %5 %6 5.8 %7 %8 %9 %10 %11 %12 %13 %14 %15 %16\r")
        .arg(day.toString("MM/dd/yyyy"), time.toString("HH:mm:ss"))
        .arg(a.abp, 0, 'f', 2)
        .arg(a.temp, 0, 'f', 1)
        .arg(a.rh, 0, 'f', 1)
        .arg(a.aa)
        .arg(a.gr)
        .arg(a.vp, 0, 'f', 4)
        .arg(a.dp)
        .arg(a.adr, 0, 'f', 4)
        .arg(a.da)
        .arg(a.pa)
        .arg(a.wd)
        .arg(a.ws)
        .arg(a.wg)
        .arg(a.al);
}

const QDate kDay(2026, 7, 4);

// A morning of readings, one a minute from 9am, through the live road: the open windows chart
// them and the day's weather log keeps them.
void feedMorning(CirrodynState& state, const QTime& from, const QTime& until)
{
    for (QTime t = from.addSecs(5); t <= until; t = t.addSecs(60)) {
        setClockNow(QDateTime(kDay, t));
        ParseWeatherRecord(state, stationRecord(kDay, t));
    }
}

// Twenty runs of a bracket car, each with the weather of its minute: ET follows the air and the
// throttle-stop timer, so the charts have something to show.
void fillRuns(frmLog& log, int runs)
{
    RaceLogModel& m = log.log();
    for (int r = 1; r <= runs; ++r) {
        if (r > 1)
            m.newRun();
        const QTime time = QTime(9, 10).addSecs(r * 15 * 60);
        const Air a = airAt(time);
        const double timer2 = 3.45 + 0.05 * ((r * 3) % 5);
        const double et =
            10.38 + (a.aa - 2000) * 0.00009 + (timer2 - 3.45) / 5.0 + 0.004 * std::sin(r * 1.7);
        m.setTextMatrix(r, LogCol::Time, formatTime(time, "hh:mmam/pm"));
        m.setTextMatrix(r, LogCol::Date, "07/04/26");
        m.setTextMatrix(r, LogCol::Lane, r % 3 ? "Left" : "Right");
        m.setTextMatrix(r, LogCol::RT, formatNumber(0.48 + (r % 6) * 0.007, "#.0000"));
        m.setTextMatrix(r, LogCol::ft60, formatNumber(1.31 + (r % 4) * 0.004, "##.0000"));
        m.setTextMatrix(r, LogCol::ft330, formatNumber(et * 0.4211, "##.0000"));
        m.setTextMatrix(r, LogCol::ft660, formatNumber(et * 0.6402, "##.0000"));
        m.setTextMatrix(r, LogCol::mph660, formatNumber(105.2 - r * 0.1, "###.00"));
        m.setTextMatrix(r, LogCol::ft1000, formatNumber(et * 0.8368, "##.0000"));
        m.setTextMatrix(r, LogCol::mph1000, formatNumber(119.4 - r * 0.1, "###.00"));
        m.setTextMatrix(r, LogCol::ft1320, formatNumber(et, "##.0000"));
        m.setTextMatrix(r, LogCol::mph1320, formatNumber(130.75 - r * 0.2, "###.00"));
        m.setTextMatrix(r, LogCol::Timer2, formatNumber(timer2, "#0.00"));
        m.setTextMatrix(r, LogCol::Timer1, "1.20");
        m.setTextMatrix(r, LogCol::DialIn, "10.60");
        m.setTextMatrix(r, LogCol::TrackTemp, QString::number(92 + r));
        m.setTextMatrix(r, LogCol::AA, QString::number(a.aa));
        m.setTextMatrix(r, LogCol::DA, QString::number(a.da));
        m.setTextMatrix(r, LogCol::VP, numberText(float(a.vp)));
        m.setTextMatrix(r, LogCol::ABP, numberText(float(a.abp)));
        m.setTextMatrix(r, LogCol::Temp, numberText(float(a.temp)));
        m.setTextMatrix(r, LogCol::RH, numberText(float(a.rh)));
        m.setTextMatrix(r, LogCol::WD, QString::number(a.wd));
        m.setTextMatrix(r, LogCol::WS, QString::number(a.ws));
    }
    m.stripeGrid();
    m.txtPF = "1";
    m.txtTSR = "0.05";
    m.txtTargetET = "10.60";
    m.txtDate = "07/04/2026";
    m.txtCarNumber = "12";
    m.txtPageIdentifier = "Bracket";
    m.cboRaceTrack = "North";
    m.txtNotes = "Track prepped at 9am.\r\nHeadwind after noon.";
    log.refresh();
    log.updatePredictions();
}

// Settings a racer has after a first season: tracks, two race log types, the slip reader's log.
void seedSettings(const QString& slipLog)
{
    for (const char* track : {"North", "Riverside"})
        SetRegistryValue("SOFTWARE\\Borvenn\\Main\\Tracks\\", track, "0");
    for (const char* type : {"Bracket", "Index"}) {
        const QString key = QString("SOFTWARE\\Borvenn\\Main\\Defaults\\%1\\").arg(type);
        SetRegistryValue(key, "PF", "1");
        SetRegistryValue(key, "TSR", "0.05");
        SetRegistryValue(key, "CarNumber", "12");
        SetRegistryValue(key, "TargetET", type == QString("Index") ? "10.90" : "10.60");
    }
    SetRegistryValue(kDevicesKey, "1", "/dev/ttyUSB0");
    SetRegistryValue(kSlipreaderKey, "LogFile", slipLog);
}

// The slip reader's log: 21 fields a slip, two categories, three cars.
void writeSlipLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextStream out(&file);
    const char* cars[] = {"12", "407", "88"};
    for (int s = 0; s < 12; ++s) {
        const QTime time = QTime(10, 0).addSecs(s * 600);
        const double et = 10.52 + (s % 5) * 0.03 + (s % 3) * 0.02;
        const QString category = s < 8 ? "Super Pro - Round 1" : "Super Pro - Round 2";
        QStringList f(21, QStringLiteral("0"));
        f[1] = "07/04/2026 " + time.toString("hh:mm:ss");
        f[2] = category;
        f[4] = cars[s % 3];
        f[6] = s % 2 ? "R" : "L";
        f[9] = QString::number(0.48 + s * 0.004, 'f', 3);
        f[10] = QString::number(1.31 + (s % 4) * 0.01, 'f', 3);
        f[11] = QString::number(et * 0.4211, 'f', 3);
        f[12] = QString::number(et * 0.6402, 'f', 3);
        f[13] = QString::number(105.1 - s * 0.2, 'f', 2);
        f[14] = QString::number(et * 0.8368, 'f', 3);
        f[15] = QString::number(119.4 - s * 0.2, 'f', 2);
        f[16] = QString::number(et, 'f', 3);
        f[17] = QString::number(130.6 - s * 0.3, 'f', 2);
        for (QString& field : f)
            field = '"' + field + '"';
        out << f.join(',') << "\r\n";
    }
}

void shootLinkAndLiveWindows(frmMain& main, CirrodynState& state)
{
    save(&main, "main-window");

    state.link.iCommPort = 1;
    state.link.iBaudRate = 5;
    state.link.iDataBits = 4;
    frmProperties properties(main.link(), &main);
    properties.show();
    save(&properties, "port-settings");
    properties.close();

    for (const char* tool :
         {"miWeather", "miVaporPressure", "miAADA", "miWindSpeed", "miWindPlot", "miWindDirection"})
        main.toolClick(tool);
    feedMorning(state, QTime(9, 0), QTime(13, 0));
    // Laid out as a racer would: the panel and the wind at the left, two trends at the right.
    const QRect area = main.mdiArea()->viewport()->rect();
    QMdiSubWindow* panel = subWindow(main, "frmWeather");
    const QSize panelSize = panel ? panel->sizeHint() : QSize(560, 300);
    const int right = area.width() - panelSize.width();
    const int low = area.height() - panelSize.height();
    const struct {
        const char* name;
        QRect place;
    } places[] = {
        {"frmWeather", QRect(QPoint(0, 0), panelSize)},
        {"frmRosePlot", QRect(0, panelSize.height(), panelSize.width() / 2, low)},
        {"frmWindDirection",
         QRect(panelSize.width() / 2, panelSize.height(), panelSize.width() / 2, low)},
        {"frmVP", QRect(panelSize.width(), 0, right, area.height() / 3)},
        {"frmAADA", QRect(panelSize.width(), area.height() / 3, right, area.height() / 3)},
        {"frmWindSpeed", QRect(panelSize.width(), 2 * area.height() / 3, right, area.height() / 3)},
    };
    for (const auto& p : places)
        if (QMdiSubWindow* sub = subWindow(main, p.name))
            sub->setGeometry(p.place);
    settle();
    save(&main, "live-windows");
    for (const char* name : {"frmWeather", "frmVP", "frmRosePlot", "frmWindDirection"}) {
        QMdiSubWindow* sub = subWindow(main, name);
        if (!sub) {
            QTextStream(stderr) << "help-shots: no window " << name << "\n";
            g_written = false;
            continue;
        }
        main.mdiArea()->setActiveSubWindow(sub);
        if (name != QString("frmWeather"))
            sub->resize(640, 420);
        settle();
        save(sub, QString(name).mid(3).toLower());
    }
    main.toolClick("miCloseAll");
}

void shootRaceLog(frmMain& main, frmLog* log)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(log->parentWidget());
    sub->setGeometry(main.mdiArea()->viewport()->rect());
    save(&main, "racelog-20-runs");
    sub->setGeometry(0, 0, 1040, 520);
    const char* pages[] = {"racelog-panel-settings", "racelog-panel-notes",
                           "racelog-panel-predict"};
    for (int page = 0; page < 3; ++page) {
        log->openPanel(page);
        save(sub, pages[page]);
    }
    log->togglePanel();
    log->prepareRunPopup(20);
    auto* runPopup = log->findChild<QMenu*>("miRow");
    runPopup->adjustSize();
    save(runPopup, "racelog-run-popup");
    auto* columnPopup = log->findChild<QMenu*>("miColumn");
    columnPopup->adjustSize();
    save(columnPopup, "racelog-column-popup");
    save(log->findChild<QMenu*>("miShowColumn"), "racelog-show-column");
}

void shootCharts(frmMain& main)
{
    auto* run = qobject_cast<frmGraph*>(main.showChildWindow("frmGraph"));
    frameOf(run)->resize(820, 480);
    run->chooseRaceLog(0);
    run->chooseChart(4); // 1320 ft
    run->chooseChart(8); // AA
    run->chooseGraphTool(1);
    run->graph()->replot();
    save(frameOf(run), "chart-run");

    auto* tsr = qobject_cast<frmGraphTS*>(main.showChildWindow("frmGraphTS"));
    frameOf(tsr)->resize(820, 480);
    tsr->chooseRaceLog(0);
    tsr->chooseGraphTool(1);
    // The two cursors laid on the runs' trend, as the racer drags them.
    const QCPRange x = tsr->graph()->xAxis->range();
    const QCPRange y = tsr->graph()->yAxis->range();
    tsr->cursor(0)->moveTo(x.lower + x.size() * 0.2, y.lower + y.size() * 0.2);
    tsr->cursor(1)->moveTo(x.lower + x.size() * 0.8, y.lower + y.size() * 0.8);
    emit tsr->cursor(1)->moved();
    tsr->graph()->replot();
    save(frameOf(tsr), "chart-tsr");

    auto* pf = qobject_cast<frmGraphET*>(main.showChildWindow("frmGraphET"));
    frameOf(pf)->resize(820, 480);
    pf->chooseRaceLog(0);
    pf->chooseRun(0);                // All
    pf->graphButton(Qt::LeftButton); // a click fits the view to the lines
    pf->graph()->replot();
    save(frameOf(pf), "chart-pf");
}

void shootReports(frmMain& main, frmLog* log)
{
    log->command("miRaceLog");
    if (QMdiSubWindow* sub = subWindow(main, "frmVPE")) {
        sub->resize(820, 600);
        save(sub, "viewer-time-sheet");
    }

    frmIncrementalTimes ranking(main.mdiArea(), &main);
    ranking.show();
    ranking.cboCategorySession->setCurrentIndex(0);
    ranking.txtCar1->setText("12");
    save(&ranking, "ranking-dialog");
    ranking.close();
}

void shootDialogs(frmMain& main)
{
    frmConfiguration configuration(main.pagerFrequency());
    configuration.show();
    auto* pages = configuration.findChild<QTabWidget*>("tabConfig");
    for (int tab = 0; tab < 3; ++tab) {
        pages->setCurrentIndex(tab);
        save(&configuration, "configuration-" + QString::number(tab));
    }
    frmSelectLogColumns chooser;
    chooser.show();
    save(&chooser, "select-columns");
}

// Nubilo relaying the morning's last record: it is shown as the relay receives it.
void shootNubilo()
{
    nubilo::RelayServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return;
    nubilo::frmMain window(server);
    window.showNormal();
    QTcpSocket feeder;
    feeder.connectToHost(QHostAddress::LocalHost, server.serverPort());
    feeder.waitForConnected(2000);
    feeder.write(stationRecord(kDay, QTime(13, 0, 5)).toLatin1() + "\r\n");
    feeder.flush();
    for (int i = 0; i < 200 && !server.hasShownReading(); ++i) {
        feeder.waitForBytesWritten(10);
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    save(&window, "nubilo");
    feeder.disconnectFromHost();
}
} // namespace

int main(int argc, char** argv)
{
    // Before anything reads a standard path: settings, logs and sockets in a folder of our own.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* folder : {"config", "data", "runtime"})
        QDir().mkpath(home.filePath(folder));
    QFile::setPermissions(home.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    // The icon the program's windows show, as Cirrodyn sets it at its start.
    app.setWindowIcon(QIcon(QStringLiteral(":/pictures/logo.png")));
    if (argc < 2) {
        QTextStream(stderr) << "usage: help-shots FOLDER\n";
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    // Nothing waits for a person: boxes take their default, file dialogs are cancelled, nothing
    // is handed to the desktop.
    setMsgBoxHandler([](const MsgBoxCall& call) { return call.answers()[call.defaultButton()]; });
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    setDesktopHandler([](const DesktopRequest&) { return true; });
    setClockNow(QDateTime(kDay, QTime(9, 0)));
    const QString slipLog = home.filePath("slips.csv");
    writeSlipLog(slipLog);
    seedSettings(slipLog);

    CirrodynState state;
    frmMain main(state);
    if (!main.load())
        return 1;
    main.resize(1280, 800);
    main.show();
    ParseWeatherRecord(state, stationRecord(kDay, QTime(9, 0, 5)));
    shootLinkAndLiveWindows(main, state);

    frmLog* log = RaceLogDesk::of(main).NewRaceLog("Bracket");
    fillRuns(*log, 20);
    // The afternoon's readings bring the race log's AA and VP and renew its prediction.
    feedMorning(state, QTime(13, 1), QTime(14, 20));
    shootRaceLog(main, log);
    shootCharts(main);
    shootReports(main, log);
    shootDialogs(main);
    shootNubilo();

    setMsgBoxHandler([](const MsgBoxCall&) { return vbNo; }); // the race log is not saved
    main.mdiArea()->closeAllSubWindows();
    return g_written ? 0 : 1;
}
