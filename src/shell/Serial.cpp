/*
 * Frames the station's bytes into records, builds the serial settings text from the Port Settings
 * lists, maps Com numbers to device paths and turns Linux line error counters into status texts.
 * The framer's state carries over between append calls: m_skipToLineEnd discards the rest of an
 * overlong record, m_inRecord gathers a record, and in serial mode m_waiting lets the next space
 * open a record. Each settings list is built on first use and is indexed by the stored link
 * settings.
 */
#include "Serial.h"

#include "platform/Registry.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cstring>
#include <linux/serial.h>
#include <sys/ioctl.h>

// ---- framing ---------------------------------------------------------------------------

void RecordFramer::append(const char* data, qsizetype size)
{
    const char* const end = data + size;
    const char* p = data;
    while (p < end) {
        if (m_mode == Mode::Serial) {
            if (m_skipToLineEnd) {
                // The rest of an overlong record: no piece of it may pass for a record.
                const void* cr = std::memchr(p, '\r', size_t(end - p));
                if (!cr)
                    return;
                // Resuming after the CR sets waiting, so the next space opens a new record. Bytes
                // between that CR and the space are dropped.
                p = static_cast<const char*>(cr) + 1;
                m_skipToLineEnd = false;
                m_waiting = true;
            } else if (m_inRecord) {
                const void* cr = std::memchr(p, '\r', size_t(end - p));
                const char* stop = cr ? static_cast<const char*>(cr) + 1 : end;
                // Example: with 1000 bytes held and a 50-byte chunk that has no CR, 24 bytes are
                // taken and the size reaches 1024, so overflow drops the record.
                const qsizetype take = std::min<qsizetype>(stop - p, kMaxRecordLength - m_record.size());
                m_record.append(p, take);
                p += take;
                // The line end is tested before the length, so a record whose CR lands exactly at
                // the limit is still completed.
                if (m_record.endsWith('\r'))
                    complete();
                else if (m_record.size() >= kMaxRecordLength)
                    overflow();
            } else if (m_waiting) {
                const void* space = std::memchr(p, ' ', size_t(end - p));
                if (!space)
                    return;
                p = static_cast<const char*>(space) + 1;
                // The opening space is part of the record.
                m_record = QByteArrayLiteral(" ");
                m_waiting = false;
                m_inRecord = true;
            } else {
                return;   // outside a record and not waiting: everything is dropped
            }
        } else {
            const auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
            if (m_skipToLineEnd) {
                const char* lineEnd = std::find_if(p, end, isLineEnd);
                if (lineEnd == end)
                    return;
                p = lineEnd + 1;
                m_skipToLineEnd = false;
            } else if (!m_inRecord) {
                // Stepping over a lone line end means CR LF gives one record that ends at CR, and
                // the LF is dropped.
                if (isLineEnd(*p))
                    ++p;   // the sender's line end behind a record
                else
                    m_inRecord = true;
            } else {
                const char* lineEnd = std::find_if(p, end, isLineEnd);
                const char* stop = lineEnd == end ? end : lineEnd + 1;
                const qsizetype take = std::min<qsizetype>(stop - p, kMaxRecordLength - m_record.size());
                m_record.append(p, take);
                p += take;
                if (!m_record.isEmpty() && isLineEnd(m_record.back()))
                    complete();
                else if (m_record.size() >= kMaxRecordLength)
                    overflow();
            }
        }
    }
}

QByteArray RecordFramer::takeRecord(bool* afterCut)
{
    // With an empty queue the result is an empty array and afterCut is false.
    if (afterCut)
        *afterCut = false;
    if (m_ready.empty())
        return {};
    QByteArray record = std::move(m_ready.front());
    m_ready.pop_front();
    if (afterCut)
        *afterCut = m_readyAfterCut.front();
    m_readyAfterCut.pop_front();
    return record;
}

void RecordFramer::complete()
{
    m_ready.push_back(std::move(m_record));
    m_readyAfterCut.push_back(m_cut);
    m_cut = false;
    m_record = QByteArray();
    // Beyond kMaxPendingRecords the oldest record and its cut flag are dropped and counted.
    if (qsizetype(m_ready.size()) > kMaxPendingRecords) {
        m_ready.pop_front();
        m_readyAfterCut.pop_front();
        ++m_dropped;
    }
    m_inRecord = false;
    m_waiting = true;
}

void RecordFramer::overflow()
{
    m_record = QByteArray();
    m_inRecord = false;
    ++m_dropped;
    // Both modes then skip to the line end. In serial mode waiting stays clear until the CR ends
    // the skip.
    m_skipToLineEnd = true;
    if (m_mode == Mode::Serial)
        m_waiting = false;
}

