#include "frmLog.h"

#include "Database.h"
#include "Prediction.h"
#include "Racepak.h"
#include "RunCompletion.h"
#include "RunImports.h"
#include "UnsavedRaceLogs.h"
#include "frmKeyFilter.h"
#include "frmSupport.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/LiveReading.h"
#include "shared/Support.h"
#include "shared/TextRules.h"
#include "shared/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void(frmLog&, const QString&, const QString&)> frmLog::previewHandler;
std::function<void(frmLog&)> frmLog::annotationsHandler;

namespace {
constexpr int kPanelWidth = 260;
constexpr int kFirstWidth = 820;
constexpr int kFirstHeight = 440;
const int kRowHeight = twipsToPixels(285);

QFont gridFont()
{
    // The grid's design font; where the face is missing the substitution picks a sans face.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.6);
    font.setWeight(QFont::Normal);
    return font;
}

// Sets a field's text only when it differs, so its caret and selection stay where they are.
void setFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

QString timeChecked(const QString& text)
{
    const auto at = parseDateTime(text);
    return formatDateTime(at ? *at : clockNow(), QStringLiteral("hh:mmam/pm"));
}

QString dateChecked(const QString& text)
{
    const auto at = parseDateTime(text);
    return formatDateTime(at ? *at : clockNow(), QStringLiteral("MM/DD/YY"));
}
} // namespace

frmLog::frmLog(RaceLogList& raceLogs, const LiveReading& reading, Switches& switches,
               QWidget* parent)
    : QWidget(parent), m_raceLogs(raceLogs), m_reading(reading), m_switches(switches)
{
    setObjectName(QStringLiteral("frmLog"));
    setAttribute(Qt::WA_DeleteOnClose);

    tabLog = new QTabWidget(this);
    tabLog->setObjectName(QStringLiteral("tabLog"));
    tabLog->setFixedWidth(kPanelWidth);
    buildPanel();

    gridLog = new LogGrid(this);
    gridLog->setObjectName(QStringLiteral("gridLog"));
    gridLog->setFont(gridFont());
    // Outside the cells the grid shows the window's own background, as the main window's.
    QPalette outside = gridLog->palette();
    outside.setColor(QPalette::Base, outside.color(QPalette::Window));
    gridLog->setPalette(outside);
    gridModel = new LogGridModel(m_log, this);
    gridLog->setModel(gridModel);
    gridLog->verticalHeader()->setDefaultSectionSize(kRowHeight);
    gridLog->verticalHeader()->setMinimumSectionSize(kRowHeight);
    gridLog->verticalHeader()->setFixedWidth(twipsToPixels(kRunColumnWidth));
    gridLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridLog->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLog->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLog->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLog->cornerText = [this] { return m_log.cellText(0, 0); };
    gridLog->cornerPressed = [this] { togglePanel(); };
    gridLog->gotFocus = [this] { commitEdit(); };
    gridLog->keyTyped = [this](QKeyEvent* event) { return gridKey(event); };

    // The window's focus is the grid's: a race log opened or activated takes typed runs.
    setFocusProxy(gridLog);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabLog);
    layout->addWidget(gridLog, 1);
    tabLog->hide();

    buildEditors();
    buildMenus();
    connectFields();

    connect(gridLog, &QTableView::clicked, this, [this](const QModelIndex&) { editCell(32); });
    connect(gridLog->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) {
                commitEdit();
                syncCurrentFromView();
            });
    connect(gridLog->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { commitEdit(); });
    connect(gridLog->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { commitEdit(); });
    connect(gridLog->verticalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                commitEdit();
                const int section = gridLog->verticalHeader()->logicalIndexAt(at);
                if (section < 0 || !prepareRunPopup(section + 1))
                    return;
                miRow->exec(gridLog->verticalHeader()->mapToGlobal(at));
            });
    auto columnPopup = [this](QWidget* over, const QPoint& at) {
        commitEdit();
        miColumn->exec(over->mapToGlobal(at));
    };
    connect(gridLog, &QWidget::customContextMenuRequested, this,
            [this, columnPopup](const QPoint& at) { columnPopup(gridLog->viewport(), at); });
    connect(
        gridLog->horizontalHeader(), &QWidget::customContextMenuRequested, this,
        [this, columnPopup](const QPoint& at) { columnPopup(gridLog->horizontalHeader(), at); });

    resize(kFirstWidth, kFirstHeight);
}

frmLog::~frmLog()
{
    m_raceLogs.releaseRaceLogSlot(this);
    // The children outlive this object's members: nothing they say while they go may reach it.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        child->removeEventFilter(this);
    }
    // The grid reads the race log until it goes.
    delete gridLog;
    delete gridModel;
}

// ---- composition ---------------------------------------------------------------------------

