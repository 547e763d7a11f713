/*
 * Tests the serial side of the Pluvex link: the RecordFramer that cuts received bytes into
 * records, the PluvexLink that feeds it from the port or the relay and hands each record to a
 * handler, and the helpers that turn port settings and line errors into text. Framing tests drive
 * a framer directly through the frame helper. Link tests install record and status sinks and call
 * receiveSerial, receiveRelay and commEvent, always after ResetReceiveState, because a framer that
 * was never reset frames nothing. Port tests replace the device with a FakeSerialPort or a
 * pseudo-terminal and check the failure and advice texts that Apply produces.
 */
#include "live/Globals.h"
#include "live/PluvexLink.h"
#include "live/Properties.h"
#include "live/Serial.h"
#include "platform/Registry.h"
#include "support/FakeSerialPort.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace linktest;

// A second whole record, from its leading space to its CR; its time field sits at offset 12, which
// the fan-out test reads with mid(12, 8) to tell it from kRecord.
const QByteArray kRecord2 =
    " 12/10/2026 10:15:32 29.93 75.4 45.0 1235 5.8 78 0.4355 52 0.9876 2346 456 280 6 9 1023\r";

// A record of 3.9 KB whose every stretch of 1 KiB holds more than 17 tokens.
const QByteArray kOverlongValues =
    " 12/10/2026 10:15:30" + QByteArray(" 29.92").repeated(645) + "\r";

// Feeds the chunks in order to one framer and drains it after each append, so records completed by
// an earlier chunk come out before later ones; with reset false the framer stays as constructed
// and, as one case shows, yields nothing.
QList<QByteArray> frame(RecordFramer::Mode mode, const QList<QByteArray>& chunks, bool reset = true)
{
    RecordFramer framer(mode);
    if (reset)
        framer.reset();
    QList<QByteArray> records;
    for (const QByteArray& chunk : chunks) {
        framer.append(chunk);
        while (framer.hasRecord())
            records << framer.takeRecord();
    }
    return records;
}

// One table row: chunks are appended in order, records is the exact list expected in that order,
// and reset chooses whether the framer is reset before the first chunk.
struct FramingCase {
    const char* name;
    QList<QByteArray> chunks;
    QList<QByteArray> records;
    bool reset = true;
};

// In Serial mode a record runs from a space to the next CR inclusive, and bytes outside a record
// are dropped. The longest record kept is 1024 bytes. A longer one is discarded up to its CR, and
// no later space inside it starts a new record, whether it arrives whole or in pieces.
TEST(SerialFraming, RecordsBeginAtASpaceAndEndAtCarriageReturn)
{
    const QByteArray longBody(1022, 'x'); // a space, 1022 characters and CR: 1024 in all
    // The case after the 1024-byte one adds a single 'y', giving 1025 bytes, which is one over the
    // limit; only the following kRecord survives.
    const FramingCase cases[] = {
        {"whole", {kRecord}, {kRecord}},
        {"in pieces", {kRecord.left(5), kRecord.mid(5, 30), kRecord.mid(35)}, {kRecord}},
        {"letters and line feed between records are dropped",
         {"ab" + kRecord + "\ncd" + kRecord2},
         {kRecord, kRecord2}},
        {"a space inside a record does not restart it", {" a  b\r"}, {" a  b\r"}},
        {"carriage returns outside a record are dropped", {"\r\r" + kRecord + "\r\n"}, {kRecord}},
        {"one space and CR is a record", {" \r"}, {" \r"}},
        {"nothing begins before the first reset", {kRecord}, {}, false},
        {"a record of 1024 characters is kept", {" " + longBody + "\r"}, {" " + longBody + "\r"}},
        {"one more is dropped, the next record is framed",
         {" " + longBody + "y", "\r" + kRecord},
         {kRecord}},
        {"no piece of a 3.9 KB record full of values is framed",
         {kOverlongValues + kRecord2},
         {kRecord2}},
        {"nor when it comes in pieces",
         {kOverlongValues.left(1500), kOverlongValues.mid(1500, 2000),
          kOverlongValues.mid(3500) + kRecord2},
         {kRecord2}},
    };
    // The case name is streamed into each failure so a failing row can be found.
    for (const FramingCase& c : cases)
        EXPECT_EQ(frame(RecordFramer::Mode::Serial, c.chunks, c.reset), c.records) << c.name;
}

