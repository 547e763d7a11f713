/*
 * Builds the main window: an MDI area as the central widget, menus and a toolbar whose actions are
 * named after tools, a status bar, and two timers. Each action's triggered signal calls toolClick
 * with its name. toolClick looks the command up in m_tools, which registerCirrodynTools fills in
 * the constructor, and passes the window itself as the MainWindowHost. load must run before the
 * window is shown: it reads the settings, opens the serial port or the relay and starts the
 * timers. closeEvent goes through unload, which can refuse the close.
 */
#include "frmMain.h"

#include "CirrodynTools.h"
#include "Globals.h"
#include "Properties.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

frmMain::frmMain(CirrodynState& state, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_link(state), m_pager(state, &m_link)
{
    setObjectName("frmMain");
    setWindowTitle("Cirrodyn");
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName("mdiArea");
    setCentralWidget(m_mdiArea);
    registerCirrodynTools(m_tools);

    tmrSend.setObjectName("tmrSend");
    // The send tick fires every 4000 ms and the main tick every 20000 ms. Neither timer starts
    // here; load starts both only when it succeeds.
    tmrSend.setInterval(4000);
    tmrMain.setObjectName("tmrMain");
    tmrMain.setInterval(20000);
    connect(&tmrSend, &QTimer::timeout, this, &frmMain::tmrSendTick);
    connect(&tmrMain, &QTimer::timeout, this, &frmMain::tmrMainTick);

    // buildBars must run before the sinks are installed, because the sinks dereference lblStatus
    // and lblPluvex, which it creates.
    buildBars();

    // These sinks capture this. The destructor clears them so the shared state, which outlives the
    // window, never calls into a destroyed window.
    m_state.statusSink = [this](const QString& text) { lblStatus->setText(text); };
    m_state.stationOnlineSink = [this] { lblPluvex->setEnabled(true); };
    m_link.setStatusSink([this](const QString& text) { lblStatus->setText(text); });
}

frmMain::~frmMain()
{
    // m_link's sink needs no reset, because m_link is a member that is destroyed along with the
    // window.
    m_state.statusSink = nullptr;
    m_state.stationOnlineSink = nullptr;
}

QAction* frmMain::addTool(QWidget* owner, const QString& name, const QString& caption,
                          const QString& description, const QString& toolTip)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setStatusTip(description);
    // When no tool tip is given, the description serves as both status tip and tool tip.
    action->setToolTip(toolTip.isEmpty() ? description : toolTip);
    // The name is captured by value, so each action later runs the command registered under its
    // own name.
    connect(action, &QAction::triggered, this, [this, name] { toolClick(name); });
    owner->addAction(action);
    return action;
}

void frmMain::buildBars()
{
    QMenu* miFile = menuBar()->addMenu("&File");
    miFile->setObjectName("miFile");
    addTool(miFile, "miPrint", "Print...", "Print Active Window");
    addTool(miFile, "miPDFExport", "PDF Export...", "Export Active Window to Adobe Acrobat PDF file");
    miFile->addSeparator();
    addTool(miFile, "miExit", "E&xit", "Exit Software");

    QMenu* miView = menuBar()->addMenu("&View");
    miView->setObjectName("miView");
    addTool(miView, "miLoadLoggedWeather", "Load Logged Weather...", "Load Logged Weather to Graphs");
    addTool(miView, "miClearViews", "Clear Views", "Clear all Graph Data");
    miView->addSeparator();
    addTool(miView, "miWindPlot", "Wind Plot", "Wind Rose Plot");
    addTool(miView, "miWindDirection", "Wind Direction...", "Wind Direction");
    addTool(miView, "miWindSpeed", "Wind Speed...", "Wind Speed");
    addTool(miView, "miVaporPressure", "Vapor Pressure...", "Vapor Pressure", "Vapor Pressure vs. Temperature");
    addTool(miView, "miAADA", "Adjusted Altitude...", "Adjusted Altitude / Density Altitude");
    addTool(miView, "miWeather", "Weather...", "Large Weather Variable Display");
    addTool(miView, "miRH", "Relative Humidity...", "Relative Humidity");
    addTool(miView, "miABP", "Absolute Barometric Pressure...", "Absolute Barometric Pressure");
    addTool(miView, "miGR", "Grains per lb...", "Grains per lb.");
    addTool(miView, "miADR", "Air Density Ratio...", "Air Density Ratio");
    addTool(miView, "miCF", "Correction Factor...", "Correction Factor");

    QMenu* miPluvex = menuBar()->addMenu("&Pluvex");
    miPluvex->setObjectName("miPluvex");
    addTool(miPluvex, "miSetDateTime", "Set Date / Time...", "Set Pluvex Date and Time");
    miPluvex->addSeparator();
    addTool(miPluvex, "miProperties", "Properties...", "(Serial) / (TCP/IP) Port Properties");

    QMenu* miWindow = menuBar()->addMenu("&Window");
    miWindow->setObjectName("miWindow");
    addTool(miWindow, "miCloseAll", "Close All", "Close All Open Windows");

    QToolBar* tbMain = addToolBar("Main");
    tbMain->setObjectName("tbMain");
    addTool(tbMain, "btnSendPage", "Page", "Force Page", "Send default page");
    tbMain->addSeparator();
    // The toolbar reuses the View menu's QAction objects, found by objectName, so a button and its
    // menu item share one trigger and one enabled state. These actions must already exist above,
    // or tool() returns null.
    for (const char* view : {"miWindPlot", "miWindDirection", "miWindSpeed", "miVaporPressure",
                             "miAADA", "miWeather", "miRH", "miABP", "miGR", "miADR", "miCF"})
        tbMain->addAction(tool(view));
    tbMain->addSeparator();
    txtPageMessage = new QLineEdit(tbMain);
    txtPageMessage->setObjectName("txtPageMessage");
    txtPageMessage->setPlaceholderText("Pager Message");
    txtPageMessage->setStatusTip("Custom Page Message");
    txtPageMessage->setToolTip("Custom message to pager");
    txtPageMessage->setMaximumWidth(240);
    tbMain->addWidget(txtPageMessage);
    addTool(tbMain, "btnSend", "Send", "Send Custom Page", "Send custom message to pager");

    QStatusBar* sbMain = statusBar();
    sbMain->setObjectName("sbMain");
    lblStatus = new QLabel("Waiting for Weather Update...", sbMain);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setToolTip("Current Weather");
    lblPluvex = new QLabel("Pluvex", sbMain);
    lblPluvex->setObjectName("lblPluvex");
    lblPluvex->setToolTip("Pluvex Online Status");
    lblPluvex->setEnabled(false);
    // Permanent, so that no message of the bar ever hides the weather or the indicator.
    sbMain->addPermanentWidget(lblStatus, 1);
    sbMain->addPermanentWidget(lblPluvex);
}

