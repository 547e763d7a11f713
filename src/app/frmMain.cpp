#include "app/frmMain.h"

#include "app/CirrodynTools.h"
#include "app/MainTools.h"
#include "app/MainWindowParts.h"
#include "app/ViewCommands.h"
#include "app/frmAbout.h"
#include "graphs/GraphTools.h"
#include "live/Globals.h"
#include "live/Properties.h"
#include "live/StatusText.h"
#include "live/WeatherReplay.h"
#include "live/frmProperties.h"
#include "live/frmWeather.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/DataFolder.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxWidgets.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "racelog/Database.h"
#include "racelog/RaceLogs.h"
#include "shared/ChildWindow.h"
#include "shared/PrintableWindow.h"
#include "shared/Support.h"
#include "shared/TextRules.h"
#include "shared/WeatherLog.h"
#include "shared/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

namespace {
const QString kMainScreenSettings = QStringLiteral("SOFTWARE\\Borvenn\\Main\\ScreenSettings");
const QString kMainDefaults = QStringLiteral("SOFTWARE\\Borvenn\\Main\\Defaults\\");

// The hourglass for the length of a command, also when it ends early.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A menu tool that drops down a band and has a command of its own (New Race Log): pointing at
// it, or the right arrow, opens the band; a click or Enter runs the tool itself, as its split
// button on the tool bar does. A menu would only open the band.
class DropDownMenuTool : public QObject {
public:
    DropDownMenuTool(QMenu* menu, QAction* tool, std::function<bool()> hasCommand)
        : QObject(menu), m_menu(menu), m_tool(tool), m_hasCommand(std::move(hasCommand))
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        bool chosen = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            // Also the release that the opened band hands back to this menu.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            chosen = mouse->button() == Qt::LeftButton
                     && m_menu->actionAt(mouse->position().toPoint()) == m_tool;
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            chosen =
                (key == Qt::Key_Return || key == Qt::Key_Enter) && m_menu->activeAction() == m_tool;
        }
        if (!chosen || !m_tool->isEnabled() || !m_hasCommand())
            return false;
        // The menus close first, as for every other tool.
        if (QMenu* band = m_tool->menu())
            band->hide();
        m_menu->hide();
        m_tool->trigger();
        return true;
    }

private:
    QMenu* m_menu;
    QAction* m_tool;
    std::function<bool()> m_hasCommand;
};
} // namespace

frmMain::frmMain(CirrodynState& state, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_link(state), m_pager(state, &m_link),
      m_backColor(kWorkspaceColor)
{
    setObjectName("frmMain");
    setWindowTitle("Cirrodyn");
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName("mdiArea");
    // A child window that reaches past the edge stays reachable.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    registerCirrodynTools(m_tools);
    connectCirrodynWindows(*this);

    tmrSend.setObjectName("tmrSend");
    tmrSend.setInterval(4000);
    tmrMain.setObjectName("tmrMain");
    tmrMain.setInterval(20000);
    connect(&tmrSend, &QTimer::timeout, this, &frmMain::tmrSendTick);
    connect(&tmrMain, &QTimer::timeout, this, &frmMain::tmrMainTick);

    buildBars();
    buildStatusBar();
    wireCommands();
    // The replay of a chosen log, and what it could not chart said at its end.
    LoadLoggedWeather = [this](const QString& path) { replayWithProgress(path); };
    registerGraphWindows(m_state.views, m_mdiArea, [this](const QString& window, WindowMaker make) {
        setChildWindow(window, std::move(make));
    });

    chooseOpenFile = [this](const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, folder, filter);
    };
    chooseColor = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, this);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    m_state.statusSink = [this](const QString& text) { showReadingStatus(text); };
    m_state.stationOnlineSink = [this] { lblPluvex->setEnabled(true); };
    m_link.setStatusSink([this](const QString& text) { showStatus(text); });
    m_helpFile = programFile(QStringLiteral("help/index.html"));
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    keepWindowSettings(false);
    qApp->removeEventFilter(this);
    m_state.statusSink = nullptr;
    m_state.stationOnlineSink = nullptr;
}

