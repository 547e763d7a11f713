/*
 * Builds and runs a configuration dialog with three tabs: the export template file, the list of
 * race tracks, and named sets of defaults for new race logs. build creates the widgets and
 * connects their signals, and load then fills them from registry values under kTemplatesKey,
 * kTracksKey and kDefaultsKey. A named set of defaults is a subkey of kDefaultsKey chosen by the
 * page identifier text, and an empty name means kDefaultsKey itself. A pager frequency is stored,
 * both in the registry and in the caller's int, as soon as it is chosen. The template and the
 * defaults are stored only by OK or Save.
 */
#include "frmConfiguration.h"

#include "ExcelExport.h"
#include "RaceLogModel.h"
#include "frmKeyFilter.h"
#include "frmLog.h"
#include "frmSupport.h"
#include "platform/DataFolder.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Each helper gives its widget the same object name as its member, so the widget can be found by
// name.
QLabel* wrapped(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QLineEdit* field(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without auto-default, pressing Enter in a field does not click whichever button last had
    // focus.
    b->setAutoDefault(false);
    return b;
}
} // namespace

QString frmConfiguration::defaultTemplate()
{
    // The System Default choice stores this path, and load treats a stored value equal to it as
    // that choice.
    return programFile(kDefaultTemplateName);
}

QString frmConfiguration::refusedName(const QString& name)
{
    // Returns the message to show, or empty when the name is accepted. A backslash is refused
    // because a settings name becomes part of a registry key path (see settingKey), so "A\B" would
    // name a nested key.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please enter a name.");
    for (const QChar ch : name)
        if (ch == u'\\' || ch.category() == QChar::Other_Control)
            return QStringLiteral("A name cannot hold a backslash or a control character.");
    return QString();
}

frmConfiguration::frmConfiguration(int& pagerFrequency, QWidget* parent)
    : QDialog(parent), m_pagerFrequency(pagerFrequency)
{
    setObjectName(QStringLiteral("frmConfiguration"));
    setWindowTitle(QStringLiteral("Configuration"));
    // build must come first: load fills the widgets, and its index change runs the slots connected
    // in build.
    build();
    load();
}

