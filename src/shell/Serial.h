#pragma once
// The station's serial line and the relay client: framing of received text into records, the
// serial settings text, the Com-to-device map and the line error texts. No window code here.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

// An unfinished record longer than this is dropped, up to its end.
constexpr qsizetype kMaxRecordLength = 1024;
// Framed records waiting for their parse (a fan-out held up behind a message box); beyond this
// the oldest are dropped, so a long wait never grows memory without end.
constexpr qsizetype kMaxPendingRecords = 256;

// Turns received bytes into records at once, as they arrive; the records wait in a queue until
// the caller takes them, so that a receive nested in a fan-out only appends.
class RecordFramer {
public:
    enum class Mode {
        Serial,  // a record begins at a space (once waiting) and ends at CR, both kept
        Lines    // a record is everything up to and including CR or LF; bare line ends are dropped
    };
    explicit RecordFramer(Mode mode) : m_mode(mode) {}

    void append(const char* data, qsizetype size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }

    bool hasRecord() const { return !m_ready.empty(); }
    // afterCut, when given, tells whether the record is the first one framed after a reset
    // (serial mode): it may then be the tail of a record cut short there. An overlong record is
    // skipped up to its CR, so nothing of it is ever framed.
    QByteArray takeRecord(bool* afterCut = nullptr);

    // The receive reset: the record being assembled and the records not yet taken are dropped,
    // in record cleared, waiting set.
    void reset();

    bool waiting() const { return m_waiting; }
    bool inRecord() const { return m_inRecord; }
    qsizetype partialLength() const { return m_record.size(); }
    qsizetype partialCapacity() const { return m_record.capacity(); }
    qsizetype pendingRecords() const { return qsizetype(m_ready.size()); }
    qint64 droppedRecords() const { return m_dropped; }

private:
    void complete();
    void overflow();

    Mode m_mode;
    QByteArray m_record;
    std::deque<QByteArray> m_ready;
    std::deque<bool> m_readyAfterCut;
    bool m_cut = false;         // the next record framed follows a cut
    bool m_waiting = false;     // as created: no record begins until the first reset
    bool m_inRecord = false;
    bool m_skipToLineEnd = false;
    qint64 m_dropped = 0;
};

// ---- serial settings -------------------------------------------------------------------
// The lists of the Port Settings dialog; the link settings are indexes into them.
const QStringList& baudRateTexts();     // "110" ... "19200"
const QStringList& parityLetters();     // "N", "O", "E", "M", "S"
const QStringList& parityTexts();       // "None", "Odd", "Even", "Mark", "Space"
const QStringList& dataBitsTexts();     // "4" ... "8"
const QStringList& stopBitsTexts();     // "1", "2"
const QStringList& flowControlTexts();  // "None", "Xon / Xoff", "RTS", "RTS / Xon / Xoff"

// Speed, parity letter, data bits, stop bits joined by ","; an index outside its list gives an
// empty part and the commas stay ("1200,E,7,2").
QString CommSettings(int baudRate, int parity, int dataBits, int stopBits);

// "l" + CR, written to the station at every tick of tmrMain.
inline const QByteArray kPollCommand = QByteArrayLiteral("l\r");

// ---- Com ports -------------------------------------------------------------------------
// Com ports 1 to 24; 25 in the port list is TCP/IP.
constexpr int kLastComPort = 24;
constexpr int kTcpIpPort = 25;

// Where an explicit device path per Com port is kept: text value "N" for ComN.
inline const QString kDevicesKey = QStringLiteral("SOFTWARE\\Borvenn\\SerialPort\\Devices");

// The serial devices the system lists, ordered by path.
QStringList systemSerialDevices();
// The device of ComN: the stored path when there is one, else the N-th listed device; empty
// when neither exists.
QString comDevice(int comPort);
// The device with the listed ones already known (one listing for all 24 entries).
QString comDevice(int comPort, const QStringList& listed);

// ---- line errors -----------------------------------------------------------------------
// The status text of a line error: "Comm Error: " and the text of the code (empty for a code
// without a text).
QString commErrorText(int code);

// Line error counters of a serial device, as Linux keeps them (TIOCGICOUNT).
struct LineErrorCounts {
    int brk = 0;         // 1001 Break signal received
    int frame = 0;       // 1004 Framing error
    int overrun = 0;     // 1006 Port overrun
    int bufOverrun = 0;  // 1008 Receive buffer overflow
    int parity = 0;      // 1009 Parity error
};
// The codes whose counters rose from `before` to `after`, in the order of the codes.
QList<int> lineErrorCodes(const LineErrorCounts& before, const LineErrorCounts& after);
// Reads the counters of an open device; false when its driver keeps none (pseudo-terminals).
bool readLineErrorCounts(int fd, LineErrorCounts& counts);