QAction* frmMain::makeTool(QObject* owner, const ToolEntry& entry)
{
    auto* action = new QAction(QString::fromLatin1(entry.caption), owner);
    const QString name = QString::fromLatin1(entry.name);
    action->setObjectName(name);
    const QString description = QString::fromLatin1(entry.description);
    const QString tip = QString::fromLatin1(entry.toolTip);
    action->setStatusTip(description);
    // A tool without a hint shows its caption as its tip, as the bar does.
    action->setToolTip(!tip.isEmpty()           ? tip
                       : !description.isEmpty() ? description
                                                : action->iconText());
    if (*entry.shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
    action->setCheckable(entry.checkable);
    connect(action, &QAction::triggered, this, [this, name] { toolClick(name); });
    return action;
}

void frmMain::buildBars()
{
    // The pop-up bands first: the menus and the tool bar drop them down.
    for (const BandEntry& band : popupBands()) {
        auto* menu = new QMenu(QString::fromLatin1(band.caption), this);
        menu->setObjectName(QString::fromLatin1(band.name));
        for (const ToolEntry& entry : band.tools) {
            if (entry.isSeparator())
                menu->addSeparator();
            else
                menu->addAction(makeTool(this, entry));
        }
        m_bands[menu->objectName()] = menu;
    }
    auto* raceLogType = new QMenu("RaceLogType", this);
    raceLogType->setObjectName("RaceLogType");
    m_bands["RaceLogType"] = raceLogType;

    for (const BandEntry& band : menuBands()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(band.caption));
        menu->setObjectName(QString::fromLatin1(band.name));
        m_bands[menu->objectName()] = menu;
        for (const ToolEntry& entry : band.tools) {
            if (entry.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = makeTool(this, entry);
            if (*entry.dropDown) {
                action->setMenu(m_bands.at(QString::fromLatin1(entry.dropDown)));
                const QString name = action->objectName();
                new DropDownMenuTool(menu, action, [this, name] { return m_tools.runs(name); });
            }
            menu->addAction(action);
        }
    }
    m_windowList = new QMenu("Window List", this);
    m_windowList->setObjectName("WindowList");
    tool("miWindowList")->setMenu(m_windowList);
    connect(m_windowList, &QMenu::aboutToShow, this, &frmMain::fillWindowList);

    m_tbMain = addToolBar("Main");
    m_tbMain->setObjectName("tbMain");
    const BandEntry& bar = toolBarBand();
    for (const ToolEntry& entry : bar.tools) {
        const QString name = QString::fromLatin1(entry.name ? entry.name : "");
        if (entry.isSeparator()) {
            m_tbMain->addSeparator();
        } else if (name == "txtPageMessage") {
            txtPageMessage = new QLineEdit(m_tbMain);
            txtPageMessage->setObjectName(name);
            txtPageMessage->setPlaceholderText(QString::fromLatin1(entry.caption));
            txtPageMessage->setStatusTip(QString::fromLatin1(entry.description));
            txtPageMessage->setToolTip(QString::fromLatin1(entry.toolTip));
            txtPageMessage->setMinimumWidth(120);
            txtPageMessage->setMaximumWidth(240);
            m_tbMain->addWidget(txtPageMessage);
        } else {
            // The bar's own tools carry the bar's hints.
            const bool menuTool = !*entry.caption;
            QAction* action = menuTool ? tool(name) : makeTool(m_tbMain, entry);
            if (!menuTool && *entry.dropDown)
                action->setMenu(m_bands.at(QString::fromLatin1(entry.dropDown)));
            // The menus show the caption; the bar the short label, so that every tool fits.
            const QString label = toolBarLabel(name);
            if (!label.isEmpty())
                action->setIconText(label);
            m_tbMain->addAction(action);
            if (*entry.dropDown)
                if (auto* button = qobject_cast<QToolButton*>(m_tbMain->widgetForAction(action)))
                    button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    tool("miAutomaticUpdates")->setChecked(true);
}

void frmMain::buildStatusBar()
{
    QStatusBar* sbMain = statusBar();
    sbMain->setObjectName("sbMain");
    auto field = [sbMain](const char* name, const QString& text, const QString& tip) {
        auto* label = new QLabel(text, sbMain);
        label->setObjectName(name);
        label->setToolTip(tip);
        return label;
    };
    // Permanent, so that no message of the bar ever hides the weather or the indicator.
    lblStatus = addStatusTextField(sbMain, kWaitingStatus);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setToolTip("Current Weather");
    lblPluvex = field("lblPluvex", "Pluvex", "Pluvex Online Status");
    lblPluvex->setEnabled(false);
    lblINS = field("lblINS", "INS", "Insert");
    lblCAPS = field("lblCAPS", "CAPS", "Caps Lock");
    lblNUM = field("lblNUM", "NUM", "Num Lock");
    lblTIME = field("lblTIME", QString(), "Time");
    lblDATE = field("lblDATE", QString(), "Date");
    auto* separator = new QFrame(sbMain);
    separator->setObjectName("sbSeparator");
    separator->setFrameShape(QFrame::VLine);
    auto* space = new QWidget(sbMain);
    space->setFixedWidth(8);
    sbMain->addPermanentWidget(lblPluvex);
    sbMain->addPermanentWidget(separator);
    for (QLabel* lock : {lblINS, lblCAPS, lblNUM})
        sbMain->addPermanentWidget(lock);
    sbMain->addPermanentWidget(space);
    sbMain->addPermanentWidget(lblTIME);
    sbMain->addPermanentWidget(lblDATE);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &frmMain::updateStatusFields);
    m_clock.start();
    updateStatusFields();
}

void frmMain::updateStatusFields()
{
    // A lock that is off shows greyed, as a keyboard light that is out.
    const KeyboardLocks locks = keyboardLocks();
    lblINS->setEnabled(locks.insert);
    lblCAPS->setEnabled(locks.caps);
    lblNUM->setEnabled(locks.num);
    const QDateTime now = clockNow();
    const QLocale locale;
    lblTIME->setText(locale.toString(now.time(), QLocale::ShortFormat));
    lblDATE->setText(locale.toString(now.date(), QLocale::ShortFormat));
}

void frmMain::wireCommands()
{
    // The main window's own commands. A subsystem that registered a command of the same name
    // (its windows' own Close All, print routing, ...) keeps it.
    auto set = [this](const QString& name, const std::function<void()>& command) {
        if (!m_tools.contains(name))
            m_tools.add(name, [command](MainWindowHost&) { command(); });
    };
    set("miClose", [this] {
        if (QMdiSubWindow* active = m_mdiArea->activeSubWindow())
            active->close();
    });
    set("miPrint", [this] { printActiveWindow(&PrintableWindow::PrintDocument); });
    set("miPDFExport", [this] { printActiveWindow(&PrintableWindow::SaveAsPDF); });
    set("miLoadLoggedWeather", [this] { loadLoggedWeatherCommand(); });
    set("miClearViews", [this] { ClearViews(m_state); });
    for (const ViewTool& view : viewTools()) {
        const QString window = QString::fromLatin1(view.window);
        set(QString::fromLatin1(view.tool), [this, window] { showChildWindow(window); });
    }
    set("miAutomaticUpdates",
        [this] { toggleOption("miAutomaticUpdates", m_state.switches.bAutoUpdates); });
    set("miDeltaVP", [this] { toggleOption("miDeltaVP", m_state.switches.bDeltaVP); });
    set("miCalculator", [this] { startCalculator(); });
    set("miRefresh", [this] { refreshBars(); });
    set("miNoFill", [this] { setBackColor(kDesktopColor); });
    for (const ColorTool& color : colorTools()) {
        const quint32 value = valueFromColor(QColor(color.red, color.green, color.blue));
        set(QString::fromLatin1(color.name), [this, value] { setBackColor(value); });
    }
    set("miMoreColors", [this] {
        if (const std::optional<QColor> chosen = chooseColor(backgroundColor()))
            setBackColor(valueFromColor(*chosen));
    });
    set("miTileHorizontally", [this] { tileSubWindows(m_mdiArea, Qt::Vertical); });
    set("miTileVertically", [this] { tileSubWindows(m_mdiArea, Qt::Horizontal); });
    set("miCascade", [this] { m_mdiArea->cascadeSubWindows(); });
    set("miCloseAll", [this] { closeAllChildWindows(); });
    set("miHelpContents", [this] { openHelpPage(m_helpFile); });
    set("miAbout", [this] { showAbout(); });
    set("btnPredict", [this] {
        for (RaceLogWindow* log : m_state.raceLogs.RaceLogs)
            if (log)
                log->updatePredictions();
    });
}

QAction* frmMain::tool(const QString& name) const
{
    // The menu's tool, a direct child; the tool bar's own tools are children of the bar.
    for (QObject* child : children())
        if (child->objectName() == name)
            if (auto* action = qobject_cast<QAction*>(child))
                return action;
    return findChild<QAction*>(name);
}

QWidget* frmMain::band(const QString& name) const
{
    if (name == QLatin1String("tbMain"))
        return m_tbMain;
    const auto it = m_bands.find(name);
    return it == m_bands.end() ? nullptr : it->second;
}

QAction* frmMain::bandTool(const QString& bandName, const QString& toolName) const
{
    const QWidget* owner = band(bandName);
    if (!owner)
        return nullptr;
    for (QAction* action : owner->actions())
        if (action->objectName() == toolName)
            return action;
    return nullptr;
}

QString frmMain::pageMessage() const
{
    return txtPageMessage->text();
}

bool frmMain::pluvexOnline() const
{
    return lblPluvex->isEnabled();
}

void frmMain::setBackColor(quint32 value)
{
    m_backColor = value;
    m_mdiArea->setBackground(backgroundColor());
}

QColor frmMain::backgroundColor() const
{
    // The designed colour is the style's own for a workspace.
    if (m_backColor == kWorkspaceColor)
        return palette().color(QPalette::Dark);
    return colorFromValue(m_backColor);
}

bool frmMain::load()
{
    try {
        resize(1024, 720);
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.left() + (area.width() - width()) / 2,
                 area.top() + (area.height() - height()) / 2);
        }
        if (m_state.switches.bDisplayMode)
            setWindowTitle("Lumenfold");
        // The store's settings are the normal instance's: Lumenfold reads them, writes none.
        keepWindowSettings(m_state.switches.bDisplayMode);
        const QString background = GetRegistryValue(kMainScreenSettings, "Background");
        if (IsNumeric(background))
            if (const std::optional<qint32> value = toInt32(Val(background)))
                setBackColor(quint32(*value));
        m_pager.iPagerFrequency = LoadPagerFrequency();
        m_state.switches.bDeltaVP =
            GetRegistryValue(kMainDefaults, "DeltaVP") == QLatin1String("1");
        tool("miDeltaVP")->setChecked(m_state.switches.bDeltaVP);
        m_state.raceLogs.resetRaceLogs();
        LoadSerialSettings(m_state);
        tool("miSetDateTime")->setEnabled(false);
        CreateRaceLogListing();
        m_state.views.setWindDirection(nullptr);
        m_state.views.setTrend(Trend::WindSpeed, nullptr);
        m_state.views.setTrend(Trend::VP, nullptr);
        m_state.switches.bAutoUpdates = true;
        tool("miAutomaticUpdates")->setChecked(true);
        m_state.switches.bLoggingWeather = false;

        if (m_state.link.iCommPort == 0)
            MsgBox(
                "Please go to Pluvex->Properties\nand select a port that Pluvex\nis connected to.",
                vbInformation, "Cirrodyn - Communications");

        if (m_state.switches.bDisplayMode) {
            tool("miProperties")->setEnabled(false);
            if (m_state.link.sServerHost.isEmpty() || m_state.link.sServerHost == "None")
                m_state.link.sServerHost = "localhost";
            if (m_state.link.sServerPort.isEmpty() || m_state.link.sServerPort == "None")
                m_state.link.sServerPort = "5555";
            // Nubilo relays only what the Cirrodyn at the station sends it, and that one sends
            // only once told where to: until the first reading, say how, short enough for the
            // status bar of the window's first size.
            showStatus("Waiting for Weather Update: in the Cirrodyn at the station, Pluvex -> "
                       "Properties, Host "
                       + m_state.link.sServerHost + ", Port " + m_state.link.sServerPort + ", OK");
        } else if (m_state.link.iCommPort != kTcpIpPort) {
            if (!m_link.StartSerialComm())
                throw std::runtime_error("serial port");
            m_link.ResetReceiveState();
        } else if (!m_state.link.sServerHost.isEmpty() && m_state.link.sServerHost != "None"
                   && !m_state.link.sServerPort.isEmpty() && m_state.link.sServerPort != "None") {
            // A link on TCP/IP that stayed unconnected after a restart would show no weather at
            // all.
            m_link.connectRelay(m_state.link.sServerHost, m_state.link.sServerPort);
        }

        tmrSend.start();
        tmrMain.start();
        return true;
    } catch (...) {
        MsgBox("Detected problems while loading the MDI form!", vbCritical, "Cirrodyn");
        return false;
    }
}

