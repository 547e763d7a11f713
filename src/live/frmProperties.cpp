/*
 * Builds the Port Settings dialog, fills it from the link settings, and turns the user's picks
 * into enabled buttons. On Apply or OK the picks become link settings through takePortChoices and
 * applyPortChoices. The serial lists come from the SerialSettings lists, so each box index is the
 * stored setting index. m_filling keeps chooseHostOrPort from dropping the relay client while fill
 * sets the boxes. The host and port boxes are editable, and typed text takes effect only when
 * apply reads it.
 */
#include "live/frmProperties.h"

#include "live/Globals.h"
#include "live/PluvexLink.h"
#include "live/Properties.h"
#include "live/Serial.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A box the user may also type into: it tells a pick in its open list from a typed text that
// Enter or the completer turned into an activation.
class TypedOrListBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // True from the moment the popup opens until one event-loop turn after it closes.
    bool pickedFromList() const { return m_listOpen; }
    void showPopup() override
    {
        m_listOpen = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // The pick that closed the list is announced right after this.
        QTimer::singleShot(0, this, [this] { m_listOpen = false; });
    }

private:
    bool m_listOpen = false;
};

// The parent owns the box.
QComboBox* list(const QString& name, const QStringList& entries, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(entries);
    return box;
}

void addRow(QGridLayout* grid, int row, const QString& labelName, const QString& caption,
            QComboBox* box)
{
    auto* label = new QLabel(caption);
    label->setObjectName(labelName);
    // The buddy makes the label's & shortcut move focus to the box.
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
}
} // namespace

frmProperties::frmProperties(PluvexLink& link, QWidget* parent) : QDialog(parent), m_link(link)
{
    setObjectName("frmProperties");
    setWindowTitle("Port Settings");

    // "None" sits at position 0, so Com n ends up at index n.
    QStringList ports{"None"};
    const QStringList listed = systemSerialDevices();
    for (int n = 1; n <= kLastComPort; ++n)
        ports << comPortEntry(n, comDevice(n, listed));
    ports << "TCP/IP";

    cboComPort = list("cboComPort", ports, this);
    cboBitsPerSecond = list("cboBitsPerSecond", baudRateTexts(), this);
    cboDataBits = list("cboDataBits", dataBitsTexts(), this);
    cboParity = list("cboParity", parityTexts(), this);
    cboStopBits = list("cboStopBits", stopBitsTexts(), this);
    cboFlowControl = list("cboFlowControl", flowControlTexts(), this);
    cboHost = new TypedOrListBox(this);
    cboPort = new TypedOrListBox(this);
    cboHost->setObjectName("cboHost");
    cboPort->setObjectName("cboPort");
    cboHost->addItems({"None", "localhost"});
    cboPort->addItems({"None", "5555"});
    // NoInsert keeps typed text out of the list; it stays only as the edit text.
    for (QComboBox* box : {cboHost, cboPort}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }

    auto* fraComPort = new QGroupBox("Com Port or TCP/IP", this);
    fraComPort->setObjectName("fraComPort");
    auto* serialGrid = new QGridLayout(fraComPort);
    addRow(serialGrid, 0, "lblPort", "Com Port:", cboComPort);
    addRow(serialGrid, 1, "lblBitsPerSecond", "&Bits per second:", cboBitsPerSecond);
    addRow(serialGrid, 2, "lblDataBits", "&Data Bits:", cboDataBits);
    addRow(serialGrid, 3, "lblParity", "&Parity:", cboParity);
    addRow(serialGrid, 4, "lblStopBits", "&Stop Bits:", cboStopBits);
    addRow(serialGrid, 5, "lblFlowControl", "&Flow Control:", cboFlowControl);

    auto* fraEthernet = new QGroupBox("Network Interface", this);
    fraEthernet->setObjectName("fraEthernet");
    auto* netGrid = new QGridLayout(fraEthernet);
    addRow(netGrid, 0, "lblHost", "Host:", cboHost);
    addRow(netGrid, 1, "lblServerPort", "Port:", cboPort);

    cmdOK = new QPushButton("&OK", this);
    cmdCancel = new QPushButton("Cancel", this);
    cmdApply = new QPushButton("&Apply", this);
    cmdRestoreDefaults = new QPushButton("&Restore Defaults", this);
    cmdOK->setObjectName("cmdOK");
    cmdCancel->setObjectName("cmdCancel");
    cmdApply->setObjectName("cmdApply");
    cmdRestoreDefaults->setObjectName("cmdRestoreDefaults");
    cmdOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRestoreDefaults);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraComPort);
    layout->addWidget(fraEthernet);
    layout->addLayout(buttons);

    // Only a click in a list is a choice; setting a list from the program calls the handler itself.
    connect(cboComPort, &QComboBox::activated, this, &frmProperties::chooseComPort);
    for (QComboBox* box : {cboBitsPerSecond, cboDataBits, cboParity, cboStopBits, cboFlowControl})
        connect(box, &QComboBox::activated, this, &frmProperties::chooseSerialSetting);
    // Typing is no choice, Enter and the completer included: it takes effect with Apply or OK.
    for (QComboBox* box : {cboHost, cboPort})
        connect(box, &QComboBox::activated, this, [this, box] {
            // The cast holds because only cboHost and cboPort are in this loop, and both are
            // TypedOrListBox.
            if (static_cast<TypedOrListBox*>(box)->pickedFromList())
                chooseHostOrPort();
        });
    connect(cmdOK, &QPushButton::clicked, this, &frmProperties::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply, &QPushButton::clicked, this, &frmProperties::apply);
    connect(cmdRestoreDefaults, &QPushButton::clicked, this, &frmProperties::restoreDefaults);

    // fill runs after the connections but calls the handlers itself, since setCurrentIndex does
    // not emit activated.
    fill();

    adjustSize();
    // Centers the dialog on the available area of its screen.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmProperties::fill()
{
    // Filling the lists counts as choosing, but must not drop a connected relay client.
    m_filling = true;
    const auto set = [](QComboBox* box, int index) {
        // An out-of-range stored index, e.g. 9 for bits per second with 8 entries, leaves the box
        // on its current entry, which is index 0 for a freshly filled list.
        if (index >= 0 && index < box->count())
            box->setCurrentIndex(index);
    };
    set(cboComPort, m_link.state().link.iCommPort);
    // Runs with m_filling set, so a stored TCP/IP choice with no host fills in localhost without
    // dropping the relay client.
    chooseComPort(cboComPort->currentIndex());
    set(cboBitsPerSecond, m_link.state().link.iBaudRate);
    set(cboDataBits, m_link.state().link.iDataBits);
    set(cboParity, m_link.state().link.iParity);
    set(cboStopBits, m_link.state().link.iStopBits);
    set(cboFlowControl, m_link.state().link.iFlowControl);
    chooseSerialSetting();
    // setEditText shows the stored text even when it is not a list entry, such as an address typed
    // earlier.
    cboHost->setEditText(m_link.state().link.sServerHost);
    cboPort->setEditText(m_link.state().link.sServerPort);
    m_filling = false;
}