// In Lines mode a record ends at the first CR or LF. Each relayed line here is kRecord, which
// already ends in CR, followed by CR LF, so the framer returns kRecord and drops the empty line
// ends after it.
TEST(SerialFraming, RelayLinesEndAtCarriageReturnOrLineFeed)
{
    // Nubilo forwards each record as its sender wrote it: the record with its CR, then CR LF.
    const QByteArray line = kRecord + "\r\n";
    const QByteArray line2 = kRecord2 + "\r\n";
    // A line of 2003 bytes, well over the limit; it is split at byte 700 so the overlong state
    // must carry over from one append to the next.
    const QByteArray tooLong = " " + QByteArray(2000, 'z') + "\r\n";
    const FramingCase cases[] = {
        {"whole", {line}, {kRecord}},
        {"split over two chunks", {line.left(40), line.mid(40)}, {kRecord}},
        {"two in one chunk", {line + line2}, {kRecord, kRecord2}},
        {"split inside the line end", {kRecord, "\r\n" + line2}, {kRecord, kRecord2}},
        {"bare line ends are dropped", {"\r\n\n\r", line}, {kRecord}},
        {"a line feed alone ends a record", {" a b\n"}, {" a b\n"}},
        {"an overlong line is dropped up to its end",
         {tooLong.left(700), tooLong.mid(700) + line},
         {kRecord}},
    };
    for (const FramingCase& c : cases)
        EXPECT_EQ(frame(RecordFramer::Mode::Lines, c.chunks, c.reset), c.records) << c.name;
}

// A reset discards both the finished records not yet taken and the partial record. After it,
// waiting() is true, and the next whole record is framed normally.
TEST(SerialFraming, ResetDropsTheRecordBeingAssembledAndTheWaitingRecords)
{
    RecordFramer framer(RecordFramer::Mode::Serial);
    framer.reset();
    // This leaves one complete record waiting and the first 20 bytes of kRecord2 in progress,
    // which the two asserts confirm before the reset.
    framer.append(kRecord + kRecord2.left(20));
    ASSERT_TRUE(framer.hasRecord());
    ASSERT_TRUE(framer.inRecord());
    framer.reset();
    EXPECT_FALSE(framer.hasRecord());
    EXPECT_FALSE(framer.inRecord());
    EXPECT_TRUE(framer.waiting());
    framer.append(kRecord2);
    EXPECT_EQ(framer.takeRecord(), kRecord2);
}