void frmMain::CreateRaceLogListing()
{
    auto* raceLogType = qobject_cast<QMenu*>(band("RaceLogType"));
    raceLogType->clear();
    QStringList types;
    if (!GetRegistrySubKeys(kMainDefaults, types))
        return;
    for (const QString& type : types) {
        auto* action = new QAction(type, raceLogType);
        const QString name = "new" + type;
        action->setObjectName(name);
        action->setProperty("category", "RaceLogType");
        connect(action, &QAction::triggered, this, [this, name] { toolClick(name); });
        raceLogType->addAction(action);
    }
}

void frmMain::toolClick(const QString& name)
{
    // A race log type's tool stands under New Race Log: the racer knows the command by that.
    const QAction* chosen = tool(name.startsWith(QLatin1String("new")) ? "miNewRaceLog" : name);
    m_tools.run(name, *this, chosen ? chosen->text() : name);
}

void frmMain::setChildWindow(const QString& windowName, std::function<QWidget*()> create)
{
    m_windowMakers[windowName] = std::move(create);
}

QWidget* frmMain::showChildWindow(const QString& windowName)
{
    QWidget* window = openWindow(windowName);
    if (!window) {
        const auto maker = m_windowMakers.find(windowName);
        if (maker == m_windowMakers.end() || !maker->second)
            return nullptr;
        window = maker->second();
        if (!window)
            return nullptr;
        // A window that does not enter itself as it loads is the open one from here on.
        registerOpenWindow(windowName, window);
    }
    if (!qobject_cast<QMdiSubWindow*>(window->parentWidget())
        && !qobject_cast<QMdiSubWindow*>(window))
        addChildWindow(m_mdiArea, window);
    ::showChildWindow(window);
    return window;
}

