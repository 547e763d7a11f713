// Link settings in the settings store and the Port Settings dialog.
#include "app/frmMain.h"
#include "live/Globals.h"
#include "live/PluvexLink.h"
#include "live/Properties.h"
#include "live/Serial.h"
#include "live/frmProperties.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestEnv.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace linktest;

// As a pick in the open list does it.
void choose(QComboBox* box, int index)
{
    // Going through the open list's view and pressing Return makes the box report a user choice,
    // such as QComboBox::activated, which a plain setCurrentIndex does not emit. Handlers that
    // react only to a pick therefore run.
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(index, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

// The state starts all zero with an empty host and server port, so every value checked below must
// come from the station's line that LoadSerialSettings writes into the cleared store and then
// reads back.
TEST(LinkSettings, AFirstStartWritesTheStationsLine)
{
    CirrodynState state;
    clearStoredLink();
    setLink(state, 0, 0, 0, 0, 0, 0, "", "");
    LoadSerialSettings(state);
    // 9600 bit/s, no parity, 8 data bits, 1 stop bit, no flow control; no port chosen yet.
    EXPECT_EQ(storedLink(), QStringList({"0", "5", "0", "4", "0", "0", "None", "5555"}));
    // CommSettings turns the four indexes into text. Baud index 5 gives 9600, parity 0 gives N,
    // data-bits index 4 gives 8 and stop-bits index 0 gives 1.
    EXPECT_EQ(CommSettings(state.link.iBaudRate, state.link.iParity, state.link.iDataBits,
                           state.link.iStopBits),
              "9600,N,8,1");
    EXPECT_EQ(state.link.iCommPort, 0);
    EXPECT_EQ(state.link.iFlowControl, 0);
    EXPECT_EQ(state.link.sServerHost, "None");
    EXPECT_EQ(state.link.sServerPort, "5555");
}

// Each case stores only its non-empty values. The main window then loads and closes, and at close
// the store must hold every stored value unchanged and the station's line in the gaps. The third
// case keeps "None" as the server port even though the line has "5555".
TEST(LinkSettings, TheMainWindowStoresTheStationsLineForMissingValuesAndKeepsStoredOnes)
{
    const struct {
        const char* what;
        // The eight values follow the store's order: port, baud, parity, data bits, stop bits,
        // flow control, host, server port.
        QStringList stored; // "" for a missing value
        QStringList atClose;
    } cases[] = {
        {"an empty store",
         {"", "", "", "", "", "", "", ""},
         {"0", "5", "0", "4", "0", "0", "None", "5555"}},
        {"110 bit/s chosen, the rest missing",
         {"", "0", "", "", "", "", "", ""},
         {"0", "0", "0", "4", "0", "0", "None", "5555"}},
        {"every first entry chosen",
         {"0", "0", "0", "0", "0", "0", "None", "None"},
         {"0", "0", "0", "0", "0", "0", "None", "None"}},
        {"4 data bits and flow control chosen",
         {"", "", "", "0", "", "3", "", ""},
         {"0", "5", "0", "0", "0", "3", "None", "5555"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MsgBoxRecorder boxes(vbOK); // the start asks for a port
        clearStoredLink();
        // Value names are "0" to "7". An empty case entry is skipped, so that value is absent from
        // the store rather than stored blank.
        for (int name = 0; name <= 7; ++name)
            if (!c.stored[name].isEmpty())
                SetRegistryValue(kSerialPortKey, QString::number(name), c.stored[name]);
        CirrodynState state;
        frmMain window(state);
        ASSERT_TRUE(window.load());
        EXPECT_TRUE(window.close());
        // Joining with commas puts all eight values into one compared string, so a failure prints
        // the whole line at once.
        EXPECT_EQ(storedLink().join(',').toStdString(), c.atClose.join(',').toStdString());
    }
}

// The state starts with port 3 and baud 2, so any value that stays the same shows that its stored
// text was rejected.
TEST(LinkSettings, StoredValuesAreReadAndBadOnesKeepTheSetting)
{
    CirrodynState state;
    clearStoredLink();
    setLink(state, 3, 2, 0, 0, 0, 0, "", "");
    SetRegistryValue(kSerialPortKey, "0", "ab"); // letters: state.link.iCommPort stays
    // Surrounding spaces are trimmed before the number is read, so the baud index becomes 7.
    SetRegistryValue(kSerialPortKey, "1", " 7 ");
    SetRegistryValue(kSerialPortKey, "2", "1.5"); // not a whole number
    SetRegistryValue(kSerialPortKey, "3", "4");
    SetRegistryValue(kSerialPortKey, "6", "  nubilo.local  ");
    SetRegistryValue(kSerialPortKey, "7", "6000");
    LoadSerialSettings(state);
    // "ab" is not a number, so the port keeps the 3 from the state.
    EXPECT_EQ(state.link.iCommPort, 3);
    EXPECT_EQ(state.link.iBaudRate, 7);
    // "1.5" is rejected, so parity keeps the 0 from the state instead of being truncated to 1.
    EXPECT_EQ(state.link.iParity, 0);
    EXPECT_EQ(state.link.iDataBits, 4);
    EXPECT_EQ(state.link.sServerHost, "nubilo.local");
    EXPECT_EQ(state.link.sServerPort, "6000");
    // A missing value is written as the station's line has it: 1 stop bit.
    EXPECT_EQ(GetRegistryValue(kSerialPortKey, "4"), "0");
    // A rejected value stays in the store as it was; only the missing stop-bits value was written.
    EXPECT_EQ(GetRegistryValue(kSerialPortKey, "0"), "ab");

    // SaveSerialSettings writes all eight fields back in store order, with the port first and the
    // host and server port last.
    setLink(state, 25, 5, 2, 4, 1, 3, "host", "1234");
    SaveSerialSettings(state);
    EXPECT_EQ(storedLink(), QStringList({"25", "5", "2", "4", "1", "3", "host", "1234"}));
}

// Each test gets a pseudo-terminal for Com1, a local TCP server that stands in as the relay, and a
// box recorder that answers OK. The state is set to Com1 with the station's line and points at
// that server.
class PortSettingsTest : public ::testing::Test {
protected:
    CirrodynState state;
    void SetUp() override
    {
        // Com1 in the port list shows this device, so without it no serial port could open.
        ASSERT_TRUE(pty.isOpen());
        // Port 0 lets the system pick a free port, and serverPort reads back which one was picked.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = QString::number(server.serverPort());
        // The recorder is made here and dropped in TearDown, so each test's box calls start empty.
        boxes = std::make_unique<MsgBoxRecorder>(vbOK);
        setLink(state, 1, 5, 0, 4, 0, 0, "127.0.0.1", port);
    }
    void TearDown() override { boxes.reset(); }
    // The relay client connected to this test's server.
    void connectClient(PluvexLink& link)
    {
        // The wait needs both sides: the client reporting itself connected and the server holding
        // the pending connection.
        ASSERT_TRUE(link.connectRelay("127.0.0.1", port));
        ASSERT_TRUE(
            waitFor([&] { return link.relayConnected() && server.hasPendingConnections(); }));
        // The accepted socket is kept so the server side stays open; later checks read its state
        // to see whether the client dropped.
        peers.emplace_back(server.nextPendingConnection());
    }

    PseudoTerminal pty;
    QTcpServer server;
    QString port;
    // Server-side sockets, one per accepted connection; back() is the most recent.
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    std::unique_ptr<MsgBoxRecorder> boxes;
};

// The client connects first and the state changes afterwards, so the dialog shows whatever the
// state holds when it is built. The connection must survive opening the dialog.
TEST_F(PortSettingsTest, OpensWithTheSettingsAndKeepsAConnectedClient)
{
    PluvexLink link(state);
    connectClient(link);
    setLink(state, kTcpIpPort, 7, 2, 3, 1, 2, "127.0.0.1", port);
    frmProperties dialog(link);
    EXPECT_EQ(dialog.windowTitle(), "Port Settings");
    EXPECT_EQ(dialog.cboComPort->currentIndex(), kTcpIpPort);
    // Baud index 7 shows as 19200, parity 2 as Even, data-bits 3 as 7, stop-bits 1 as 2 and flow
    // control 2 as RTS.
    EXPECT_EQ(dialog.cboBitsPerSecond->currentText(), "19200");
    EXPECT_EQ(dialog.cboParity->currentText(), "Even");
    EXPECT_EQ(dialog.cboDataBits->currentText(), "7");
    EXPECT_EQ(dialog.cboStopBits->currentText(), "2");
    EXPECT_EQ(dialog.cboFlowControl->currentText(), "RTS");
    EXPECT_EQ(dialog.cboHost->currentText(), "127.0.0.1");
    EXPECT_EQ(dialog.cboPort->currentText(), port);
    EXPECT_TRUE(dialog.cmdApply->isEnabled());
    EXPECT_TRUE(dialog.cmdRestoreDefaults->isEnabled());
    EXPECT_TRUE(link.relayConnected());
}

TEST_F(PortSettingsTest, ComEntriesShowTheirDevices)
{
    PluvexLink link(state);
    frmProperties dialog(link);
    // 26 entries: None, then Com1 to Com24, then TCP/IP.
    ASSERT_EQ(dialog.cboComPort->count(), 26);
    EXPECT_EQ(dialog.cboComPort->itemText(0), "None");
    // A Com entry that has a device shows it in parentheses; comPortEntry with an empty device
    // gives the bare name.
    EXPECT_EQ(dialog.cboComPort->itemText(1), "Com1 (" + pty.device() + ")");
    EXPECT_TRUE(dialog.cboComPort->itemText(24).startsWith("Com24"));
    EXPECT_EQ(dialog.cboComPort->itemText(25), "TCP/IP");
    EXPECT_EQ(comPortEntry(3, ""), "Com3");
}

// Choosing TCP/IP fills "localhost" and "5555" only into boxes that are empty or hold "None". A
// host already typed is kept, while the empty port is still filled.
TEST_F(PortSettingsTest, ChoosingTcpIpFillsOnlyEmptyBoxes)
{
    PluvexLink link(state);
    for (const char* host : {"", "None"}) {
        SCOPED_TRACE(host);
        setLink(state, 0, 0, 0, 0, 0, 0, host, "");
        frmProperties dialog(link);
        choose(dialog.cboComPort, kTcpIpPort);
        EXPECT_EQ(dialog.cboHost->currentText(), "localhost");
        EXPECT_EQ(dialog.cboPort->currentText(), "5555");
    }
    {
        // This dialog reads the state left by the loop's last pass, whose server port is empty.
        frmProperties dialog(link);
        dialog.cboHost->setEditText("nubilo.local");
        choose(dialog.cboComPort, kTcpIpPort);
        EXPECT_EQ(dialog.cboHost->currentText(), "nubilo.local");
        EXPECT_EQ(dialog.cboPort->currentText(), "5555");
    }
}

// Restore Defaults also drops the relay client and sets host and server port to "None", but leaves
// the chosen Com1. It then stays disabled until some setting differs from the defaults again.
TEST_F(PortSettingsTest, RestoreDefaultsDisconnectsAndKeepsThePortChoice)
{
    PluvexLink link(state);
    setLink(state, 1, 0, 3, 0, 1, 3, "127.0.0.1", port);
    frmProperties dialog(link);
    // Here the client connects after the dialog is built, so the dialog holds no view of the
    // connection.
    connectClient(link);
    dialog.cmdRestoreDefaults->click();
    EXPECT_FALSE(link.relayConnected());
    EXPECT_EQ(dialog.cboComPort->currentIndex(), 1);
    EXPECT_EQ(dialog.cboBitsPerSecond->currentText(), "9600");
    EXPECT_EQ(dialog.cboParity->currentText(), "None");
    EXPECT_EQ(dialog.cboDataBits->currentText(), "8");
    EXPECT_EQ(dialog.cboStopBits->currentText(), "1");
    EXPECT_EQ(dialog.cboFlowControl->currentText(), "None");
    EXPECT_EQ(dialog.cboHost->currentText(), "None");
    EXPECT_EQ(dialog.cboPort->currentText(), "None");
    EXPECT_FALSE(dialog.cmdRestoreDefaults->isEnabled());
    choose(dialog.cboParity, 1);
    EXPECT_TRUE(dialog.cmdRestoreDefaults->isEnabled());
}

TEST_F(PortSettingsTest, OnAFirstStartTheDialogShowsTheStationsLineAndItsPortOpens)
{
    clearStoredLink();
    CirrodynState first;
    auto window = std::make_unique<frmMain>(first);
    ASSERT_TRUE(window->load());
    ASSERT_FALSE(window->link().portOpen());
    // Only boxes shown after this point count; the start itself already asked for a port.
    const size_t atStart = boxes->calls().size(); // the box that asks for a port
    {
        frmProperties dialog(window->link());
        EXPECT_EQ(dialog.cboComPort->currentText(), "None");
        EXPECT_EQ(dialog.cboBitsPerSecond->currentText(), "9600");
        EXPECT_EQ(dialog.cboDataBits->currentText(), "8");
        EXPECT_EQ(dialog.cboParity->currentText(), "None");
        EXPECT_EQ(dialog.cboStopBits->currentText(), "1");
        EXPECT_EQ(dialog.cboFlowControl->currentText(), "None");
        // No Nubilo named yet, so the first OK tries none.
        EXPECT_EQ(dialog.cboHost->currentText(), "None");
        // Entry 1 is Com1, backed by the fixture's pseudo-terminal.
        choose(dialog.cboComPort, 1); // the pseudo-terminal's station
        dialog.cmdOK->click();
    }
    EXPECT_EQ(first.link.sServerHost, "None");
    EXPECT_TRUE(window->link().portOpen());
    // No box may appear while the port opens; on failure the latest prompt is printed.
    EXPECT_EQ(boxes->calls().size(), atStart) << boxes->calls().back().prompt.toStdString();
    EXPECT_TRUE(window->close());
    // At close the store gets the station's line with port 1, the only value changed.
    EXPECT_EQ(storedLink(), QStringList({"1", "5", "0", "4", "0", "0", "None", "5555"}));
}

// Choosing "None" from the host list drops the client right away. Apply then drops a reconnected
// client again and stores "None".
TEST_F(PortSettingsTest, ApplyConnectsOrDisconnectsTheRelayClient)
{
    PluvexLink link(state);
    connectClient(link);
    frmProperties dialog(link);

    // Host "None": disconnected, nothing connects.
    choose(dialog.cboHost, 0);
    EXPECT_FALSE(link.relayConnected());
    connectClient(link);
    dialog.cmdApply->click();
    EXPECT_FALSE(link.relayConnected());
    EXPECT_EQ(state.link.sServerHost, "None");
    EXPECT_FALSE(dialog.cmdApply->isEnabled());
    // The predicate never holds, so this only lets 100 ms pass, giving any reconnect attempt time
    // to reach the server.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(server.hasPendingConnections());

    // A host and port: a connected client is dropped and connects again.
    choose(dialog.cboHost, 1);
    connectClient(link);
    dialog.cboHost->setEditText("127.0.0.1");
    dialog.cboPort->setEditText(port);
    dialog.cmdApply->click();
    // Apply must both bring a new connection to the server and drop the earlier one, whose
    // server-side socket leaves the connected state.
    EXPECT_TRUE(waitFor([&] { return link.relayConnected() && server.hasPendingConnections(); }));
    EXPECT_TRUE(waitFor([&] { return peers.back()->state() != QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(state.link.sServerHost, "127.0.0.1");
    EXPECT_EQ(state.link.sServerPort, port);
    EXPECT_TRUE(boxes->calls().empty());
}

// Typed host or port text neither disconnects the client nor enables Apply; only Apply would act
// on it.
TEST_F(PortSettingsTest, TypingIntoTheHostBoxChangesNothingUntilApply)
{
    PluvexLink link(state);
    frmProperties dialog(link);
    dialog.cmdApply->click();
    ASSERT_TRUE(waitFor([&] { return link.relayConnected(); }));
    EXPECT_FALSE(dialog.cmdApply->isEnabled());
    dialog.cboHost->setEditText("elsewhere");
    dialog.cboPort->setEditText("7000");
    EXPECT_TRUE(link.relayConnected());
    EXPECT_FALSE(dialog.cmdApply->isEnabled());
}

// Each case starts from defaults plus the fixture's server, applied and connected, with Restore
// Defaults disabled. Typing, completing or pressing Enter in a host or port box must leave both of
// those unchanged.
TEST_F(PortSettingsTest, EnterOrTheCompleterInTheHostOrPortBoxIsNoChoice)
{
    const struct {
        const char* what;
        bool host; // typed into the host box, else into the port box
        QString typed;
        bool enter;
    } cases[] = {
        {"host typed and Enter", true, "localhost", true},
        {"host completed from a list entry", true, "loc", false},
        {"host completed and Enter", true, "loc", true},
        {"port typed and Enter", false, "5555", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PluvexLink link(state);
        frmProperties dialog(link);
        // Restore Defaults first, so the only differences from the station's line are the host and
        // port typed next.
        dialog.cmdRestoreDefaults->click();
        dialog.cboHost->setEditText("127.0.0.1");
        dialog.cboPort->setEditText(port);
        dialog.cmdApply->click();
        ASSERT_TRUE(
            waitFor([&] { return link.relayConnected() && server.hasPendingConnections(); }));
        peers.emplace_back(server.nextPendingConnection());
        ASSERT_FALSE(dialog.cmdRestoreDefaults->isEnabled());

        QComboBox* box = c.host ? dialog.cboHost : dialog.cboPort;
        box->setFocus();
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), c.typed);
        // The completer fills in the rest of a list entry; a popup of its own, when it has one,
        // takes the Enter.
        const QCompleter* completer = box->completer();
        // Only popup completion has a list of its own to accept; inline completion is already in
        // the line edit.
        if (completer && completer->completionMode() == QCompleter::PopupCompletion
            && completer->popup() && completer->popup()->isVisible())
            QTest::keyClick(completer->popup(), Qt::Key_Return);
        if (c.enter)
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(link.relayConnected());
        EXPECT_FALSE(dialog.cmdRestoreDefaults->isEnabled());
    }
}

// Choosing another host drops the client at once. Cancel does not bring it back and keeps neither
// the port nor the host choice in the state.
TEST_F(PortSettingsTest, CancelAfterChoosingAnotherHostLeavesTheClientDisconnected)
{
    PluvexLink link(state);
    connectClient(link);
    frmProperties dialog(link);
    choose(dialog.cboHost, 1); // "localhost"
    choose(dialog.cboComPort, 3);
    dialog.cmdCancel->click();
    EXPECT_FALSE(link.relayConnected());
    EXPECT_EQ(state.link.iCommPort, 1);
    EXPECT_EQ(state.link.sServerHost, "127.0.0.1");
}

// ApplySerialSettings opens Com1 before the dialog exists. Choosing TCP/IP and pressing OK then
// closes it without any box.
TEST_F(PortSettingsTest, OkWithTcpIpClosesTheSerialPort)
{
    setLink(state, 1, 5, 0, 4, 0, 0, "None", "None");
    PluvexLink link(state);
    ASSERT_TRUE(link.ApplySerialSettings());
    ASSERT_TRUE(link.portOpen());
    frmProperties dialog(link);
    choose(dialog.cboComPort, kTcpIpPort);
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(link.portOpen());
    EXPECT_EQ(state.link.iCommPort, kTcpIpPort);
    EXPECT_TRUE(boxes->calls().empty());
}

// With data-bits index 0 (4 bits) Com1 cannot open. The handler records each box's prompt, title
// and icon, and whether the relay client was still connected when the box came up.
TEST_F(PortSettingsTest, SettingsTheLineCannotTakeAreReported)
{
    setLink(state, 1, 5, 0, 0, 0, 0, "127.0.0.1", port); // 4 data bits, and a relay server
    PluvexLink link(state);
    connectClient(link);
    QString status;
    // The sink keeps only the latest status text.
    link.setStatusSink([&](const QString& text) { status = text; });
    frmProperties dialog(link);
    // The box comes before the relay client is dealt with.
    QStringList seen;
    setMsgBoxHandler([&](const MsgBoxCall& call) {
        seen << call.prompt + " / " + call.title + " / " + QString::number(call.icon())
                    + (peers.back()->state() == QAbstractSocket::ConnectedState
                               && link.relayConnected()
                           ? " / client still connected"
                           : " / client dropped");
        return vbOK;
    });
    dialog.cmdApply->click();
    EXPECT_EQ(seen, QStringList({"Error applying settings\n\nSerial port Com1 (" + pty.device()
                                 + ") could not be opened: 4 data bits are not supported.\n\n"
                                   "The Pluvex works at 9600 bits per second, 8 data bits, no "
                                   "parity, 1 stop bit and no flow control: Restore Defaults "
                                   "chooses these. / Cirrodyn / "
                                 + QString::number(vbCritical) + " / client still connected"}));
    // The failed open leaves the port closed, and the status line ends with the same reason the
    // box gave.
    EXPECT_FALSE(link.portOpen());
    EXPECT_TRUE(status.endsWith("4 data bits are not supported")) << status.toStdString();
    // ...and the steps after it still run: the client connects again.
    EXPECT_TRUE(waitFor([&] { return link.relayConnected() && server.hasPendingConnections(); }));

    // Index 4 is 8 data bits, which the line takes.
    choose(dialog.cboDataBits, 4);
    dialog.cmdApply->click();
    // The second Apply shows no further box.
    EXPECT_EQ(seen.size(), 1);
    EXPECT_TRUE(link.portOpen());
    // The error no longer holds: the bar says so.
    EXPECT_EQ(status, "Waiting for Weather Update...");
    // The handler captures locals of this test by reference, so it is removed before they go out
    // of scope.
    setMsgBoxHandler(nullptr);
}

// A failed StartSerialComm leaves its reason on the status line; a later successful start must
// replace it with the waiting text.
TEST_F(PortSettingsTest, APortOpenedAtStartTakesAnEarlierErrorAway)
{
    setLink(state, 1, 5, 0, 0); // 4 data bits
    PluvexLink link(state);
    QString status;
    link.setStatusSink([&](const QString& text) { status = text; });
    link.StartSerialComm();
    EXPECT_TRUE(status.endsWith("4 data bits are not supported")) << status.toStdString();
    state.link.iDataBits = 4;
    link.StartSerialComm();
    EXPECT_TRUE(link.portOpen());
    EXPECT_EQ(status, "Waiting for Weather Update...");
}

// After a start on TCP/IP the framer is not waiting. Once Com1 is chosen and applied, one record
// written to the pseudo-terminal must come out whole and exactly once.
TEST_F(PortSettingsTest, ChoosingASerialPortStartsFramingAfresh)
{
    // A link that started on TCP/IP never had its start-up reset.
    setLink(state, kTcpIpPort, 5, 0, 4, 0, 0, "None", "None");
    PluvexLink link(state);
    QStringList records;
    link.setRecordHandler([&](const QString& record) { records << record; });
    EXPECT_FALSE(link.serialFramer().waiting());
    frmProperties dialog(link);
    choose(dialog.cboComPort, 1);
    dialog.cmdApply->click();
    ASSERT_TRUE(link.portOpen());
    ASSERT_TRUE(pty.write(kRecord));
    EXPECT_TRUE(waitFor([&] { return !records.isEmpty(); }));
    EXPECT_EQ(records, QStringList({QString::fromLatin1(kRecord)}));
}

TEST_F(PortSettingsTest, TheDialogStoresNothingAndTheMainWindowWritesAtClose)
{
    // storeLink(1) stores the station's line with Com1 and "None" for host and server port.
    storeLink(1);
    const QStringList atStart{"1", "5", "0", "4", "0", "0", "None", "None"};
    ASSERT_EQ(storedLink(), atStart);
    auto window = std::make_unique<frmMain>(state);
    ASSERT_TRUE(window->load());
    ASSERT_TRUE(window->link().portOpen());
    {
        frmProperties dialog(window->link());
        // Baud 7, parity 2 and flow control 1 are applied with a new server port. Stop bits 1 is
        // changed after Apply and is taken by OK.
        choose(dialog.cboBitsPerSecond, 7);
        choose(dialog.cboParity, 2);
        choose(dialog.cboFlowControl, 1);
        dialog.cboPort->setEditText("6001");
        dialog.cmdApply->click();
        choose(dialog.cboStopBits, 1);
        dialog.cmdOK->click();
    }
    // Neither Apply nor OK writes the store.
    EXPECT_EQ(storedLink(), atStart);
    EXPECT_TRUE(window->close());
    // Closing the window writes every applied value, including the stop bits taken by OK.
    EXPECT_EQ(storedLink(), QStringList({"1", "7", "2", "4", "1", "1", "None", "6001"}));
    EXPECT_TRUE(boxes->calls().empty());
}

} // namespace
