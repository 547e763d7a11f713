/*
 * Builds the race log window's side panel as three tab pages and keeps its fields and the race log
 * model in step both ways. Typed text flows into the model through the connections made in
 * connectFields, while pushFields copies the model's texts back into the fields, only where they
 * differ. Leaving a watched line edit is caught by eventFilter, which hands it to fieldLeft to run
 * the model's validate and leave calls, then refresh the fields and the caption. m_reported,
 * shared by the edit connections and fieldLeft, limits a rejected value to one report and one pull
 * of the focus per edit. The window's part comes through the commitEdit, predict, refresh and
 * showCaption callbacks, each called only when set.
 */
#include "frmLogPanel.h"

#include "RaceLogModel.h"
#include "RaceLogs.h"
#include "frmKeyFilter.h"
#include "frmSupport.h"
#include "platform/MessageBox.h"
#include "shared/TextRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Width in pixels fixed on the panel by the constructor, so the panel keeps its size as the window
// is resized.
constexpr int kPanelWidth = 260;

// Sets a field's text only when it differs, so its caret and selection stay where they are.
void setFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}
} // namespace

// The panel is a child of window, which is also kept as m_window for the focus test in eventFilter
// and the palette lookup in setBackColor.
LogPanel::LogPanel(RaceLogModel& log, const RaceLogList& raceLogs, QWidget* window)
    : QTabWidget(window), m_log(log), m_raceLogs(raceLogs), m_window(window)
{
    setObjectName(QStringLiteral("tabLog"));
    setFixedWidth(kPanelWidth);
    // build creates every widget pointer that connectFields then connects to, so these two calls
    // must stay in this order.
    build();
    connectFields();
}

LogPanel::~LogPanel()
{
    // The fields go after the panel's own members: nothing they say while they go may reach it.
    cutChildrenTies(this);
}