void frmMain::OpenFile(const QString& sFileName)
{
    WaitCursor wait;
    const QString title = GetFileName(sFileName);
    bool loaded = false;
    try {
        loaded = LoadRaceLog && LoadRaceLog(sFileName, title);
    } catch (...) {
        loaded = false;
    }
    if (!loaded)
        MsgBox(notLoadedText(sFileName), vbInformation, "Cirrodyn - Load Race Log");
}

bool frmMain::HookWindow(bool on)
{
    if (!on) {
        delete m_handoff;
        m_handoff = nullptr;
        return true;
    }
    if (m_handoff)
        return true;
    auto* server = new HandoffServer(nullptr, this);
    if (server->listen())
        return HookWindow(server);
    delete server;
    return false;
}

bool frmMain::HookWindow(HandoffServer* listening)
{
    if (!listening)
        return false;
    if (listening != m_handoff) {
        delete m_handoff;
        m_handoff = listening;
        listening->setParent(this);
    }
    // The path is opened after the sender has its answer, so a box of the open keeps no
    // second start waiting; the close opens those still waiting first.
    listening->setReceiver([this](const QString& path) {
        // Forward, restored when minimised, as the racer expects of the program that opens it.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        m_takenPaths << path;
        QMetaObject::invokeMethod(this, &frmMain::openTakenPaths, Qt::QueuedConnection);
    });
    // A display-only instance asks, to take another screen than this window's, or to stand
    // beside it on the one screen.
    listening->setLocator([this] { return frameGeometry(); });
    return listening->isListening();
}