void frmProperties::chooseComPort(int index)
{
    cmdApply->setEnabled(true);
    // Any pick other than TCP/IP only enables Apply.
    if (index != kTcpIpPort)
        return;
    // TCP/IP chosen with no relay named yet: offer the one on this machine.
    if (cboHost->currentText().isEmpty() || cboHost->currentText() == "None") {
        // findText finds the fixed entries added in the constructor.
        cboHost->setCurrentIndex(cboHost->findText("localhost"));
        chooseHostOrPort();
    }
    // The port box is checked only for empty text, so "None" stays as it is.
    if (cboPort->currentText().isEmpty()) {
        cboPort->setCurrentIndex(cboPort->findText("5555"));
        chooseHostOrPort();
    }
}

void frmProperties::chooseSerialSetting()
{
    cmdApply->setEnabled(true);
    cmdRestoreDefaults->setEnabled(true);
}

void frmProperties::chooseHostOrPort()
{
    // A new host or port pick drops the current relay client at once; reconnecting waits for
    // Apply.
    if (!m_filling)
        m_link.disconnectRelay();
    cmdApply->setEnabled(true);
    cmdRestoreDefaults->setEnabled(true);
}

// The Com port box is left as it is.
void frmProperties::restoreDefaults()
{
    const StationLine line = stationLine();
    cboBitsPerSecond->setCurrentIndex(line.baudRate);
    cboParity->setCurrentIndex(line.parity);
    cboDataBits->setCurrentIndex(line.dataBits);
    cboStopBits->setCurrentIndex(line.stopBits);
    cboFlowControl->setCurrentIndex(line.flowControl);
    // Index 0 is "None" in both boxes, so the next Apply disconnects the relay.
    cboHost->setCurrentIndex(0);
    cboPort->setCurrentIndex(0);
    chooseSerialSetting();
    chooseHostOrPort();
    // Disabled after the two handlers above have enabled it, and enabled again by the next choice.
    cmdRestoreDefaults->setEnabled(false);
}

void frmProperties::apply()
{
    PortChoices choices;
    choices.comPort = cboComPort->currentIndex();
    choices.baudRate = cboBitsPerSecond->currentIndex();
    choices.parity = cboParity->currentIndex();
    choices.dataBits = cboDataBits->currentIndex();
    choices.stopBits = cboStopBits->currentIndex();
    choices.flowControl = cboFlowControl->currentIndex();
    // takePortChoices keeps the setting when a box is empty, but applyPortChoices then stores the
    // trimmed box texts anyway, so the final setting is the box text.
    choices.host = cboHost->currentText();
    choices.port = cboPort->currentText();
    takePortChoices(m_link.state(), choices);
    // The result is ignored here because applyPortChoices has already shown any failure in a
    // message box.
    applyPortChoices(m_link, cboHost->currentText(), cboPort->currentText());
    // Apply is disabled even after a failure, until the next choice enables it again.
    cmdApply->setEnabled(false);
}

void frmProperties::ok()
{
    apply();
    // The dialog closes even when apply failed.
    accept();
}