// Pages are added in tab order: settings (0), notes (1), prediction (2). The frame names given
// here are the ones setBackColor looks up with findChild.
void LogPanel::build()
{
    // Small factories: each widget is named and parented to its page frame, so Qt deletes it along
    // with the panel.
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
    // Each scrolled page is a QScrollArea tab holding one frame; the frame is resized with the
    // area, and with horizontal scrolling off the fixed-width panel scrolls only vertically. The
    // frame and its layout are both returned, so callers parent widgets to the one and add them to
    // the other.
    auto scrolled = [this](const QString& frameName, const QString& scrollName,
                           const QString& caption) {
        auto* area = new QScrollArea(this);
        area->setObjectName(scrollName);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* frame = new QWidget(area);
        frame->setObjectName(frameName);
        area->setWidget(frame);
        addTab(area, caption);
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
    txtDate = line(QStringLiteral("txtDate"), fraSettings);
    imgDate = new QToolButton(fraSettings);
    imgDate->setObjectName(QStringLiteral("imgDate"));
    imgDate->setToolTip(QStringLiteral("Today's Date"));
    imgDate->setText(QStringLiteral("..."));
    // With no focus, clicking the button leaves the focus where it is, so the date field gets no
    // FocusOut and leaveDate does not run from the click.
    imgDate->setFocusPolicy(Qt::NoFocus);
    // The date field takes the row's stretch; the button keeps its own size.
    dateRow->addWidget(txtDate, 1);
    dateRow->addWidget(imgDate);
    settings->addLayout(dateRow);
    settings->addWidget(
        label(QStringLiteral("lblRaceTrack"), QStringLiteral("Race Track"), fraSettings));
    cboRaceTrack = new QComboBox(fraSettings);
    cboRaceTrack->setObjectName(QStringLiteral("cboRaceTrack"));
    // Editable, so a track that is not listed can be typed; NoInsert keeps typed text out of the
    // list's items.
    cboRaceTrack->setEditable(true);
    cboRaceTrack->setInsertPolicy(QComboBox::NoInsert);
    settings->addWidget(cboRaceTrack);
    settings->addWidget(
        label(QStringLiteral("lblPF"), QStringLiteral("Performance Factor"), fraSettings));
    txtPF = line(QStringLiteral("txtPF"), fraSettings);
    settings->addWidget(txtPF);
    settings->addWidget(
        label(QStringLiteral("lblTSR"), QStringLiteral("Throttle Stop Ratio"), fraSettings));
    txtTSR = line(QStringLiteral("txtTSR"), fraSettings);
    settings->addWidget(txtTSR);
    settings->addWidget(
        label(QStringLiteral("lblPageIdentifier"), QStringLiteral("Page Identifier"), fraSettings));
    txtPageIdentifier = line(QStringLiteral("txtPageIdentifier"), fraSettings);
    settings->addWidget(txtPageIdentifier);
    settings->addWidget(
        label(QStringLiteral("lblCarNumber"), QStringLiteral("Car Number"), fraSettings));
    txtCarNumber = line(QStringLiteral("txtCarNumber"), fraSettings);
    settings->addWidget(txtCarNumber);
    settings->addWidget(
        label(QStringLiteral("lblFileName"), QStringLiteral("File Name"), fraSettings));
    txtFileName = line(QStringLiteral("txtFileName"), fraSettings);
    // Read-only and not followed in connectFields: it only shows the model's file name, set by
    // pushFields.
    txtFileName->setReadOnly(true);
    settings->addWidget(txtFileName);
    settings->addStretch(1);

    // Page 1: notes.
    txtNotes = new QPlainTextEdit(this);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    addTab(txtNotes, QStringLiteral(" Notes"));

    // Page 2: the prediction inputs.
    auto [fraPredict, predictPage] =
        scrolled(QStringLiteral("fraPredict"), QStringLiteral("scrollPredict"),
                 QStringLiteral("Predict..."));
    predictPage->addWidget(
        label(QStringLiteral("lblRefernceRun"), QStringLiteral("Reference Run"), fraPredict));
    cboRefRun = new QComboBox(fraPredict);
    cboRefRun->setObjectName(QStringLiteral("cboRefRun"));
    predictPage->addWidget(cboRefRun);
    predictPage->addWidget(
        label(QStringLiteral("lblTargetET"), QStringLiteral("Target ET"), fraPredict));
    txtTargetET = line(QStringLiteral("txtTargetET"), fraPredict);
    predictPage->addWidget(txtTargetET);
    predictPage->addWidget(
        label(QStringLiteral("lblAA"), QStringLiteral("Adjusted Altitude [AA]"), fraPredict));
    txtAA = line(QStringLiteral("txtAA"), fraPredict);
    predictPage->addWidget(txtAA);
    predictPage->addWidget(
        label(QStringLiteral("lblVP"), QStringLiteral("Vapor Pressure [VP]"), fraPredict));
    txtVP = line(QStringLiteral("txtVP"), fraPredict);
    predictPage->addWidget(txtVP);
    auto* picButtons = new QWidget(fraPredict);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    auto* buttons = new QHBoxLayout(picButtons);
    buttons->setContentsMargins(0, 8, 0, 0);
    chkPagerPredictions = new QCheckBox(QStringLiteral("Pager Predictions"), picButtons);
    chkPagerPredictions->setObjectName(QStringLiteral("chkPagerPredictions"));
    cmdPredict = new QPushButton(QStringLiteral("Predict"), picButtons);
    cmdPredict->setObjectName(QStringLiteral("cmdPredict"));
    buttons->addWidget(chkPagerPredictions);
    buttons->addWidget(cmdPredict);
    predictPage->addWidget(picButtons);
    predictPage->addStretch(1);

    KeyFilter::install(txtCarNumber, KeyFilter::alphaNumeric());
    KeyFilter::install(txtDate, KeyFilter::date());
    KeyFilter::install(txtPageIdentifier, KeyFilter::letters());
    KeyFilter::install(txtPF, KeyFilter::signedDecimal());
    KeyFilter::install(txtTSR, KeyFilter::decimal());
    KeyFilter::install(txtTargetET, KeyFilter::decimal());
    KeyFilter::install(txtAA, KeyFilter::signedDecimal());
    KeyFilter::install(txtVP, KeyFilter::decimal());
    // Only these seven fields are watched for FocusOut, and they are exactly the ones fieldLeft
    // handles; car number and file name are left without any check.
    for (QLineEdit* field : {txtDate, txtPF, txtTSR, txtTargetET, txtAA, txtVP, txtPageIdentifier})
        field->installEventFilter(this);
}

void LogPanel::connectFields()
{
    // Binds a field to one QString member of the model through a pointer to member. textChanged
    // fires for text set by code as well as typed text, so every change reaches the model.
    auto follow = [this](QLineEdit* field, QString RaceLogModel::*member) {
        connect(field, &QLineEdit::textChanged, this,
                [this, member](const QString& text) { m_log.*member = text; });
        // A new edit may be said again when it is wrong too.
        connect(field, &QLineEdit::textEdited, this, [this, field] { m_reported.remove(field); });
    };
    follow(txtDate, &RaceLogModel::txtDate);
    follow(txtPF, &RaceLogModel::txtPF);
    follow(txtTSR, &RaceLogModel::txtTSR);
    follow(txtPageIdentifier, &RaceLogModel::txtPageIdentifier);
    follow(txtCarNumber, &RaceLogModel::txtCarNumber);
    follow(txtTargetET, &RaceLogModel::txtTargetET);
    follow(txtAA, &RaceLogModel::txtAA);
    follow(txtVP, &RaceLogModel::txtVP);
    // currentTextChanged fires both for typed text and for a chosen item, so the model follows
    // either.
    connect(cboRaceTrack, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_log.cboRaceTrack = text; });
    // The box knows only line feeds; the race log keeps its notes' line ends as CR LF.
    connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] {
        QString text = txtNotes->toPlainText();
        // Comparing with the CRs stripped skips a change the model already holds: model "a\r\nb"
        // and box "a\nb" are equal, so nothing is written. Only on a real difference is the box
        // text stored with CR LF line ends.
        if (QString(m_log.txtNotes).remove(u'\r') != text)
            m_log.txtNotes = text.replace(u'\n', QStringLiteral("\r\n"));
    });
    // activated fires only on the racer's choice, not on setCurrentIndex, so pushFields refilling
    // the list never calls into the model here.
    connect(cboRefRun, &QComboBox::activated, this, [this](int index) {
        m_log.setRefRunListIndex(index);
        if (refresh)
            refresh();
    });
    connect(chkPagerPredictions, &QCheckBox::clicked, this, [this] { pagerPredictionsClicked(); });
    // Any open cell edit is written back before the prediction runs, so the prediction sees it.
    connect(cmdPredict, &QPushButton::clicked, this, [this] {
        if (commitEdit)
            commitEdit();
        if (predict)
            predict();
    });
    connect(imgDate, &QToolButton::clicked, this, [this] {
        // The model sets its own date; pushFields then shows it, and the field's textChanged
        // writes the same text back into the model.
        m_log.setDateToday();
        pushFields();
    });
}