void frmMain::loadLoggedWeatherCommand()
{
    WaitCursor wait;
    QString folder = weatherLogFolder();
    if (folder == kFolderNotValid || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = chooseOpenFile("Load Logged Weather", folder,
                                        "Cirrodyn Weather Log Files (*.csv);;All Files (*.*)");
    QCoreApplication::processEvents();
    if (path.isEmpty())
        return;
    const int answer =
        MsgBox("Do you want to clear the existing logged weather data\nfrom the graph "
               "before loading\n"
                   + path + "?",
               vbQuestion | vbYesNo, "Load Logged Weather");
    if (answer == vbYes)
        ClearViews(m_state);
    if (LoadLoggedWeather)
        LoadLoggedWeather(path);
}

void frmMain::replayWithProgress(const QString& path)
{
    // A day of readings takes seconds, a week longer: past a second the racer sees how far it
    // is, and may stop it.
    constexpr int kSteps = 1000;
    QProgressDialog progress("Loading the weather of " + QFileInfo(path).fileName() + "...",
                             "Cancel", 0, kSteps, this);
    progress.setObjectName("replayProgress");
    progress.setWindowTitle("Cirrodyn - Load Logged Weather");
    makeRoomForTitle(progress);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setValue(0);
    replayLoggedWeather(m_state, path, [&progress](qint64 read, qint64 size) {
        progress.setValue(size > 0 ? int(read * kSteps / size) : kSteps);
        return !progress.wasCanceled();
    });
}

void frmMain::toggleOption(const QString& toolName, bool& flag)
{
    // The click has already flipped a checkable action; the flag follows the old state.
    QAction* action = tool(toolName);
    const bool wasChecked = flag;
    flag = !wasChecked;
    action->setChecked(flag);
}

void frmMain::closeAllChildWindows()
{
    for (RaceLogWindow* log : std::vector<RaceLogWindow*>(m_state.raceLogs.RaceLogs))
        if (auto* widget = dynamic_cast<QWidget*>(log))
            widget->close();
    if (std::all_of(m_state.raceLogs.RaceLogs.begin(), m_state.raceLogs.RaceLogs.end(),
                    [](RaceLogWindow* w) { return !w; }))
        m_state.raceLogs.resetRaceLogs();
    // Each window is asked once; one that stays open ends the command.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        QPointer<QMdiSubWindow> asked(window);
        window->close();
        if (asked && asked->isVisible())
            return;
    }
}