void frmLog::buildPanel()
{
    auto label = [](const QString& name, const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        return l;
    };
    auto line = [](const QString& name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        return e;
    };
    auto scrolled = [this](const QString& frameName, const QString& scrollName,
                           const QString& caption) {
        auto* area = new QScrollArea(tabLog);
        area->setObjectName(scrollName);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* frame = new QWidget(area);
        frame->setObjectName(frameName);
        area->setWidget(frame);
        tabLog->addTab(area, caption);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(3);
        return std::pair{frame, column};
    };

    // Page 0: the log's settings.
    auto [fraSettings, settings] =
        scrolled(QStringLiteral("fraSettings"), QStringLiteral("scrollSettings"),
                 QStringLiteral(" Settings"));
    settings->addWidget(label(QStringLiteral("lblDate"), QStringLiteral("Date"), fraSettings));
    auto* dateRow = new QHBoxLayout;
    ui.txtDate = line(QStringLiteral("txtDate"), fraSettings);
    ui.imgDate = new QToolButton(fraSettings);
    ui.imgDate->setObjectName(QStringLiteral("imgDate"));
    ui.imgDate->setToolTip(QStringLiteral("Today's Date"));
    ui.imgDate->setText(QStringLiteral("..."));
    ui.imgDate->setFocusPolicy(Qt::NoFocus);
    dateRow->addWidget(ui.txtDate, 1);
    dateRow->addWidget(ui.imgDate);
    settings->addLayout(dateRow);
    settings->addWidget(
        label(QStringLiteral("lblRaceTrack"), QStringLiteral("Race Track"), fraSettings));
    ui.cboRaceTrack = new QComboBox(fraSettings);
    ui.cboRaceTrack->setObjectName(QStringLiteral("cboRaceTrack"));
    ui.cboRaceTrack->setEditable(true);
    ui.cboRaceTrack->setInsertPolicy(QComboBox::NoInsert);
    settings->addWidget(ui.cboRaceTrack);
    settings->addWidget(
        label(QStringLiteral("lblPF"), QStringLiteral("Performance Factor"), fraSettings));
    ui.txtPF = line(QStringLiteral("txtPF"), fraSettings);
    settings->addWidget(ui.txtPF);
    settings->addWidget(
        label(QStringLiteral("lblTSR"), QStringLiteral("Throttle Stop Ratio"), fraSettings));
    ui.txtTSR = line(QStringLiteral("txtTSR"), fraSettings);
    settings->addWidget(ui.txtTSR);
    settings->addWidget(
        label(QStringLiteral("lblPageIdentifier"), QStringLiteral("Page Identifier"), fraSettings));
    ui.txtPageIdentifier = line(QStringLiteral("txtPageIdentifier"), fraSettings);
    settings->addWidget(ui.txtPageIdentifier);
    settings->addWidget(
        label(QStringLiteral("lblCarNumber"), QStringLiteral("Car Number"), fraSettings));
    ui.txtCarNumber = line(QStringLiteral("txtCarNumber"), fraSettings);
    settings->addWidget(ui.txtCarNumber);
    settings->addWidget(
        label(QStringLiteral("lblFileName"), QStringLiteral("File Name"), fraSettings));
    ui.txtFileName = line(QStringLiteral("txtFileName"), fraSettings);
    ui.txtFileName->setReadOnly(true);
    settings->addWidget(ui.txtFileName);
    settings->addStretch(1);

    // Page 1: notes.
    ui.txtNotes = new QPlainTextEdit(tabLog);
    ui.txtNotes->setObjectName(QStringLiteral("txtNotes"));
    tabLog->addTab(ui.txtNotes, QStringLiteral(" Notes"));

    // Page 2: the prediction inputs.
    auto [fraPredict, predict] =
        scrolled(QStringLiteral("fraPredict"), QStringLiteral("scrollPredict"),
                 QStringLiteral("Predict..."));
    predict->addWidget(
        label(QStringLiteral("lblRefernceRun"), QStringLiteral("Reference Run"), fraPredict));
    ui.cboRefRun = new QComboBox(fraPredict);
    ui.cboRefRun->setObjectName(QStringLiteral("cboRefRun"));
    predict->addWidget(ui.cboRefRun);
    predict->addWidget(
        label(QStringLiteral("lblTargetET"), QStringLiteral("Target ET"), fraPredict));
    ui.txtTargetET = line(QStringLiteral("txtTargetET"), fraPredict);
    predict->addWidget(ui.txtTargetET);
    predict->addWidget(
        label(QStringLiteral("lblAA"), QStringLiteral("Adjusted Altitude [AA]"), fraPredict));
    ui.txtAA = line(QStringLiteral("txtAA"), fraPredict);
    predict->addWidget(ui.txtAA);
    predict->addWidget(
        label(QStringLiteral("lblVP"), QStringLiteral("Vapor Pressure [VP]"), fraPredict));
    ui.txtVP = line(QStringLiteral("txtVP"), fraPredict);
    predict->addWidget(ui.txtVP);
    auto* picButtons = new QWidget(fraPredict);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    auto* buttons = new QHBoxLayout(picButtons);
    buttons->setContentsMargins(0, 8, 0, 0);
    ui.chkPagerPredictions = new QCheckBox(QStringLiteral("Pager Predictions"), picButtons);
    ui.chkPagerPredictions->setObjectName(QStringLiteral("chkPagerPredictions"));
    ui.cmdPredict = new QPushButton(QStringLiteral("Predict"), picButtons);
    ui.cmdPredict->setObjectName(QStringLiteral("cmdPredict"));
    buttons->addWidget(ui.chkPagerPredictions);
    buttons->addWidget(ui.cmdPredict);
    predict->addWidget(picButtons);
    predict->addStretch(1);

    KeyFilter::install(ui.txtCarNumber, KeyFilter::alphaNumeric());
    KeyFilter::install(ui.txtDate, KeyFilter::date());
    KeyFilter::install(ui.txtPageIdentifier, KeyFilter::letters());
    KeyFilter::install(ui.txtPF, KeyFilter::signedDecimal());
    KeyFilter::install(ui.txtTSR, KeyFilter::decimal());
    KeyFilter::install(ui.txtTargetET, KeyFilter::decimal());
    KeyFilter::install(ui.txtAA, KeyFilter::signedDecimal());
    KeyFilter::install(ui.txtVP, KeyFilter::decimal());
    for (QLineEdit* field : {ui.txtDate, ui.txtPF, ui.txtTSR, ui.txtTargetET, ui.txtAA, ui.txtVP,
                             ui.txtPageIdentifier})
        field->installEventFilter(this);
}