QAction* frmMain::tool(const QString& name) const
{
    // findChild returns null for an unknown name. load dereferences the result unchecked, so the
    // names it uses must be built in buildBars.
    return findChild<QAction*>(name);
}

bool frmMain::pluvexOnline() const
{
    // The indicator's enabled state doubles as the online flag. tmrMainTick clears it and
    // stationOnlineSink sets it again, so it reads true only if the station reported since the
    // last main tick.
    return lblPluvex->isEnabled();
}

bool frmMain::load()
{
    resize(1024, 720);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // This centres the window in the available area. For a 1920×1080 area at the origin: x =
        // (1920−1024)/2 = 448 and y = (1080−720)/2 = 180.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    if (m_state.bDisplayMode)
        setWindowTitle("Lumenfold");
    m_pager.iPagerFrequency = LoadPagerFrequency();
    m_state.resetRaceLogs();
    LoadSerialSettings(m_state);
    tool("miSetDateTime")->setEnabled(false);
    m_state.setWindDirection(nullptr);
    m_state.setTrend(Trend::WindSpeed, nullptr);
    m_state.setTrend(Trend::VP, nullptr);
    m_state.bAutoUpdates = true;
    m_state.bLoggingWeather = false;

    // A port of 0 only shows this notice; loading still continues.
    if (m_state.iCommPort == 0)
        MsgBox("Please go to Pluvex->Properties\nand select a port that Pluvex\nis connected to.",
               vbInformation, "Cirrodyn - Communications");

    // In display mode no port is opened here. Properties is disabled, and an empty or "None" host
    // or port falls back to localhost and 5555.
    if (m_state.bDisplayMode) {
        tool("miProperties")->setEnabled(false);
        if (m_state.sServerHost.isEmpty() || m_state.sServerHost == "None")
            m_state.sServerHost = "localhost";
        if (m_state.sServerPort.isEmpty() || m_state.sServerPort == "None")
            m_state.sServerPort = "5555";
    } else if (m_state.iCommPort != kTcpIpPort) {
        // A serial start failure aborts load before the timers start, and main then ends the
        // program with status 1.
        if (!m_link.StartSerialComm()) {
            MsgBox("Detected problems while loading the MDI form!", vbCritical, "Cirrodyn");
            return false;
        }
        m_link.ResetReceiveState();
    } else if (!m_state.sServerHost.isEmpty() && m_state.sServerHost != "None" && !m_state.sServerPort.isEmpty() &&
               m_state.sServerPort != "None") {
        // A link on TCP/IP that stayed unconnected after a restart would show no weather at all.
        m_link.connectRelay(m_state.sServerHost, m_state.sServerPort);
    }

    tmrSend.start();
    tmrMain.start();
    return true;
}

void frmMain::toolClick(const QString& name)
{
    // The result is ignored, so a tool with no registered command does nothing.
    m_tools.run(name, *this);
}

QString frmMain::pageMessage() const
{
    return txtPageMessage->text();
}

void frmMain::tmrMainTick()
{
    // The indicator is cleared before polling, so it comes back on only through stationOnlineSink.
    lblPluvex->setEnabled(false);
    m_link.poll();
}

void frmMain::tmrSendTick()
{
    m_pager.tick();
}

bool frmMain::unload()
{
    m_mdiArea->closeAllSubWindows();
    // A child that refuses to close stays in the list, and the main window's close is refused with
    // it.
    if (!m_mdiArea->subWindowList().isEmpty())
        return false;
    tmrSend.stop();
    tmrMain.stop();
    // One round of events gives the weather log a chance to close. If logging is still on after
    // that, the close is refused and the user is asked to wait.
    if (m_state.bLoggingWeather) {
        QCoreApplication::processEvents();
        if (m_state.bLoggingWeather) {
            MsgBox("Please wait a second so the log file can close!", vbInformation,
                   "Logging Weather Data");
            return false;
        }
    }
    // The relay is disconnected only when connected, while the serial port is always stopped.
    if (m_link.relayConnected())
        m_link.disconnectRelay();
    m_link.StopSerialComm();
    // Settings are saved only once unload has got past every refusal.
    SaveSerialSettings(m_state);
    return true;
}

bool frmMain::event(QEvent* event)
{
    // A tool's hint shows as its tool tip; in the status bar it would cover the weather.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the main window open whenever unload refused.
    if (unload())
        event->accept();
    else
        event->ignore();
}