void frmMain::printActiveWindow(void (PrintableWindow::*command)())
{
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    if (!active)
        return;
    bool done = false;
    if (auto* printable = dynamic_cast<PrintableWindow*>(active->widget())) {
        // A window that cannot print or export after all answers as one that has no such
        // command.
        try {
            (printable->*command)();
            done = true;
        } catch (...) {
        }
    }
    if (!done)
        MsgBox("The Active Form does not support this feature.", vbInformation, "Cirrodyn - Print");
}

void frmMain::refreshBars()
{
    menuBar()->adjustSize();
    menuBar()->update();
    QCoreApplication::processEvents();
    m_tbMain->update();
    QCoreApplication::processEvents();
    statusBar()->repaint();
}

void frmMain::startCalculator()
{
    const QString calculator = findCalculator();
    if (calculator.isEmpty()) {
        MsgBox("No calculator is installed.\nInstall a desktop calculator, for example "
               "gnome-calculator, kcalc or galculator.",
               vbInformation, "Cirrodyn - Calculator");
        return;
    }
    // A calculator that does not start is not reported.
    startDetachedProgram(calculator);
}

void frmMain::showStatus(const QString& text)
{
    m_statusHeldUntil = QDateTime();
    lblStatus->setText(text);
}

void frmMain::showLastingStatus(const QString& text)
{
    showStatus(text);
    m_statusHeldUntil = clockNow().addSecs(kLastingStatusSeconds);
}