void frmLog::buildEditors()
{
    QWidget* over = gridLog->viewport();
    auto editor = [over, this](const QString& name, KeyFilter::Filter filter) {
        auto* e = new QLineEdit(over);
        e->setObjectName(name);
        e->setFont(gridLog->font());
        e->setAlignment(Qt::AlignCenter);
        e->setFrame(false);
        e->installEventFilter(new KeyFilter(e, std::move(filter), false));
        e->installEventFilter(this);
        e->hide();
        return e;
    };
    ui.txtTime = editor(QStringLiteral("txtTime"), KeyFilter::time());
    ui.txtCtrlDate = editor(QStringLiteral("txtCtrlDate"), KeyFilter::date());
    ui.txtEdit = editor(QStringLiteral("txtEdit"), KeyFilter::signedDecimal());
    ui.cboLane = new QComboBox(over);
    ui.cboLane->setObjectName(QStringLiteral("cboLane"));
    ui.cboLane->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    ui.cboLane->setCurrentIndex(0);
    ui.cboLane->installEventFilter(this);
    ui.cboLane->hide();
    // The editors lie over white cells, not over the grid's background.
    for (QWidget* editor :
         {static_cast<QWidget*>(ui.txtTime), static_cast<QWidget*>(ui.txtCtrlDate),
          static_cast<QWidget*>(ui.txtEdit), static_cast<QWidget*>(ui.cboLane)}) {
        QPalette white = editor->palette();
        white.setColor(QPalette::Base, Qt::white);
        editor->setPalette(white);
    }
}

QAction* frmLog::addItem(QMenu* menu, const QString& name, const QString& caption)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, name] { command(name); });
    return action;
}

void frmLog::buildMenus()
{
    miRow = new QMenu(QStringLiteral("Row"), this);
    miRow->setObjectName(QStringLiteral("miRow"));
    addItem(miRow, QStringLiteral("miReferenceRun"), QStringLiteral("Reference Run"))
        ->setCheckable(true);
    addItem(miRow, QStringLiteral("miRunComplete"), QStringLiteral("Run Complete..."));
    miRow->addSeparator()->setObjectName(QStringLiteral("miSep"));
    addItem(miRow, QStringLiteral("miGetLoggedWeather"), QStringLiteral("Get Logged Weather..."));
    addItem(miRow, QStringLiteral("miGetWeather"), QStringLiteral("Get Current Weather..."));
    addItem(miRow, QStringLiteral("miSlipcardWeather"),
            QStringLiteral("Get Slipcard && Weather..."));
    miRow->addSeparator()->setObjectName(QStringLiteral("miSepRun1"));
    addItem(miRow, QStringLiteral("miCut"), QStringLiteral("Cut"));
    addItem(miRow, QStringLiteral("miCopy"), QStringLiteral("Copy"));
    addItem(miRow, QStringLiteral("miPaste"), QStringLiteral("Paste"));
    miRow->addSeparator()->setObjectName(QStringLiteral("miSepRun2"));
    addItem(miRow, QStringLiteral("miPredict"), QStringLiteral("Predict..."));
    addItem(miRow, QStringLiteral("miNotes"), QStringLiteral("Notes..."));
    addItem(miRow, QStringLiteral("miSettings"), QStringLiteral("Settings..."));
    miRow->addSeparator()->setObjectName(QStringLiteral("miSep2"));
    addItem(miRow, QStringLiteral("miIncrementalTimes"), QStringLiteral("Incremental Times..."));
    addItem(miRow, QStringLiteral("miRaceLog"), QStringLiteral("Race Log..."));
    addItem(miRow, QStringLiteral("miAnnotations"), QStringLiteral("Annotations..."));
    addItem(miRow, QStringLiteral("miRacepak"), QStringLiteral("Racepak"));
    miRow->addSeparator()->setObjectName(QStringLiteral("miSepRun3"));
    addItem(miRow, QStringLiteral("miNewRun"), QStringLiteral("New Run"));
    addItem(miRow, QStringLiteral("miDelete"), QStringLiteral("Delete Run#"));

    miColumn = new QMenu(QStringLiteral("Column"), this);
    miColumn->setObjectName(QStringLiteral("miColumn"));
    addItem(miColumn, QStringLiteral("miNewRunNum"), QStringLiteral("New Run"));
    miColumn->addSeparator()->setObjectName(QStringLiteral("miSepCol"));
    miShowColumn = miColumn->addMenu(QStringLiteral("Show Column"));
    miShowColumn->setObjectName(QStringLiteral("miShowColumn"));
    for (int c : showColumnItemOrder())
        addItem(miShowColumn, logColumnItemName(c), logColumnSwitch(c))->setCheckable(true);
}