void frmConfiguration::build()
{
    auto* outer = new QVBoxLayout(this);
    tabConfig = new QTabWidget(this);
    tabConfig->setObjectName(QStringLiteral("tabConfig"));
    outer->addWidget(tabConfig);

    // Templates.
    auto* templates = new QWidget(tabConfig);
    auto* tplLayout = new QVBoxLayout(templates);
    auto* frmExcelExport = new QGroupBox(QStringLiteral("Excel Export"), templates);
    frmExcelExport->setObjectName(QStringLiteral("frmExcelExport"));
    auto* excel = new QGridLayout(frmExcelExport);
    optTemplateDefault = new QRadioButton(QStringLiteral("System Default"), frmExcelExport);
    optTemplateDefault->setObjectName(QStringLiteral("optTemplateDefault"));
    optFolder = new QRadioButton(QStringLiteral("Folder:"), frmExcelExport);
    optFolder->setObjectName(QStringLiteral("optFolder"));
    txtTemplateFile = field(QStringLiteral("txtTemplateFile"), QString(), frmExcelExport);
    // Read-only: only load and browseTemplate put a path here.
    txtTemplateFile->setReadOnly(true);
    txtTemplateFile->setFocusPolicy(Qt::NoFocus);
    cmdFolder = button(QStringLiteral("cmdFolder"), QStringLiteral("..."), frmExcelExport);
    cmdFolder->setFixedWidth(32);
    excel->addWidget(optTemplateDefault, 0, 0, 1, 3);
    excel->addWidget(optFolder, 1, 0);
    excel->addWidget(txtTemplateFile, 1, 1);
    excel->addWidget(cmdFolder, 1, 2);
    tplLayout->addWidget(frmExcelExport);
    tplLayout->addWidget(wrapped(
        QStringLiteral("Label1"),
        QStringLiteral(
            "A template is used for exporting race log information into Microsoft's Excel. Any "
            "number "
            "of templates can be created and managed. With the use of templates, it is possible to "
            "build custom forms for printing and do additional mathematical calculations for "
            "improved "
            "predictions. Not to mention, a template can be used for printing your race log "
            "information."),
        templates));
    tplLayout->addStretch(1);
    tabConfig->addTab(templates, QStringLiteral(" Templates"));

    // Race tracks.
    auto* tracks = new QWidget(tabConfig);
    auto* trkLayout = new QVBoxLayout(tracks);
    trkLayout->addWidget(wrapped(
        QStringLiteral("Label2"),
        QStringLiteral(
            "Here is the place you add or remove the race tracks you visit. To add a track, you "
            "type in "
            "the name as you would like to see it. Abbreviations are acceptable as long you can "
            "remember what they stand for. After you have entered in a track name, click the add "
            "button to add it to the race log track name listing. This will give you the "
            "opportunity "
            "to select the track for the next race log creation instead of having to retype it. To "
            "remove a track, select the track name to remove and click remove. This will not "
            "remove "
            "the track name from previously created race logs."),
        tracks));
    auto* fraTracks = new QGroupBox(QStringLiteral("Tracks"), tracks);
    fraTracks->setObjectName(QStringLiteral("fraTracks"));
    auto* trk = new QHBoxLayout(fraTracks);
    cboRaceTrack = new QComboBox(fraTracks);
    cboRaceTrack->setObjectName(QStringLiteral("cboRaceTrack"));
    cboRaceTrack->setEditable(true);
    // NoInsert keeps a typed name out of the list until addTrack inserts it in order and stores
    // it.
    cboRaceTrack->setInsertPolicy(QComboBox::NoInsert);
    cmdAdd = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), fraTracks);
    cmdRemove = button(QStringLiteral("cmdRemove"), QStringLiteral("&Remove"), fraTracks);
    trk->addWidget(cboRaceTrack, 1);
    trk->addWidget(cmdAdd);
    trk->addWidget(cmdRemove);
    trkLayout->addWidget(fraTracks);
    trkLayout->addStretch(1);
    tabConfig->addTab(tracks, QStringLiteral("Race Tracks"));

    // Defaults.
    auto* defaults = new QWidget(tabConfig);
    auto* defLayout = new QVBoxLayout(defaults);
    defLayout->addWidget(wrapped(
        QStringLiteral("Label3"),
        QStringLiteral(
            "All data located here is used upon creation of a new race log. This is to quicken the "
            "time it takes to get up and running with Borvenn predictions and limit the need for "
            "repetitive data entry. Please be sure to verify all settings before relying on "
            "software "
            "predictions and pages."),
        defaults));
    auto* nameRow = new QHBoxLayout;
    auto* lblPageIdentifier = new QLabel(QStringLiteral("Page Identifier"), defaults);
    lblPageIdentifier->setObjectName(QStringLiteral("lblPageIdentifier"));
    cboPageIdentifier = new QComboBox(defaults);
    cboPageIdentifier->setObjectName(QStringLiteral("cboPageIdentifier"));
    cboPageIdentifier->setEditable(true);
    cboPageIdentifier->setInsertPolicy(QComboBox::NoInsert);
    cmdSaveSetting = button(QStringLiteral("cmdSaveSetting"), QStringLiteral("&Save"), defaults);
    cmdRemoveSetting =
        button(QStringLiteral("cmdRemoveSetting"), QStringLiteral("&Remove"), defaults);
    // Remove is enabled only after a name is picked from the list.
    cmdRemoveSetting->setEnabled(false);
    nameRow->addWidget(lblPageIdentifier);
    nameRow->addWidget(cboPageIdentifier, 1);
    nameRow->addWidget(cmdSaveSetting);
    nameRow->addWidget(cmdRemoveSetting);
    defLayout->addLayout(nameRow);
    auto* frames = new QHBoxLayout;
    auto* Frame1 = new QGroupBox(QStringLiteral("Setting Defaults"), defaults);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* setting = new QGridLayout(Frame1);
    txtCarNumber = field(QStringLiteral("txtCarNumber"), QString(), Frame1);
    txtCarNumber->setMaxLength(5);
    txtPF = field(QStringLiteral("txtPF"), QStringLiteral("0"), Frame1);
    txtTSR = field(QStringLiteral("txtTSR"), QStringLiteral("0"), Frame1);
    setting->addWidget(new QLabel(QStringLiteral("Car Number"), Frame1), 0, 0);
    setting->addWidget(txtCarNumber, 0, 1);
    setting->addWidget(new QLabel(QStringLiteral("Performance Factor"), Frame1), 1, 0);
    setting->addWidget(txtPF, 1, 1);
    setting->addWidget(new QLabel(QStringLiteral("Throttle Stop Ratio"), Frame1), 2, 0);
    setting->addWidget(txtTSR, 2, 1);
    auto* fraPredict = new QGroupBox(QStringLiteral("Predict Defaults"), defaults);
    fraPredict->setObjectName(QStringLiteral("fraPredict"));
    auto* predict = new QGridLayout(fraPredict);
    cboPagerFrequency = new QComboBox(fraPredict);
    cboPagerFrequency->setObjectName(QStringLiteral("cboPagerFrequency"));
    for (int minutes = 1; minutes <= 9; ++minutes)
        cboPagerFrequency->addItem(QString::number(minutes) + QStringLiteral("min"), minutes * 15);
    // Starting with no selection makes load's setCurrentIndex a real change, so the change signal
    // fires.
    cboPagerFrequency->setCurrentIndex(-1);
    txtTargetET = field(QStringLiteral("txtTargetET"), QStringLiteral("0.00"), fraPredict);
    predict->addWidget(new QLabel(QStringLiteral("Pager Frequency"), fraPredict), 0, 0);
    predict->addWidget(cboPagerFrequency, 0, 1);
    predict->addWidget(new QLabel(QStringLiteral("Target ET"), fraPredict), 1, 0);
    predict->addWidget(txtTargetET, 1, 1);
    frames->addWidget(Frame1);
    frames->addWidget(fraPredict);
    defLayout->addLayout(frames);
    defLayout->addStretch(1);
    tabConfig->addTab(defaults, QStringLiteral("Defaults"));

    auto* buttons = new QHBoxLayout;
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("&OK"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    resize(520, 360);

    KeyFilter::install(txtCarNumber, KeyFilter::alphaNumeric());
    KeyFilter::install(txtPF, KeyFilter::signedDecimal());
    KeyFilter::install(txtTSR, KeyFilter::decimal());
    KeyFilter::install(txtTargetET, KeyFilter::decimal());
    KeyFilter::install(cboPageIdentifier, KeyFilter::alphaNumericSpace());
    // These fields are checked and corrected when they lose focus, in eventFilter.
    for (QLineEdit* f : {txtPF, txtTSR, txtTargetET})
        f->installEventFilter(this);
    // The list forwards its focus to its line edit past any filter: both are watched.
    cboPageIdentifier->installEventFilter(this);
    cboPageIdentifier->lineEdit()->installEventFilter(this);

    // Any edit re-enables Save, which saveSetting disables once it has saved.
    for (QLineEdit* f : {txtCarNumber, txtPF, txtTSR, txtTargetET})
        connect(f, &QLineEdit::textChanged, this, [this] { cmdSaveSetting->setEnabled(true); });
    connect(cboPageIdentifier, &QComboBox::editTextChanged, this,
            [this] { cmdSaveSetting->setEnabled(true); });
    // activated fires only on a pick made by the user, not on the programmatic changes in load or
    // FillSettingNames.
    connect(cboPageIdentifier, &QComboBox::activated, this, [this] {
        LoadSetting();
        cmdRemoveSetting->setEnabled(true);
    });
    connect(cmdSaveSetting, &QPushButton::clicked, this, [this] { saveSetting(); });
    connect(cmdRemoveSetting, &QPushButton::clicked, this, [this] { removeSetting(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { addTrack(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { removeTrack(); });
    connect(cmdFolder, &QPushButton::clicked, this, [this] { browseTemplate(); });
    connect(cboPagerFrequency, &QComboBox::currentIndexChanged, this,
            [this](int i) { pagerFrequencyChosen(i); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        SaveConfiguration();
        accept();
    });
    // Cancel writes nothing more, but a pager frequency chosen while the dialog was open is
    // already stored.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmConfiguration::load()
{
    // The dialog is centred on its screen's full geometry.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    const QString stored = GetRegistryValue(kTemplatesKey, kMasterTemplateValue);
    // Any other stored path is shown with Folder checked, whether or not the file still exists.
    if (stored == kNoKeyValue || stored == defaultTemplate()) {
        optTemplateDefault->setChecked(true);
    } else {
        txtTemplateFile->setText(stored);
        optFolder->setChecked(true);
    }
    fillTracks();
    const QString frequency = GetRegistryValue(kDefaultsKey, QStringLiteral("PagerFrequency"));
    // A missing or non-numeric value, a value toInt32 cannot convert, or one outside 0..135 all
    // become 75. The value is not rounded to a multiple of 15.
    double ticks = IsNumeric(frequency) ? Val(frequency) : 75;
    const auto whole = toInt32(ticks);
    int value = whole ? *whole : 75;
    if (value > 135 || value < 0)
        value = 75;
    // The index is value/15 - 1, so 100 gives index 5, "6min". This change fires
    // pagerFrequencyChosen, which at once stores 90 in the registry and in the caller's int. A
    // value from 0 to 14 gives index -1, so nothing is selected and nothing is stored.
    cboPagerFrequency->setCurrentIndex(value / 15 - 1);
    FillSettingNames();
    // The empty name makes LoadSetting read the unnamed defaults at kDefaultsKey itself.
    cboPageIdentifier->setEditText(QString());
    LoadSetting();
    cmdSaveSetting->setEnabled(true);
}

QString frmConfiguration::settingKey() const
{
    const QString name = cboPageIdentifier->currentText();
    // The empty name is the base key; "X" becomes kDefaultsKey + "X\".
    return name.isEmpty() ? kDefaultsKey : kDefaultsKey + name + QStringLiteral("\\");
}

void frmConfiguration::FillSettingNames()
{
    QStringList names;
    GetRegistrySubKeys(kDefaultsKey, names);
    const QString typed = cboPageIdentifier->currentText();
    // clear() also empties the edit text of an editable combo, so the typed name is saved above
    // and restored below.
    cboPageIdentifier->clear();
    cboPageIdentifier->addItems(names);
    cboPageIdentifier->setEditText(typed);
}

bool frmConfiguration::IsNewSettingName() const
{
    const QString name = cboPageIdentifier->currentText();
    // The empty name never counts as new. Matching is exact and case-sensitive.
    if (name.isEmpty())
        return false;
    for (int i = 0; i < cboPageIdentifier->count(); ++i)
        if (cboPageIdentifier->itemText(i) == name)
            return false;
    return true;
}

void frmConfiguration::LoadSetting()
{
    const QString key = settingKey();
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {txtPF, "PF"}, {txtTSR, "TSR"}, {txtTargetET, "TargetET"}};
    for (const auto& [edit, value] : numbers) {
        const QString text = GetRegistryValue(key, QString::fromLatin1(value));
        // A missing or non-numeric value leaves the field as it was, so switching to a set without
        // PF still shows the previous set's PF.
        if (IsNumeric(text))
            edit->setText(text);
    }
    const QString car = GetRegistryValue(key, QStringLiteral("CarNumber"));
    // The car number is always replaced, and becomes empty when the set has none.
    txtCarNumber->setText(car == kNoKeyValue ? QString() : car);
}

void frmConfiguration::SaveConfiguration()
{
    // The template is stored before the name is checked, so a refused name still saves the
    // template choice. A Folder path that is not a file leaves the stored value unchanged.
    if (optTemplateDefault->isChecked())
        SetRegistryValue(kTemplatesKey, kMasterTemplateValue, defaultTemplate());
    else if (QFileInfo(txtTemplateFile->text()).isFile())
        SetRegistryValue(kTemplatesKey, kMasterTemplateValue, txtTemplateFile->text());
    const QString name = cboPageIdentifier->currentText();
    if (!name.isEmpty()) {
        const QString why = refusedName(name);
        // A refused name returns before any default is written.
        if (!why.isEmpty()) {
            MsgBox(why, vbExclamation, QStringLiteral("Configuration"));
            return;
        }
    }
    const QString key = settingKey();
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {txtPF, "PF"}, {txtTSR, "TSR"}, {txtTargetET, "TargetET"}};
    // Only numeric fields are written, and an empty car number is not written, so earlier stored
    // values for these stay.
    for (const auto& [edit, value] : numbers)
        if (IsNumeric(edit->text()))
            SetRegistryValue(key, QString::fromLatin1(value), edit->text());
    if (!txtCarNumber->text().isEmpty())
        SetRegistryValue(key, QStringLiteral("CarNumber"), txtCarNumber->text());
}

void frmConfiguration::saveSetting()
{
    cmdSaveSetting->setEnabled(false);
    const QString name = cboPageIdentifier->currentText().trimmed();
    // The name is trimmed so that the key written and the list entry both match the text shown.
    if (name != cboPageIdentifier->currentText())
        cboPageIdentifier->setEditText(name);
    if (!name.isEmpty() && !refusedName(name).isEmpty()) {
        MsgBox(refusedName(name), vbExclamation, QStringLiteral("Configuration"));
        return;
    }
    SaveConfiguration();
    // Checked after SaveConfiguration has written the key, so an existing name is not added to the
    // list twice.
    if (IsNewSettingName()) {
        cboPageIdentifier->addItem(name);
        cboPageIdentifier->setEditText(name);
    }
}

void frmConfiguration::removeSetting()
{
    cmdRemoveSetting->setEnabled(false);
    const QString name = cboPageIdentifier->currentText();
    // Only an accepted, non-empty name deletes a key, so the base key of unnamed defaults is never
    // removed here.
    if (!name.isEmpty() && refusedName(name).isEmpty())
        DeleteRegistryKey(kDefaultsKey, name);
    // The list is refilled from the stored subkeys, and the typed text is kept.
    FillSettingNames();
}

void frmConfiguration::addTrack()
{
    const QString name = cboRaceTrack->currentText().trimmed();
    if (name.isEmpty())
        return;
    const QString why = refusedName(name);
    if (!why.isEmpty()) {
        MsgBox(why, vbExclamation, QStringLiteral("Configuration"));
        return;
    }
    cmdAdd->setEnabled(false);
    // Matching is case-sensitive, so "dry" and "Dry" can both be added.
    if (cboRaceTrack->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // The list is kept in alphabetical order.
        int at = 0;
        // The new name goes before the first entry that sorts after it in locale order; adding
        // "Beta" to "Alpha", "Gamma" inserts it at 1.
        while (at < cboRaceTrack->count()
               && QString::localeAwareCompare(cboRaceTrack->itemText(at), name) < 0)
            ++at;
        cboRaceTrack->insertItem(at, name);
        SetRegistryValue(kTracksKey, name, QStringLiteral("0"));
    }
    cboRaceTrack->setEditText(name);
    cmdAdd->setEnabled(true);
}

void frmConfiguration::removeTrack()
{
    cmdRemove->setEnabled(false);
    const QString name = cboRaceTrack->currentText().trimmed();
    if (!name.isEmpty() && refusedName(name).isEmpty())
        DeleteRegistryValue(kTracksKey, name);
    // The list is rebuilt from the store, so it shows what was actually deleted.
    cboRaceTrack->clear();
    fillTracks();
    cmdRemove->setEnabled(true);
}

void frmConfiguration::fillTracks()
{
    // The dialog's list is kept in alphabetical order, whatever the store's order.
    FillTracksCombo(cboRaceTrack);
    cboRaceTrack->model()->sort(0);
    cboRaceTrack->setEditText(QString());
}

void frmConfiguration::browseTemplate()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Choose Excel Template");
    request.fileName = QStringLiteral("*.xls");
    request.filter = QStringLiteral("Microsoft Excel Files (*.xls) |*.xls|");
    request.folder = raceLogFolder();
    const QString chosen = chooseFile(this, request);
    QCoreApplication::processEvents();
    if (!chosen.isEmpty())
        txtTemplateFile->setText(chosen);
}

void frmConfiguration::pagerFrequencyChosen(int index)
{
    // An index of -1 (no selection) stores nothing.
    if (index < 0)
        return;
    const int ticks = cboPagerFrequency->itemData(index).toInt();
    m_pagerFrequency = ticks;
    SetRegistryValue(kDefaultsKey, QStringLiteral("PagerFrequency"), QString::number(ticks));
}

bool frmConfiguration::eventFilter(QObject* watched, QEvent* event)
{
    // Every path returns false, so the event still reaches the watched widget.
    if (event->type() != QEvent::FocusOut)
        return false;
    if (watched == cboPageIdentifier || watched == cboPageIdentifier->lineEdit()) {
        const QString trimmed = cboPageIdentifier->currentText().trimmed();
        if (trimmed != cboPageIdentifier->currentText())
            cboPageIdentifier->setEditText(trimmed);
    } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        // A field left non-numeric becomes "0" when it loses focus. TargetET is then rewritten in
        // the "#0.00##" number format.
        if (!IsNumeric(edit->text()))
            edit->setText(QStringLiteral("0"));
        if (edit == txtTargetET)
            edit->setText(formatNumber(Val(edit->text()), QStringLiteral("#0.00##")));
    }
    return false;
}