void frmMain::showReadingStatus(const QString& text)
{
    if (m_statusHeldUntil.isValid()) {
        // A clock set back meanwhile does not hold the readings off for longer.
        const QDateTime now = clockNow();
        if (now < m_statusHeldUntil && now >= m_statusHeldUntil.addSecs(-kLastingStatusSeconds))
            return;
    }
    showStatus(text);
}

void frmMain::fillWindowList()
{
    m_windowList->clear();
    int number = 0;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        ++number;
        QString caption = window->windowTitle().isEmpty() && window->widget()
                              ? window->widget()->windowTitle()
                              : window->windowTitle();
        // Two race logs of one page identifier carry the same caption.
        const QString note =
            m_state.raceLogs.sameIdentifierNote(dynamic_cast<RaceLogWindow*>(window->widget()));
        if (!note.isEmpty())
            caption += " (" + note + ")";
        QAction* entry = m_windowList->addAction(QStringLiteral("&%1 %2").arg(number).arg(caption));
        entry->setCheckable(true);
        entry->setChecked(window == m_mdiArea->activeSubWindow());
        connect(entry, &QAction::triggered, this,
                [this, window] { m_mdiArea->setActiveSubWindow(window); });
    }
    if (number == 0)
        m_windowList->addAction("(no window open)")->setEnabled(false);
}

void frmMain::showAbout()
{
    frmAbout about(m_helpFile, this);
    about.exec();
}

void frmMain::tmrMainTick()
{
    lblPluvex->setEnabled(false);
    m_link.poll();
}

void frmMain::tmrSendTick()
{
    m_pager.tick();
}

void frmMain::openTakenPaths()
{
    while (!m_takenPaths.isEmpty())
        OpenFile(m_takenPaths.takeFirst());
}

bool frmMain::unload()
{
    // A close takes no more paths, and opens those it took before: their starts were told so.
    // A refused close takes paths again.
    if (m_handoff)
        m_handoff->setReceiver(nullptr);
    openTakenPaths();
    const auto refused = [this] {
        if (m_handoff)
            HookWindow(m_handoff);
        return false;
    };
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty())
        return refused();
    tmrSend.stop();
    tmrMain.stop();
    if (m_state.switches.bLoggingWeather) {
        QCoreApplication::processEvents();
        if (m_state.switches.bLoggingWeather) {
            MsgBox("Please wait a second so the log file can close!", vbInformation,
                   "Logging Weather Data");
            // The program runs on: polls, pages and the online indicator go on with it.
            tmrSend.start();
            tmrMain.start();
            return refused();
        }
    }
    try {
        if (m_link.relayConnected())
            m_link.disconnectRelay();
        m_link.StopSerialComm();
        // No reading comes after this: lines still kept for a locked log are tried once more,
        // and those that cannot be written are said on the error output.
        m_state.weatherLog.close();
        // Lumenfold's settings are those the normal instance had when Lumenfold started, with
        // the relay's defaults in place of "None": written back, they would undo the racer's.
        if (!m_state.switches.bDisplayMode) {
            SaveSerialSettings(m_state);
            SetRegistryValue(kMainDefaults, "DeltaVP", tool("miDeltaVP")->isChecked() ? "1" : "0");
            SetRegistryValue(kMainScreenSettings, "Background",
                             numberText(qint64(qint32(m_backColor))));
            HookWindow(false);
        }
    } catch (...) {
        MsgBox("Detected error in shutdown!", vbInformation, "Cirrodyn");
        QCoreApplication::exit(1);
    }
    return true;
}

bool frmMain::event(QEvent* event)
{
    // A tool's hint shows as its tool tip; in the status bar it would cover the weather.
    if (event->type() == QEvent::StatusTip)
        return true;
    if (event->type() == QEvent::WindowActivate)
        m_helpFile = programFile(QStringLiteral("help/index.html"));
    return QMainWindow::event(event);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the filter at its window first, then at each widget on its way:
    // it is counted once, at the window.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            toggleInsertMode();
        if (key == Qt::Key_Insert || key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
            QTimer::singleShot(50, this, &frmMain::updateStatusFields);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (unload())
        event->accept();
    else
        event->ignore();
}