void frmLog::connectFields()
{
    auto follow = [this](QLineEdit* field, QString RaceLogModel::*member) {
        connect(field, &QLineEdit::textChanged, this,
                [this, member](const QString& text) { m_log.*member = text; });
        // A new edit may be said again when it is wrong too.
        connect(field, &QLineEdit::textEdited, this, [this, field] { m_reported.remove(field); });
    };
    follow(ui.txtDate, &RaceLogModel::txtDate);
    follow(ui.txtPF, &RaceLogModel::txtPF);
    follow(ui.txtTSR, &RaceLogModel::txtTSR);
    follow(ui.txtPageIdentifier, &RaceLogModel::txtPageIdentifier);
    follow(ui.txtCarNumber, &RaceLogModel::txtCarNumber);
    follow(ui.txtTargetET, &RaceLogModel::txtTargetET);
    follow(ui.txtAA, &RaceLogModel::txtAA);
    follow(ui.txtVP, &RaceLogModel::txtVP);
    connect(ui.cboRaceTrack, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_log.cboRaceTrack = text; });
    // The box knows only line feeds; the race log keeps its notes' line ends as CR LF.
    connect(ui.txtNotes, &QPlainTextEdit::textChanged, this, [this] {
        QString text = ui.txtNotes->toPlainText();
        if (QString(m_log.txtNotes).remove(u'\r') != text)
            m_log.txtNotes = text.replace(u'\n', QStringLiteral("\r\n"));
    });
    connect(ui.cboRefRun, &QComboBox::activated, this, [this](int index) { refRunChosen(index); });
    connect(ui.chkPagerPredictions, &QCheckBox::clicked, this,
            [this] { pagerPredictionsClicked(); });
    connect(ui.cmdPredict, &QPushButton::clicked, this, [this] {
        commitEdit();
        updatePredictions();
    });
    connect(ui.imgDate, &QToolButton::clicked, this, [this] {
        m_log.setDateToday();
        pushFields();
    });
}

// ---- keeping widgets and the race log in step ----------------------------------------------

void frmLog::pushFields()
{
    setFieldText(ui.txtDate, m_log.txtDate);
    setFieldText(ui.txtPF, m_log.txtPF);
    setFieldText(ui.txtTSR, m_log.txtTSR);
    setFieldText(ui.txtPageIdentifier, m_log.txtPageIdentifier);
    setFieldText(ui.txtCarNumber, m_log.txtCarNumber);
    setFieldText(ui.txtTargetET, m_log.txtTargetET);
    setFieldText(ui.txtAA, m_log.txtAA);
    setFieldText(ui.txtVP, m_log.txtVP);
    setFieldText(ui.txtFileName, m_log.txtFileName);
    ui.txtFileName->setToolTip(m_log.txtFileNameToolTip);
    if (ui.cboRaceTrack->currentText() != m_log.cboRaceTrack)
        ui.cboRaceTrack->setEditText(m_log.cboRaceTrack);
    if (ui.txtNotes->toPlainText() != QString(m_log.txtNotes).remove(u'\r')) {
        const QString notes = m_log.txtNotes;
        ui.txtNotes->setPlainText(notes);
        m_log.txtNotes = notes;
    }
    QStringList items;
    for (int i = 0; i < ui.cboRefRun->count(); ++i)
        items << ui.cboRefRun->itemText(i);
    const QSignalBlocker block(ui.cboRefRun);
    if (items != m_log.cboRefRunItems) {
        ui.cboRefRun->clear();
        ui.cboRefRun->addItems(m_log.cboRefRunItems);
    }
    ui.cboRefRun->setCurrentIndex(m_log.cboRefRunListIndex());
    ui.chkPagerPredictions->setChecked(m_log.pagerPredictions);
}

void frmLog::applyColumns()
{
    for (int c = 1; c < kLogCols; ++c) {
        const int width = m_log.ColWidth(c);
        gridLog->setColumnHidden(c - 1, width < 1);
        if (width >= 1)
            gridLog->setColumnWidth(c - 1, twipsToPixels(width));
        if (auto* item = miShowColumn->findChild<QAction*>(logColumnItemName(c)); item)
            item->setChecked(m_log.columnItemChecked(c));
    }
}