// Each setText here fires the follow connection, which writes the same value back into the model,
// so a push leaves the model as it was.
void LogPanel::pushFields()
{
    setFieldText(txtDate, m_log.txtDate);
    setFieldText(txtPF, m_log.txtPF);
    setFieldText(txtTSR, m_log.txtTSR);
    setFieldText(txtPageIdentifier, m_log.txtPageIdentifier);
    setFieldText(txtCarNumber, m_log.txtCarNumber);
    setFieldText(txtTargetET, m_log.txtTargetET);
    setFieldText(txtAA, m_log.txtAA);
    setFieldText(txtVP, m_log.txtVP);
    setFieldText(txtFileName, m_log.txtFileName);
    txtFileName->setToolTip(m_log.txtFileNameToolTip);
    if (cboRaceTrack->currentText() != m_log.cboRaceTrack)
        cboRaceTrack->setEditText(m_log.cboRaceTrack);
    if (txtNotes->toPlainText() != QString(m_log.txtNotes).remove(u'\r')) {
        const QString notes = m_log.txtNotes;
        txtNotes->setPlainText(notes);
        // setPlainText fires the notes handler, which may rewrite the model's notes; storing the
        // saved copy again keeps the race log's own text and line ends.
        m_log.txtNotes = notes;
    }
    // The current items are read only to compare them with the model's list; the box is rebuilt
    // only when they differ.
    QStringList items;
    for (int i = 0; i < cboRefRun->count(); ++i)
        items << cboRefRun->itemText(i);
    // The blocker keeps the box silent while it is cleared, refilled and reselected, and lasts to
    // the end of the method.
    const QSignalBlocker block(cboRefRun);
    if (items != m_log.cboRefRunItems) {
        cboRefRun->clear();
        cboRefRun->addItems(m_log.cboRefRunItems);
    }
    cboRefRun->setCurrentIndex(m_log.cboRefRunListIndex());
    // setChecked does not emit clicked, so pushing the value never runs pagerPredictionsClicked or
    // its warning.
    chkPagerPredictions->setChecked(m_log.pagerPredictions);
}