void RecordFramer::reset()
{
    m_record = QByteArray();
    m_ready.clear();
    m_readyAfterCut.clear();
    m_inRecord = false;
    m_waiting = true;
    // Only serial mode marks the first record after a reset as following a cut.
    m_cut = m_mode == Mode::Serial;
    m_skipToLineEnd = false;
}

// ---- serial settings -------------------------------------------------------------------

const QStringList& baudRateTexts()
{
    // Built once, on the first call. The stored iBaudRate is an index into this list, so its order
    // must not change.
    static const QStringList texts{"110", "300", "600", "1200", "2400", "9600", "14400", "19200"};
    return texts;
}

const QStringList& parityLetters()
{
    static const QStringList texts{"N", "O", "E", "M", "S"};
    return texts;
}

const QStringList& parityTexts()
{
    static const QStringList texts{"None", "Odd", "Even", "Mark", "Space"};
    return texts;
}

const QStringList& dataBitsTexts()
{
    static const QStringList texts{"4", "5", "6", "7", "8"};
    return texts;
}

const QStringList& stopBitsTexts()
{
    static const QStringList texts{"1", "2"};
    return texts;
}

const QStringList& flowControlTexts()
{
    static const QStringList texts{"None", "Xon / Xoff", "RTS", "RTS / Xon / Xoff"};
    return texts;
}

QString CommSettings(int baudRate, int parity, int dataBits, int stopBits)
{
    const auto part = [](const QStringList& list, int index) {
        // Example: (5, 0, 4, 0) gives "9600,N,8,1", and a baud index of 9 gives ",N,8,1".
        return index >= 0 && index < list.size() ? list[index] : QString();
    };
    return part(baudRateTexts(), baudRate) + "," + part(parityLetters(), parity) + ","
           + part(dataBitsTexts(), dataBits) + "," + part(stopBitsTexts(), stopBits);
}

// ---- Com ports -------------------------------------------------------------------------

QStringList systemSerialDevices()
{
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    // Sorting by path fixes which device counts as the N-th when no path is stored for ComN.
    devices.sort();
    return devices;
}

QString comDevice(int comPort, const QStringList& listed)
{
    if (comPort < 1 || comPort > kLastComPort)
        return {};
    const QString stored = GetRegistryValue(kDevicesKey, QString::number(comPort)).trimmed();
    // A stored path wins over the listing; a value that is missing or blank falls back to the
    // listing.
    if (stored != kNoKeyValue && !stored.isEmpty())
        return stored;
    // Example: Com3 with only two listed devices gives an empty text.
    return comPort <= listed.size() ? listed[comPort - 1] : QString();
}

QString comDevice(int comPort)
{
    return comDevice(comPort, systemSerialDevices());
}

// ---- line errors -----------------------------------------------------------------------

QString commErrorText(int code)
{
    QString text;
    switch (code) {
    case 1001: text = "Break signal received"; break;
    case 1004: text = "Framing error"; break;
    case 1006: text = "Port overrun"; break;
    case 1008: text = "Receive buffer overflow"; break;
    case 1009: text = "Parity error"; break;
    case 1010: text = "Transmit buffer full"; break;
    case 1011: text = "Unexpected error retrieving Device Control Block for the port"; break;
    default: break;
    }
    return "Comm Error: " + text;
}

QList<int> lineErrorCodes(const LineErrorCounts& before, const LineErrorCounts& after)
{
    QList<int> codes;
    // Counters are compared for inequality, so any change is reported, and the codes come out in
    // ascending order.
    if (after.brk != before.brk) codes << 1001;
    if (after.frame != before.frame) codes << 1004;
    if (after.overrun != before.overrun) codes << 1006;
    if (after.bufOverrun != before.bufOverrun) codes << 1008;
    if (after.parity != before.parity) codes << 1009;
    return codes;
}

bool readLineErrorCounts(int fd, LineErrorCounts& counts)
{
    serial_icounter_struct icount{};
    // A negative descriptor fails without calling ioctl. TIOCGICOUNT fills the kernel's interrupt
    // counters, and five of them are copied.
    if (fd < 0 || ::ioctl(fd, TIOCGICOUNT, &icount) != 0)
        return false;
    counts.brk = icount.brk;
    counts.frame = icount.frame;
    counts.overrun = icount.overrun;
    counts.bufOverrun = icount.buf_overrun;
    counts.parity = icount.parity;
    return true;
}