void frmLog::syncCurrentFromView()
{
    const QModelIndex at = gridLog->currentIndex();
    if (!at.isValid())
        return;
    m_log.Row = at.row() + 1;
    m_log.Col = at.column() + 1;
}

void frmLog::syncViewFromCurrent()
{
    // The caption row and the run numbers are no cells of the view: the first run cell stands
    // for them.
    const int row = std::max(m_log.Row, 1) - 1;
    const int col = std::max(m_log.Col, 1) - 1;
    const QModelIndex at = gridModel->index(row, col);
    if (at.isValid() && gridLog->currentIndex() != at)
        gridLog->setCurrentIndex(at);
    syncCurrentFromView();
}

void frmLog::showCaption()
{
    if (windowTitle() != m_log.caption)
        setWindowTitle(m_log.caption);
}

// The field follows into the log as typed text does.
void frmLog::setTxtPF(const QString& text)
{
    ui.txtPF->setText(text);
}
void frmLog::setTxtTSR(const QString& text)
{
    ui.txtTSR->setText(text);
}

void frmLog::refresh()
{
    gridModel->reload();
    applyColumns();
    pushFields();
    syncViewFromCurrent();
    showCaption();
    gridLog->viewport()->update();
    if (auto* corner = gridLog->findChild<QAbstractButton*>())
        corner->update();
}

// ---- lifecycle -----------------------------------------------------------------------------

void frmLog::setBackColor(const QColor& color)
{
    // The pages of the panel keep the usual colour, so that their labels read on any
    // background.
    const QColor usual = QApplication::palette(this).color(QPalette::Window);
    for (QWidget* page : {findChild<QWidget*>(QStringLiteral("fraSettings")),
                          findChild<QWidget*>(QStringLiteral("fraPredict"))}) {
        QPalette own = page->palette();
        own.setColor(QPalette::Window, usual);
        page->setPalette(own);
        page->setAutoFillBackground(true);
    }
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(tabLog)}) {
        QPalette back = widget->palette();
        back.setColor(QPalette::Window, color);
        widget->setPalette(back);
        widget->setAutoFillBackground(true);
    }
    QPalette outside = gridLog->palette();
    outside.setColor(QPalette::Base, color);
    gridLog->setPalette(outside);
}

QMdiSubWindow* frmLog::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void frmLog::load()
{
    BusyCursor busy;
    if (QMdiSubWindow* sub = subWindow()) {
        // The first size, before any placement is stored.
        sub->resize(kFirstWidth, kFirstHeight);
        LoadFormSettings(kRaceLogScreenKey, sub);
    }
    m_log.load();
    FillTracksCombo(ui.cboRaceTrack);
    ui.cboRaceTrack->setEditText(QString());
    m_log.cboRaceTrack.clear();
    refresh();
    m_log.Row = 1;
    m_log.Col = 1;
    syncViewFromCurrent();
}

void frmLog::logFile(const QString& sPath, const QString& sFile)
{
    m_log.logFile(sPath, sFile);
    pushFields();
}

bool frmLog::loadFile(const QString& path)
{
    QString why;
    bool loaded;
    {
        BusyCursor busy;
        loaded = loadLog(path, m_log, &why);
        m_log.stripeGrid();
        m_log.Row = 1;
        m_log.Col = 1;
        refresh();
    }
    // A Jet file has said so already.
    m_refused = !loaded && why == kJetRefusedText;
    if (!loaded && !m_refused)
        MsgBox(QStringLiteral("The race log was not read completely:\r\n  ") + path
                   + QStringLiteral("\r\n") + why
                   + QStringLiteral("\r\nWhat was read is shown; Save will ask for a file name."),
               vbExclamation, QStringLiteral("Cirrodyn - Load Race Log"));
    return loaded;
}

bool frmLog::saveLog(const QString& sPath)
{
    BusyCursor busy;
    commitEdit();
    QString path = sPath;
    if (!path.isEmpty()) {
        const int answer =
            MsgBox(QStringLiteral("Do you want to save the information for:\r\n  ") + windowTitle(),
                   vbYesNo + vbQuestion, QStringLiteral("Save Race Log?"));
        if (answer != vbYes)
            return true;
    } else {
        FileDialogRequest request;
        request.save = true;
        request.title = QStringLiteral("Save Race Log - ") + windowTitle();
        const QString track = ui.cboRaceTrack->currentText();
        request.fileName = GetTodayString()
                           + (track.isEmpty() ? QString() : QStringLiteral(" ") + track)
                           + QStringLiteral(".qrl");
        request.filter = kRaceLogFilter;
        request.folder = raceLogFolder();
        const QString chosen = chooseFile(this, request);
        QCoreApplication::processEvents();
        if (chosen.isEmpty())
            return true; // Cancel: nothing written, the window keeps its file
        const QString title = QFileInfo(chosen).fileName();
        SetRegistryValue(kRaceLogPathKey, QStringLiteral("0"), GetTextBefore(chosen, title));
        logFile(chosen, title);
        path = chosen;
    }
    return writeLogFile(path, m_log);
}