void LogPanel::fillTracks()
{
    FillTracksCombo(cboRaceTrack);
    // After the list is filled, both the shown text and the model's track are emptied, so no track
    // is chosen.
    cboRaceTrack->setEditText(QString());
    m_log.cboRaceTrack.clear();
}

QString LogPanel::raceTrack() const
{
    return cboRaceTrack->currentText();
}

QString LogPanel::refRunText() const
{
    return cboRefRun->currentText();
}

bool LogPanel::pagerPredictionsChecked() const
{
    return chkPagerPredictions->isChecked();
}

void LogPanel::setBackColor(const QColor& color)
{
    // The pages are set to the application's usual window colour with auto-fill, overriding the
    // colour they would take from the panel; only the area around them shows color.
    const QColor usual = QApplication::palette(m_window).color(QPalette::Window);
    for (QWidget* page : {findChild<QWidget*>(QStringLiteral("fraSettings")),
                          findChild<QWidget*>(QStringLiteral("fraPredict"))}) {
        QPalette own = page->palette();
        own.setColor(QPalette::Window, usual);
        page->setPalette(own);
        page->setAutoFillBackground(true);
    }
    QPalette back = palette();
    back.setColor(QPalette::Window, color);
    setPalette(back);
    setAutoFillBackground(true);
}

void LogPanel::focusCarNumber()
{
    txtCarNumber->setFocus();
}

void LogPanel::setTxtAA(const QString& text)
{
    // The model is written directly because setFieldText does nothing when the field already shows
    // text, and then the follow connection would not run.
    m_log.txtAA = text;
    setFieldText(txtAA, text);
}

void LogPanel::setTxtVP(const QString& text)
{
    m_log.txtVP = text;
    setFieldText(txtVP, text);
}

void LogPanel::setTxtPF(const QString& text)
{
    // Only the field is set; its textChanged connection carries the text into the model.
    txtPF->setText(text);
}

void LogPanel::setTxtTSR(const QString& text)
{
    txtTSR->setText(text);
}

void LogPanel::pagerPredictionsClicked()
{
    m_log.pagerPredictions = chkPagerPredictions->isChecked();
    // Counts every open window whose pager box reads 1, skipping empty slots; with three such
    // windows the count is 3 and the warning shows. The box's answer is not used.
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

// Validation runs only when the focus moved within the window; the leave calls run always. For PF,
// TSR and target ET a value counts as valid when numeric, or when already reported since its last
// edit, else the model's leave call decides. E.g. txtPF "1.2x" left once: not numeric, not
// reported, leavePF false, so it is reported and takes the focus back; left again unedited, it is
// reported, so the focus goes free.
void LogPanel::fieldLeft(QLineEdit* field, bool withinWindow)
{
    // Validation comes first, and only for a move within the window.
    if (withinWindow && field == txtPageIdentifier) {
        m_log.validatePageIdentifier();
    } else if (withinWindow && field == txtTargetET) {
        m_log.validateTargetET();
    }
    bool valid = true;
    const bool said = m_reported.contains(field);
    if (field == txtDate) {
        m_log.leaveDate();
    } else if (field == txtAA) {
        m_log.leaveAA();
    } else if (field == txtVP) {
        m_log.leaveVP();
    } else if (field == txtPF) {
        valid = IsNumeric(m_log.txtPF) || said || m_log.leavePF();
    } else if (field == txtTSR) {
        valid = IsNumeric(m_log.txtTSR) || said || m_log.leaveTSR();
    } else if (field == txtTargetET) {
        valid = IsNumeric(m_log.txtTargetET) || said || m_log.leaveTargetET();
    }
    // Shows whatever the validate and leave calls changed in the model.
    pushFields();
    if (showCaption)
        showCaption();
    if (!valid) {
        // Said once per edit, and the focus comes back once: two wrong fields never trade it.
        m_reported.insert(field);
        // The focus is pulled back only while the panel is shown.
        if (isVisible())
            field->setFocus();
    }
}

// A popup opening (a menu or a combo list) does not count as leaving. withinWindow is true only
// when the focus went to another widget inside this window; focus gone to another window or to
// nothing gives false. The event is always passed on to the base filter afterwards.
bool LogPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            return false;
        QWidget* now = QApplication::focusWidget();
        const bool withinWindow = now && now != field && m_window->isAncestorOf(now);
        fieldLeft(field, withinWindow);
    }
    return QTabWidget::eventFilter(watched, event);
}
