#include "TimeSlip.h"

#include "RaceLogModel.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

std::vector<TimeSlipRecord> timeSlips;
qint32 timeSlipIndex = -2;
qint32 timeSlipUpper = -1;

namespace {
// The reader's comma-separated items: a comma or a line end ends an item, blanks before an item
// are skipped, a quoted item runs to the closing quote and whatever follows it up to the next
// comma or line end is dropped, an unquoted item loses its trailing spaces. Blank lines carry no
// items; a comma before a line end or the end of the text ends one empty item.
class ItemReader {
public:
    explicit ItemReader(const QString& text) : m_text(text), m_n(text.size()) {}

    // True when at least one more item follows.
    bool moreItems()
    {
        if (m_afterComma)
            return true;
        skipBlanks(true);
        return m_pos < m_n;
    }

    bool next(QString& item)
    {
        if (!m_afterComma)
            skipBlanks(true);
        else
            skipBlanks(false);
        if (m_pos >= m_n) {
            if (!m_afterComma)
                return false;
            m_afterComma = false;
            item.clear();
            return true;
        }
        const QChar* s = m_text.constData();
        if (isLineEnd(s[m_pos])) { // only right after a comma: an empty item
            item.clear();
            endItem();
            return true;
        }
        if (s[m_pos] == u'"') {
            const qsizetype start = m_pos + 1;
            qsizetype end = m_text.indexOf(u'"', start);
            if (end < 0)
                end = m_n;
            item = m_text.mid(start, end - start);
            m_pos = end < m_n ? end + 1 : m_n;
            while (m_pos < m_n && s[m_pos] != u',' && !isLineEnd(s[m_pos]))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_n && s[m_pos] != u',' && !isLineEnd(s[m_pos]))
                ++m_pos;
            qsizetype end = m_pos;
            while (end > start && s[end - 1] == u' ')
                --end;
            item = m_text.mid(start, end - start);
        }
        endItem();
        return true;
    }

private:
    static bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

    void skipBlanks(bool lineEndsToo)
    {
        const QChar* s = m_text.constData();
        while (m_pos < m_n
               && (s[m_pos] == u' ' || s[m_pos] == u'\t' || (lineEndsToo && isLineEnd(s[m_pos]))))
            ++m_pos;
    }

    // Consumes the comma or line end that ends an item.
    void endItem()
    {
        const QChar* s = m_text.constData();
        m_afterComma = false;
        if (m_pos >= m_n)
            return;
        if (s[m_pos] == u',') {
            ++m_pos;
            m_afterComma = true;
        } else if (s[m_pos] == u'\r') {
            ++m_pos;
            if (m_pos < m_n && s[m_pos] == u'\n')
                ++m_pos;
        } else if (s[m_pos] == u'\n') {
            ++m_pos;
        }
    }

    const QString& m_text;
    qsizetype m_n;
    qsizetype m_pos = 0;
    bool m_afterComma = false;
};

// The reader's file is UTF-8 when it decodes as such, otherwise single-byte text.
QString decodeLog(const QByteArray& content)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(content);
    if (utf8.hasError())
        return QString::fromLatin1(content);
    return text;
}

bool readRecord(ItemReader& reader, TimeSlipRecord& record)
{
    for (QString& field : record)
        if (!reader.next(field))
            return false;
    return true;
}

void showImportError()
{
    MsgBox(QStringLiteral("Error:\r\n  Unable to import race log file!\r\n\r\n"
                          "  Please try closing the file if it is open or select\r\n"
                          "  a valid formated Slipcard Race Log CSV file"),
           vbCritical, QStringLiteral("Cirrodyn - Slipreader Import"));
}

// Minutes since a fixed day, with both moments cut to their minute.
qint64 wholeMinutes(const QDateTime& at)
{
    return at.date().toJulianDay() * 1440 + at.time().hour() * 60 + at.time().minute();
}
} // namespace

void resetTimeSlips()
{
    timeSlips.clear();
    timeSlipIndex = -2;
    timeSlipUpper = -1;
}

bool readTimeSlips(const QByteArray& content)
{
    resetTimeSlips();
    const QString text = decodeLog(content);
    ItemReader reader(text);
    // A rough guess of the record count spares most regrowth on large logs.
    timeSlips.reserve(size_t(content.size() / 80 + 2));
    while (reader.moreItems()) {
        timeSlipIndex += 2;
        timeSlipUpper += 2;
        timeSlips.resize(size_t(timeSlipUpper) + 1);
        if (!readRecord(reader, timeSlips[size_t(timeSlipIndex)])
            || !readRecord(reader, timeSlips[size_t(timeSlipUpper)])) {
            resetTimeSlips();
            return false;
        }
        // An empty category in the second record of a later pair ends the log.
        if (timeSlips[size_t(timeSlipUpper)][2].isEmpty() && timeSlipUpper - 2 >= 1) {
            timeSlipIndex -= 2;
            timeSlipUpper -= 2;
            timeSlips.resize(size_t(timeSlipUpper) + 1);
            break;
        }
    }
    return true;
}

bool loadTimeSlips()
{
    const QString path = GetRegistryValue(kSlipreaderKey, QStringLiteral("LogFile"));
    if (path == kNoKeyValue || !QFileInfo(path).isFile())
        return false;
    resetTimeSlips();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showImportError();
        return false;
    }
    const QByteArray content = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    if (!readWhole || !readTimeSlips(content)) {
        resetTimeSlips();
        showImportError();
        return false;
    }
    return true;
}

qint32 FindTimeSlip(const QDateTime& runMoment, const QString& carNumber)
{
    if (!loadTimeSlips() || !runMoment.isValid())
        return -1;
    const qint64 run = wholeMinutes(runMoment);
    for (qint32 i = 0; i <= timeSlipUpper; ++i) {
        const TimeSlipRecord& slip = timeSlips[size_t(i)];
        if (slip[4] != carNumber)
            continue;
        const auto at = parseDateTime(slip[1]);
        if (!at)
            continue;
        const qint64 diff = wholeMinutes(*at) - run;
        if (diff > -15 && diff < 15)
            return i;
    }
    return -1;
}

bool applyTimeSlip(RaceLogModel& log, qint64 row, const TimeSlipRecord& slip)
{
    if (row < 1 || row >= log.Rows())
        return false;
    if (const auto at = parseDateTime(slip[1]))
        log.setTextMatrix(row, LogCol::Time, formatDateTime(*at, QStringLiteral("hh:mmam/pm")));
    if (slip[6] == QLatin1String("L"))
        log.setTextMatrix(row, LogCol::Lane, QStringLiteral("Left"));
    else if (slip[6] == QLatin1String("R"))
        log.setTextMatrix(row, LogCol::Lane, QStringLiteral("Right"));
    const std::pair<int, int> copies[] = {
        {LogCol::RT, 9},       {LogCol::ft60, 10},   {LogCol::ft330, 11},
        {LogCol::ft660, 12},   {LogCol::mph660, 13}, {LogCol::ft1000, 14},
        {LogCol::mph1000, 15}, {LogCol::ft1320, 16}, {LogCol::mph1320, 17},
    };
    for (const auto& [column, field] : copies)
        log.setTextMatrix(row, column, slip[size_t(field)]);
    return true;
}