void frmLog::discard()
{
    m_closing = true;
    m_raceLogs.releaseRaceLogSlot(this);
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void frmLog::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    bool closes;
    if (m_switches.stoppedBySystem && m_log.sFilePath.isEmpty()) {
        commitEdit(); // nobody is there to name a file: no dialog
        closes = false;
    } else {
        closes = saveLog(m_log.sFilePath);
    }
    // Stopped by the system, what was not saved to a file of the racer's own goes to one of its
    // own rather than being lost with the program.
    if (!closes && m_switches.stoppedBySystem)
        closes =
            !m_log.holdsEntries()
            || !saveUnsavedRaceLog(m_log, {raceLogFolder(), GetDataFolder("Cirrodyn")}).isEmpty();
    if (!closes) {
        event->ignore();
        return;
    }
    if (QMdiSubWindow* sub = subWindow())
        SaveFormSettings(kRaceLogScreenKey, sub);
    m_raceLogs.releaseRaceLogSlot(this);
    m_closing = true;
    event->accept();
}

// ---- the live feed -------------------------------------------------------------------------

void frmLog::setTxtAA(const QString& text)
{
    m_log.txtAA = text;
    setFieldText(ui.txtAA, text);
}

void frmLog::setTxtVP(const QString& text)
{
    m_log.txtVP = text;
    setFieldText(ui.txtVP, text);
}

void frmLog::updatePredictions()
{
    QPointer<frmLog> alive(this);
    ::updatePredictions(m_log, m_switches.bDeltaVP);
    // The failure box lets events run: the window may have closed meanwhile.
    if (alive)
        showCaption();
}

int frmLog::chkPagerPredictions() const
{
    return ui.chkPagerPredictions->isChecked() ? 1 : 0;
}

void frmLog::pagerPredictionsClicked()
{
    m_log.pagerPredictions = ui.chkPagerPredictions->isChecked();
    int checked = 0;
    for (RaceLogWindow* window : m_raceLogs.RaceLogs)
        if (window && window->chkPagerPredictions() == 1)
            ++checked;
    if (checked >= 3)
        MsgBox(QStringLiteral(
                   "WARNING:\r\n  Having pager predictions turned on for more than two\r\n"
                   "  race logs can cause losses in transmitted messages sent\r\n  to pager!"),
               vbOKCancel + vbExclamation, QStringLiteral("Pager Predictions"));
}

void frmLog::refRunChosen(int index)
{
    m_log.setRefRunListIndex(index);
    refresh();
}

// ---- side panel ----------------------------------------------------------------------------

bool frmLog::panelOpen() const
{
    return m_log.cellText(0, 0) != QLatin1String(">>>");
}

void frmLog::openPanel(int page)
{
    if (!panelOpen()) {
        commitEdit();
        m_log.setTextMatrix(0, 0, QStringLiteral("<<<"));
        tabLog->setCurrentIndex(page);
        tabLog->show();
        refresh();
    } else {
        tabLog->setCurrentIndex(page);
    }
}

void frmLog::togglePanel()
{
    if (panelOpen()) {
        gridLog->setFocus();
        tabLog->hide();
        commitEdit();
        m_log.setTextMatrix(0, 0, QStringLiteral(">>>"));
    } else {
        commitEdit();
        m_log.setTextMatrix(0, 0, QStringLiteral("<<<"));
        tabLog->show();
    }
    if (auto* corner = gridLog->findChild<QAbstractButton*>())
        corner->update();
}

// ---- fields --------------------------------------------------------------------------------

void frmLog::fieldLeft(QLineEdit* field, bool withinWindow)
{
    // Validation comes first, and only for a move within the window.
    if (withinWindow && field == ui.txtPageIdentifier) {
        m_log.validatePageIdentifier();
    } else if (withinWindow && field == ui.txtTargetET) {
        m_log.validateTargetET();
    }
    bool valid = true;
    const bool said = m_reported.contains(field);
    if (field == ui.txtDate) {
        m_log.leaveDate();
    } else if (field == ui.txtAA) {
        m_log.leaveAA();
    } else if (field == ui.txtVP) {
        m_log.leaveVP();
    } else if (field == ui.txtPF) {
        valid = IsNumeric(m_log.txtPF) || said || m_log.leavePF();
    } else if (field == ui.txtTSR) {
        valid = IsNumeric(m_log.txtTSR) || said || m_log.leaveTSR();
    } else if (field == ui.txtTargetET) {
        valid = IsNumeric(m_log.txtTargetET) || said || m_log.leaveTargetET();
    }
    pushFields();
    showCaption();
    if (!valid) {
        // Said once per edit, and the focus comes back once: two wrong fields never trade it.
        m_reported.insert(field);
        if (tabLog->isVisible())
            field->setFocus();
    }
}