// 100 MB of garbage without a carriage return, spaces included, in 64 KiB pieces.
template <typename Feed, typename Check> void feedGarbage(Feed feed, Check check)
{
    // One 64 KiB chunk of random bytes is reused for the whole run; CR and LF are turned into
    // spaces, so no record can ever end but new ones can keep starting.
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    auto* random = QRandomGenerator::global();
    for (char& c : chunk) {
        c = char(random->bounded(256));
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    // 100 MiB in 64 KiB pieces is 1600 appends, with the check run after every one.
    const qint64 total = 100LL * 1024 * 1024;
    for (qint64 fed = 0; fed < total; fed += chunk.size()) {
        feed(chunk);
        check();
    }
}

// For both modes, the partial record never exceeds kMaxRecordLength, nothing ever becomes pending,
// and the partial buffer's peak capacity stays within twice the limit.
TEST(SerialBounds, HundredMegabytesOfGarbageKeepTheBuffersBounded)
{
    for (auto mode : {RecordFramer::Mode::Serial, RecordFramer::Mode::Lines}) {
        RecordFramer framer(mode);
        framer.reset();
        // Peak allocated capacity of the partial buffer over all appends, as opposed to its
        // current length.
        qsizetype largest = 0;
        feedGarbage([&](const QByteArray& chunk) { framer.append(chunk); },
                    [&] {
                        largest = std::max(largest, framer.partialCapacity());
                        ASSERT_LE(framer.partialLength(), kMaxRecordLength);
                        ASSERT_EQ(framer.pendingRecords(), 0);
                    });
        EXPECT_LE(largest, 2 * kMaxRecordLength);
        // Framing goes on normally after the garbage: a line end first closes the garbage.
        framer.append("\r\n" + kRecord);
        // Only the last record taken is compared, since the CR LF may first end a garbage
        // fragment.
        QByteArray last;
        while (framer.hasRecord())
            last = framer.takeRecord();
        EXPECT_EQ(last, kRecord);
    }
}

// The same garbage sent through the link never reaches the record handler, and the partial buffer
// inside the link stays within the limit.
TEST(SerialBounds, GarbageThroughTheLinkReachesNoParse)
{
    CirrodynState state;
    PluvexLink link(state);
    int parsed = 0;
    QString last;
    link.setRecordHandler([&](const QString& record) {
        ++parsed;
        last = record;
    });
    // Without this reset the link's framer would frame nothing, and the final check would pass for
    // the wrong reason.
    link.ResetReceiveState();
    feedGarbage([&](const QByteArray& chunk) { link.receiveSerial(chunk); },
                [&] { ASSERT_LE(link.serialFramer().partialLength(), kMaxRecordLength); });
    // A CR first closes the garbage; the record after it is the first one the handler sees.
    EXPECT_EQ(parsed, 0);
    // The CR ends the garbage, which is skipped whole; the station's record follows.
    link.receiveSerial("\r" + kRecord);
    EXPECT_EQ(last, QString::fromLatin1(kRecord));
}

// A thousand tiny records are appended and none are taken. The queue stops at kMaxPendingRecords,
// the excess is counted in droppedRecords, and the oldest are the ones dropped, so the first
// record taken is number 1000 - kMaxPendingRecords.
TEST(SerialBounds, RecordsWaitingForALongFanOutAreCapped)
{
    RecordFramer framer(RecordFramer::Mode::Serial);
    framer.reset();
    for (int i = 0; i < 1000; ++i)
        framer.append(" " + QByteArray::number(i) + "\r");
    EXPECT_EQ(framer.pendingRecords(), kMaxPendingRecords);
    EXPECT_EQ(framer.droppedRecords(), 1000 - kMaxPendingRecords);
    // The newest are kept.
    EXPECT_EQ(framer.takeRecord(), " " + QByteArray::number(1000 - kMaxPendingRecords) + "\r");
}

// Receives made from inside the record handler only queue their records. The handler is never
// re-entered (deepest stays 1), and the queued records are handed over after the outer call
// returns.
TEST(SerialLink, AReceiveDuringAFanOutOnlyAppends)
{
    CirrodynState state;
    PluvexLink link(state);
    link.ResetReceiveState();
    QStringList events;
    int depth = 0, deepest = 0;
    link.setRecordHandler([&](const QString& record) {
        deepest = std::max(deepest, ++depth);
        // mid(12, 8) picks out the time, which is 10:15:30 for kRecord and 10:15:32 for kRecord2.
        events << "begin " + record.mid(12, 8);
        if (events.size() == 1) {
            // As if a message box of the fan-out let the port and the relay deliver meanwhile.
            link.receiveSerial(kRecord2.left(30));
            link.receiveRelay(kRecord + "\r\n");
            link.receiveSerial(kRecord2.mid(30));
            events << "nested receives returned";
        }
        events << "end " + record.mid(12, 8);
        --depth;
    });
    link.receiveSerial(kRecord);
    EXPECT_EQ(deepest, 1);
    // The serial kRecord2, finished by the third nested call, is expected before the relay's
    // kRecord, even though the relay line arrived complete first.
    EXPECT_EQ(events,
              QStringList({"begin 10:15:30", "nested receives returned", "end 10:15:30",
                           "begin 10:15:32", "end 10:15:32", "begin 10:15:30", "end 10:15:30"}));
}

// A line error reported through commEvent sets the status text and discards the 20 bytes already
// received, so only the following kRecord2 is delivered. Code 1002 gives an empty detail after the
// prefix.
TEST(SerialLink, ALineErrorShowsItsTextAndDropsTheHalfRecord)
{
    CirrodynState state;
    PluvexLink link(state);
    link.ResetReceiveState();
    QStringList records;
    QString status;
    link.setRecordHandler([&](const QString& record) { records << record; });
    link.setStatusSink([&](const QString& text) { status = text; });

    link.receiveSerial(kRecord.left(20));
    link.commEvent(1002);
    EXPECT_EQ(status, "Comm Error: ");
    link.receiveSerial(kRecord2);
    EXPECT_EQ(records, QStringList({QString::fromLatin1(kRecord2)}));

    link.commEvent(1009);
    EXPECT_EQ(status, "Comm Error: Parity error");
}

// After ResetReceiveState, the first record completed is judged, and a tail left over from a
// record cut by the reset is not delivered. Once that first record passes, later short records are
// accepted, as the shortRecord case shows.
TEST(SerialLink, TheTailOfARecordCutByAResetIsNoRecord)
{
    CirrodynState state;
    // The port opened, or a line error struck, while the station was halfway through a record:
    // from the next space on, the rest of it would read as a record with misplaced values.
    const QByteArray overlong = " " + QByteArray(kMaxRecordLength + 20, 'x');
    const QByteArray shortRecord = " 12/10/2026 10:15:30 29.92\r";
    const struct {
        const char* name;
        QByteArray before; // received before the reset
        QByteArray after;  // received after it
        QList<QByteArray> records;
    } cases[] = {
        {"cut inside the values", kRecord.left(45), kRecord.mid(45) + kRecord2, {kRecord2}},
        {"cut inside the date", kRecord.left(5), kRecord.mid(5) + kRecord2, {kRecord2}},
        {"cut between records", kRecord, kRecord2, {kRecord2}},
        {"only the first record after the cut is judged",
         {},
         kRecord + shortRecord,
         {kRecord, shortRecord}},
        {"after an overlong record", {}, overlong + kRecord.mid(30) + kRecord2, {kRecord2}},
        {"an overlong record full of values", {}, kOverlongValues + kRecord2, {kRecord2}},
    };
    // Each case gets a fresh link over the same state, so no framing state carries over between
    // rows.
    for (const auto& c : cases) {
        PluvexLink link(state);
        link.ResetReceiveState();
        QList<QByteArray> records;
        link.setRecordHandler([&](const QString& record) { records << record.toLatin1(); });
        link.receiveSerial(c.before);
        // Records delivered from the bytes before the reset are discarded, so only what follows
        // the second reset is compared.
        records.clear();
        link.ResetReceiveState();
        link.receiveSerial(c.after);
        EXPECT_EQ(records, c.records) << c.name;
    }
}

// A line error raised inside the handler drops the kRecord2 queued before it, while the copy
// received after it is still delivered. The handler is still never nested.
TEST(SerialLink, ALineErrorDuringAFanOutDropsWhatWaitsButAllowsNoNesting)
{
    CirrodynState state;
    PluvexLink link(state);
    link.ResetReceiveState();
    QStringList records;
    int depth = 0, deepest = 0;
    link.setRecordHandler([&](const QString& record) {
        deepest = std::max(deepest, ++depth);
        records << record;
        if (records.size() == 1) {
            link.receiveSerial(kRecord2); // waits for the outer run
            link.commEvent(1004);         // ...and is dropped by the reset
            link.receiveSerial(kRecord2); // arrives after the reset: taken
        }
        --depth;
    });
    link.receiveSerial(kRecord);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(records, QStringList({QString::fromLatin1(kRecord), QString::fromLatin1(kRecord2)}));
}

// The indexes choose entries from fixed lists: baud 0, 3, 5 and 7 give 110, 1200, 9600 and 19200;
// parity 0, 1, 2 and 4 give N, O, E and S; data index n gives n + 4 bits; stop 0 and 1 give 1 and
// 2. An index outside its list leaves that field empty, as the ",,," and ",O,6,1" rows show.
TEST(SerialSettings, CommSettingsText)
{
    const struct {
        int baud, parity, data, stop;
        const char* text;
    } cases[] = {
        {3, 2, 3, 1, "1200,E,7,2"},  {0, 0, 0, 0, "110,N,4,1"}, {5, 0, 4, 0, "9600,N,8,1"},
        {7, 4, 1, 1, "19200,S,5,2"}, {8, 5, 5, 2, ",,,"},       {-1, 1, 2, 0, ",O,6,1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommSettings(c.baud, c.parity, c.data, c.stop), c.text) << c.text;
}

// Codes 1002 and 1012 map to the bare prefix with nothing after it.
TEST(SerialSettings, LineErrorTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1001, "Comm Error: Break signal received"},
        {1002, "Comm Error: "},
        {1004, "Comm Error: Framing error"},
        {1006, "Comm Error: Port overrun"},
        {1008, "Comm Error: Receive buffer overflow"},
        {1009, "Comm Error: Parity error"},
        {1010, "Comm Error: Transmit buffer full"},
        {1011, "Comm Error: Unexpected error retrieving Device Control Block for the port"},
        {1012, "Comm Error: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commErrorText(c.code), c.text) << c.code;
}

// lineErrorCodes compares the two counter sets field by field and returns a code for each field
// that rose, in field order: 1001, 1004, 1006, 1008, 1009. Equal sets give an empty list.
TEST(SerialSettings, LineErrorCountersGiveTheirCodes)
{
    const LineErrorCounts before{1, 2, 3, 4, 5};
    EXPECT_TRUE(lineErrorCodes(before, before).isEmpty());
    EXPECT_EQ(lineErrorCodes(before, {2, 2, 3, 4, 5}), QList<int>({1001}));
    EXPECT_EQ(lineErrorCodes(before, {1, 3, 4, 5, 6}), QList<int>({1004, 1006, 1008, 1009}));
    // A pseudo-terminal keeps no counters: the link then reads none.
    PseudoTerminal pty;
    LineErrorCounts counts;
    // On a pseudo-terminal readLineErrorCounts returns false, so the link has no counters to
    // compare.
    EXPECT_FALSE(readLineErrorCounts(pty.slave, counts));
}

// The port's error paths, with a fake port in place of the device.
struct FakePortLink {
    CirrodynState state;
    // The raw pointer lets tests control the fake after the link takes ownership of it through the
    // unique_ptr. Members are initialised in declaration order, so state and port exist before
    // link is built from them.
    FakeSerialPort* port = new FakeSerialPort;
    PluvexLink link{state, nullptr, std::unique_ptr<SerialPortDevice>(port)};
    QStringList status;
    QStringList records;
    // Stores /dev/ttyFAKE0 as the device for Com1 and selects link 1, so Apply opens that path
    // through the fake.
    FakePortLink()
    {
        SetRegistryValue(kDevicesKey, "1", "/dev/ttyFAKE0");
        setLink(state, 1);
        link.setStatusSink([this](const QString& text) { status << text; });
        link.setRecordHandler([this](const QString& record) { records << record; });
    }
    // Removes the stored path so later tests fall back to the listed devices.
    ~FakePortLink() { DeleteRegistryValue(kDevicesKey, "1"); }
};

// For each open error the fake returns, Apply fails, the port stays closed, and the failure reads
// "Serial port Com1 (path) could not be opened: " plus the reason. applyPortChoices then shows
// exactly one box with the failure, a period and, if there is advice, the advice after a blank
// line; the status bar gets the failure alone.
TEST(SerialPortErrors, APortThatDoesNotOpenIsNamedWithItsReasonAndWhatToDo)
{
    const QString lineAdvice = "The Pluvex works at 9600 bits per second, 8 data bits, no "
                               "parity, 1 stop bit and no flow control: Restore Defaults chooses "
                               "these.";
    const struct {
        SerialOpenError error;
        const char* reason;
        QString advice; // after the reason in the box of Apply
    } cases[] = {
        {SerialOpenError::Missing, "the device is missing",
         "Plug in the station's serial adapter, open Port Settings again and choose the Com port "
         "of its device."},
        {SerialOpenError::NoPermission,
         "no permission; join the dialout group (sudo usermod -aG dialout $USER) and log in again",
         ""},
        {SerialOpenError::InUse, "the device is in use by another program",
         "Close the program that uses it, or choose another Com port."},
        {SerialOpenError::NotADevice, "it is not a serial device",
         "Choose the Com port of the station's serial adapter."},
        {SerialOpenError::SettingsRefused, "the port refused the settings 9600,N,8,1", lineAdvice},
        {SerialOpenError::Other, "Input/output error",
         "Check the serial adapter and its cable, then press Apply again."},
    };
    for (const auto& c : cases) {
        FakePortLink fake;
        fake.port->openResult = c.error;
        // For SerialOpenError::Other the reason is this text from the port; the other errors have
        // fixed reasons.
        fake.port->otherText = "Input/output error";
        EXPECT_FALSE(fake.link.ApplySerialSettings()) << c.reason;
        EXPECT_FALSE(fake.link.portOpen()) << c.reason;
        EXPECT_EQ(fake.port->openedDevice, "/dev/ttyFAKE0");
        const QString failure =
            QString("Serial port Com1 (/dev/ttyFAKE0) could not be opened: ") + c.reason;
        EXPECT_EQ(fake.link.lastOpenFailure(), failure);
        EXPECT_EQ(fake.link.lastOpenAdvice(), c.advice);

        // Apply says both in its box, the status bar the reason.
        MsgBoxRecorder boxes(vbOK);
        // vbOK answers the recorder's single box; a NoPermission row has empty advice, so its box
        // ends at the failure's period.
        EXPECT_FALSE(applyPortChoices(fake.link, "None", "None")) << c.reason;
        ASSERT_EQ(boxes.calls().size(), 1u) << c.reason;
        EXPECT_EQ(boxes.calls()[0].prompt,
                  "Error applying settings\n\n" + failure + "."
                      + (c.advice.isEmpty() ? QString() : "\n\n" + c.advice));
        EXPECT_EQ(fake.status.back(), failure);
    }
}

// Counters that rise between two pieces of one record produce one status text per rising counter,
// in code order, even though parity rose by 2, and the half record is dropped.
TEST(SerialPortErrors, RisingLineErrorCountersShowTheirTextAndDropTheHalfRecord)
{
    FakePortLink fake;
    ASSERT_TRUE(fake.link.ApplySerialSettings());
    fake.link.ResetReceiveState();
    const QByteArray record = testenv::kSampleRecord;
    fake.port->feed(record.left(30));
    fake.port->counts.frame += 1;
    fake.port->counts.parity += 2;
    fake.port->feed(record.mid(30));
    EXPECT_EQ(fake.status, QStringList({"Comm Error: Framing error", "Comm Error: Parity error"}));
    EXPECT_TRUE(fake.records.isEmpty());
    // Counters that stay put let the next record through.
    fake.port->feed(record);
    EXPECT_EQ(fake.records, QStringList({QString::fromLatin1(record)}));
}

// With countsKept false the fake keeps no counters, yet records still arrive and no status text is
// produced.
TEST(SerialPortErrors, ADriverWithoutCountersStillDeliversRecords)
{
    FakePortLink fake;
    fake.port->countsKept = false;
    ASSERT_TRUE(fake.link.ApplySerialSettings());
    fake.link.ResetReceiveState();
    fake.port->feed(testenv::kSampleRecord);
    EXPECT_EQ(fake.records.size(), 1);
    EXPECT_TRUE(fake.status.isEmpty());
}

// When the fake port goes away, the link closes it, names the device in the status text, and
// ignores later writes.
TEST(SerialPortErrors, APortThatGoesAwayIsClosedAndNamed)
{
    FakePortLink fake;
    ASSERT_TRUE(fake.link.ApplySerialSettings());
    fake.link.ResetReceiveState();
    fake.port->feed(QByteArray(testenv::kSampleRecord).left(20));
    fake.port->goAway();
    EXPECT_FALSE(fake.link.portOpen());
    EXPECT_EQ(fake.status,
              QStringList({"Comm Error: The device /dev/ttyFAKE0 is no longer available"}));
    fake.link.write("l\r");
    EXPECT_TRUE(fake.port->written.isEmpty());
}

// comDevice prefers a path stored under the port's number, trimmed of surrounding spaces. Without
// one, Com n takes the nth listed device. Port 0 and ports beyond the list give an empty string.
TEST(SerialDevices, ComPortsMapToStoredPathsOrListedDevices)
{
    const QStringList listed{"/dev/ttyS0", "/dev/ttyUSB0"};
    SetRegistryValue(kDevicesKey, "2", "  /dev/pts/7 ");
    EXPECT_EQ(comDevice(1, listed), "/dev/ttyS0");
    EXPECT_EQ(comDevice(2, listed), "/dev/pts/7");
    EXPECT_EQ(comDevice(3, listed), "");
    EXPECT_EQ(comDevice(0, listed), "");
    EXPECT_EQ(comDevice(25, listed), "");
    DeleteRegistryValue(kDevicesKey, "2");
    EXPECT_EQ(comDevice(2, listed), "/dev/ttyUSB0");
    const QStringList system = systemSerialDevices();
    EXPECT_TRUE(std::is_sorted(system.begin(), system.end()));
}

// SetUp requires the pseudo-terminal to have opened and selects link 1; TearDown calls setLink
// with all zeros before the next test.
class SerialPortTest : public ::testing::Test {
protected:
    CirrodynState state;
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        setLink(state, 1);
    }
    void TearDown() override { setLink(state, 0, 0, 0, 0, 0, 0); }
    PseudoTerminal pty;
};

// A fresh link opens the selected port at 9600 baud. Port choices 0 and kTcpIpPort make Apply
// succeed while leaving the port closed.
TEST_F(SerialPortTest, ApplyOpensTheChosenPortOrLeavesItClosed)
{
    PluvexLink link(state);
    EXPECT_TRUE(link.ApplySerialSettings());
    EXPECT_TRUE(link.portOpen());
    EXPECT_EQ(link.device(), pty.device());
    EXPECT_EQ(link.serialPort().settings().baudRate, 9600);

    for (int choice : {0, kTcpIpPort}) {
        state.link.iCommPort = qint16(choice);
        EXPECT_TRUE(link.ApplySerialSettings()) << choice;
        EXPECT_FALSE(link.portOpen()) << choice;
    }
    // Settings Linux cannot apply fail, and only where a port is to be opened.
    state.link.iCommPort = 0;
    state.link.iDataBits = 0;
    EXPECT_TRUE(link.ApplySerialSettings());
    state.link.iCommPort = 1;
    EXPECT_FALSE(link.ApplySerialSettings());
    EXPECT_FALSE(link.portOpen());
    EXPECT_TRUE(link.lastOpenFailure().endsWith("4 data bits are not supported"))
        << link.lastOpenFailure().toStdString();
    state.link.iDataBits = 4;
    state.link.iParity = 9; // a stored index outside the list
    EXPECT_FALSE(link.ApplySerialSettings());
    EXPECT_FALSE(link.portOpen());
}

// StartSerialComm returns true even when the port fails to open, and it reports the reason exactly
// once through the status sink.
TEST_F(SerialPortTest, AStartThatCannotOpenSaysWhyOnce)
{
    SetRegistryValue(kDevicesKey, "1", "/dev/pluvex-not-there");
    PluvexLink link(state);
    QStringList said;
    link.setStatusSink([&](const QString& text) { said << text; });
    EXPECT_TRUE(link.StartSerialComm());
    EXPECT_FALSE(link.portOpen());
    EXPECT_EQ(said, QStringList({"Serial port Com1 (/dev/pluvex-not-there) could not be opened: "
                                 "the device is missing"}));

    state.link.iCommPort = 7; // nothing stored, and this machine lists fewer ports
    said.clear();
    // This half runs only when the machine lists fewer than seven serial devices; the message then
    // has no path in parentheses.
    if (systemSerialDevices().size() < 7) {
        link.StartSerialComm();
        EXPECT_EQ(said, QStringList({"Serial port Com7 could not be opened: no serial device is "
                                     "present for it"}));
    }
}

// Both a regular file and a directory stored as the device path are rejected as "not a serial
// device".
TEST_F(SerialPortTest, APathThatIsNoDeviceIsNamedAsSuch)
{
    const QString file = testenv::rootDir() + "/not-a-tty";
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString& path : {file, testenv::rootDir()}) {
        SetRegistryValue(kDevicesKey, "1", path);
        PluvexLink link(state);
        EXPECT_FALSE(link.ApplySerialSettings());
        EXPECT_FALSE(link.portOpen());
        EXPECT_EQ(link.lastOpenFailure().toStdString(),
                  ("Serial port Com1 (" + path + ") could not be opened: it is not a serial device")
                      .toStdString());
    }
}

TEST_F(SerialPortTest, NoPermissionAsksToJoinTheDialoutGroup)
{
    // File permission checks do not stop root, so the expected refusal cannot occur there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open any device";
    const QString path = testenv::rootDir() + "/ttyLocked";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Permissions are cleared to none, so opening the file as an ordinary user fails with a
    // permission error.
    file.setPermissions(QFileDevice::Permissions());
    SetRegistryValue(kDevicesKey, "1", path);
    PluvexLink link(state);
    EXPECT_FALSE(link.ApplySerialSettings());
    EXPECT_TRUE(link.lastOpenFailure().contains("join the dialout group"))
        << link.lastOpenFailure().toStdString();
}

// Closing the pseudo-terminal's own end makes the link's device vanish. waitFor polls until the
// link notices, and the status text then names the device path.
TEST_F(SerialPortTest, ADeviceThatGoesAwayIsReportedAndClosed)
{
    PluvexLink link(state);
    QString status;
    link.setStatusSink([&](const QString& text) { status = text; });
    ASSERT_TRUE(link.ApplySerialSettings());
    ASSERT_TRUE(link.portOpen());
    // As when a USB adapter is pulled: the other end of the line vanishes.
    pty.close();
    EXPECT_TRUE(waitFor([&] { return !link.portOpen(); }));
    EXPECT_EQ(status, "Comm Error: The device " + pty.device() + " is no longer available");
}

} // namespace