bool frmLog::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool isEditor = widget
                          && (widget == ui.txtTime || widget == ui.txtCtrlDate
                              || widget == ui.txtEdit || widget == ui.cboLane);
    if (isEditor) {
        if (event->type() == QEvent::KeyPress)
            return editorKey(widget, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusOut && widget == m_editor && widget != ui.cboLane) {
            // The focus moved to another control of the window: the value is checked, the
            // editor stays over its cell until a write-back.
            QWidget* now = QApplication::focusWidget();
            if (now && now != widget && now != gridLog && isAncestorOf(now)
                && !widget->isAncestorOf(now)) {
                auto* edit = static_cast<QLineEdit*>(widget);
                edit->setText(checkedEditorText(edit));
            }
        }
        return false;
    }
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            return false;
        QWidget* now = QApplication::focusWidget();
        const bool withinWindow = now && now != field && isAncestorOf(now);
        fieldLeft(field, withinWindow);
    }
    return false;
}

// ---- in-cell editing -----------------------------------------------------------------------

QString frmLog::checkedEditorText(QWidget* editor) const
{
    if (editor == ui.txtTime)
        return timeChecked(ui.txtTime->text());
    if (editor == ui.txtCtrlDate)
        return dateChecked(ui.txtCtrlDate->text());
    if (editor == ui.txtEdit)
        return IsNumeric(ui.txtEdit->text()) ? ui.txtEdit->text() : QString();
    if (editor == ui.cboLane)
        return ui.cboLane->currentText();
    return QString();
}

void frmLog::editCell(int keyAscii)
{
    commitEdit();
    const QModelIndex at = gridLog->currentIndex();
    if (!at.isValid() || gridLog->isColumnHidden(at.column()))
        return;
    const int row = at.row() + 1;
    const int col = at.column() + 1;
    const QString cell = m_log.cellText(row, col);
    QWidget* editor = nullptr;
    if (col == LogCol::Time || col == LogCol::Date) {
        auto* edit = col == LogCol::Time ? ui.txtTime : ui.txtCtrlDate;
        int code = keyAscii;
        const int accepted = col == LogCol::Time ? FilterKeyTime(code) : FilterKeyDate(code);
        if (keyAscii > 32 && accepted != 0) {
            // A printable key starts the entry, as it does in the other cells.
            edit->setText(QString(QChar(accepted)));
            edit->setCursorPosition(1);
        } else {
            edit->setText(cell);
            edit->selectAll();
        }
        editor = edit;
    } else if (col == LogCol::Lane) {
        if (keyAscii < 33 && !cell.isEmpty())
            ui.cboLane->setCurrentIndex(cell.contains(u'L', Qt::CaseInsensitive) ? 0 : 1);
        editor = ui.cboLane;
    } else {
        // Any printable key replaces the cell's content; the editor's filter takes the keys
        // after it, and its check empties an entry that is no number.
        if (keyAscii > 32 && QChar(char16_t(keyAscii)).isPrint()) {
            ui.txtEdit->setText(QString(QChar(keyAscii)));
            ui.txtEdit->setCursorPosition(1);
        } else {
            ui.txtEdit->setText(cell);
            ui.txtEdit->selectAll();
        }
        editor = ui.txtEdit;
    }
    QRect rect = gridLog->visualRect(at);
    if (editor == ui.cboLane)
        rect.setHeight(std::max(rect.height(), ui.cboLane->sizeHint().height()));
    else
        rect.adjust(1, 1, -1, -1);
    editor->setGeometry(rect);
    m_editor = editor;
    m_editRow = row;
    m_editCol = col;
    editor->show();
    editor->raise();
    editor->setFocus();
}

void frmLog::commitEdit()
{
    if (!m_editor)
        return;
    QWidget* editor = m_editor;
    m_editor = nullptr;
    const QString text = checkedEditorText(editor);
    hideEditor(editor);
    if (m_log.setTextMatrix(m_editRow, m_editCol, text))
        gridModel->cellChanged(m_editRow, m_editCol);
}

void frmLog::hideEditor(QWidget* editor)
{
    // The grid takes the focus first: a focused editor that hides hands the focus on as a Tab,
    // which the grid would take for a move to the next column.
    if (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()))
        gridLog->setFocus();
    editor->hide();
}

bool frmLog::editorKey(QWidget* editor, QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitEdit();
        gridLog->setFocus();
        return true;
    case Qt::Key_Escape:
        if (m_editor == editor) {
            m_editor = nullptr;
            hideEditor(editor);
        }
        gridLog->setFocus();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (editor == ui.cboLane)
            return false;
        commitEdit();
        gridLog->setFocus();
        const QModelIndex at = gridLog->currentIndex();
        const int row = at.row() + (event->key() == Qt::Key_Up ? -1 : 1);
        if (at.isValid() && row >= 0 && row < gridModel->rowCount())
            gridLog->setCurrentIndex(gridModel->index(row, at.column()));
        return true;
    }
    default:
        return false;
    }
}

bool frmLog::gridKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste)) {
        command(event->matches(QKeySequence::Copy)  ? QStringLiteral("miCopy")
                : event->matches(QKeySequence::Cut) ? QStringLiteral("miCut")
                                                    : QStringLiteral("miPaste"));
        return true;
    }
    if (event->key() == Qt::Key_Tab
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        tabToNextColumn();
        return true;
    }
    if (event->key() == Qt::Key_Backtab)
        return true;
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Escape:
        code = 27;
        break;
    case Qt::Key_Backspace:
        code = 8;
        break;
    default:
        if (event->text().size() == 1 && event->text()[0].unicode() >= 32
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            code = event->text()[0].unicode();
    }
    if (code == 0)
        return false;
    editCell(code);
    return true;
}

void frmLog::tabToNextColumn()
{
    const QModelIndex at = gridLog->currentIndex();
    if (!at.isValid())
        return;
    const int columns = gridModel->columnCount();
    int col = at.column();
    // Hidden columns are skipped; from the last column the run's first cell follows.
    for (int step = 0; step < columns; ++step) {
        col = col + 1 >= columns ? 0 : col + 1;
        if (!gridLog->isColumnHidden(col))
            break;
    }
    const QModelIndex next = gridModel->index(at.row(), col);
    gridLog->setCurrentIndex(next);
    gridLog->scrollTo(next);
}

// ---- pop-ups and their commands ------------------------------------------------------------

bool frmLog::prepareRunPopup(int run)
{
    if (run < 1 || run >= m_log.Rows())
        return false;
    const QModelIndex current = gridLog->currentIndex();
    gridLog->setCurrentIndex(gridModel->index(run - 1, current.isValid() ? current.column() : 0));
    m_log.Row = run;
    const bool reference = ui.cboRefRun->currentText() == QString::number(run);
    for (QAction* item : miRow->actions()) {
        if (item->objectName() == QLatin1String("miReferenceRun"))
            item->setChecked(reference);
        else if (item->objectName() == QLatin1String("miDelete"))
            item->setText(QStringLiteral("Delete Run# ") + QString::number(run));
    }
    return true;
}

void frmLog::notAvailable(const QString& what)
{
    MsgBox(what + QStringLiteral(" is not available in this version."), vbInformation,
           QStringLiteral("Cirrodyn"));
}

void frmLog::runRacepak()
{
    const qint64 row = m_log.Row;
    if (!racepakContent(m_log, row, clockNow())) {
        MsgBox(
            QStringLiteral("The run was not exported to Racepak:\r\n  its ABP, Temp and VP give no "
                           "correction factor."),
            vbExclamation, QStringLiteral("Cirrodyn - Racepak"));
        return;
    }
    if (!exportRacepak(m_log, row))
        MsgBox(QStringLiteral("Unable to write the Racepak file!\r\n  ") + racepakFilePath(),
               vbCritical, QStringLiteral("Cirrodyn - Racepak"));
    else
        emit statusText(racepakWrittenText(row, racepakFilePath()));
}

void frmLog::command(const QString& name)
{
    commitEdit();
    syncCurrentFromView();
    const int showColumn = [&name] {
        for (int c = LogCol::Lane; c < kLogCols; ++c)
            if (logColumnItemName(c) == name)
                return c;
        return 0;
    }();
    QPointer<frmLog> alive(this);
    if (showColumn > 0) {
        m_log.toggleColumn(showColumn);
    } else if (name == QLatin1String("miReferenceRun")) {
        m_log.miReferenceRun();
    } else if (name == QLatin1String("miRunComplete")) {
        runComplete(m_log);
    } else if (name == QLatin1String("miGetLoggedWeather")) {
        getLoggedWeather(m_switches, m_log);
    } else if (name == QLatin1String("miGetWeather")) {
        getCurrentWeather(m_log, m_reading.udtWeather, !m_reading.sWeatherStatus.isEmpty());
    } else if (name == QLatin1String("miSlipcardWeather")) {
        if (slipcardWeather(m_switches, m_log) == SlipImport::NoCarNumber && alive) {
            openPanel(0);
            ui.txtCarNumber->setFocus();
        }
    } else if (name == QLatin1String("miCut")) {
        m_log.cutRun(m_raceLogs.sClipboard);
    } else if (name == QLatin1String("miCopy")) {
        m_log.copyRun(m_raceLogs.sClipboard);
    } else if (name == QLatin1String("miPaste")) {
        m_log.pasteRun(m_raceLogs.sClipboard);
    } else if (name == QLatin1String("miSettings")) {
        openPanel(0);
    } else if (name == QLatin1String("miNotes")) {
        openPanel(1);
    } else if (name == QLatin1String("miPredict")) {
        openPanel(2);
    } else if (name == QLatin1String("miIncrementalTimes") || name == QLatin1String("miRaceLog")) {
        const QString title = m_log.txtPageIdentifier + QStringLiteral(" ") + m_log.txtDate;
        if (previewHandler)
            previewHandler(*this, name, title);
        else
            notAvailable(QStringLiteral("The print preview"));
    } else if (name == QLatin1String("miAnnotations")) {
        if (annotationsHandler)
            annotationsHandler(*this);
        else
            notAvailable(QStringLiteral("Annotations"));
    } else if (name == QLatin1String("miRacepak")) {
        runRacepak();
    } else if (name == QLatin1String("miNewRun") || name == QLatin1String("miNewRunNum")) {
        m_log.newRun();
    } else if (name == QLatin1String("miDelete")) {
        m_log.deleteRun();
    }
    // Boxes of the commands let events run: the window may have been closed meanwhile.
    if (alive)
        refresh();
}
