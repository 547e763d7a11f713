/*
 * Frames received bytes into records one chunk at a time, keeping its place between calls in
 * m_inRecord, m_waiting and m_skipToLineEnd. In serial mode a record starts at the first space
 * after waiting is set and ends at CR; in lines mode it runs up to CR or LF. Finished records
 * queue in m_ready, with a matching cut flag, until takeRecord removes them. A record that reaches
 * kMaxRecordLength is thrown away by overflow.
 */
#include "RecordFramer.h"

#include <algorithm>
#include <cstring>

void RecordFramer::append(const char* data, qsizetype size)
{
    const char* const end = data + size;
    const char* p = data;
    while (p < end) {
        if (m_mode == Mode::Serial) {
            if (m_inRecord) {
                const void* cr = std::memchr(p, '\r', size_t(end - p));
                const char* stop = cr ? static_cast<const char*>(cr) + 1 : end;
                // Each append is bounded so the buffer never exceeds kMaxRecordLength. Example:
                // with 1020 bytes held and 10 new bytes without a CR, only 4 are taken, the size
                // reaches 1024 and the record is dropped.
                const qsizetype take = std::min<qsizetype>(stop - p, kMaxRecordLength - m_record.size());
                m_record.append(p, take);
                p += take;
                if (m_record.endsWith('\r'))
                    complete();
                else if (m_record.size() >= kMaxRecordLength)
                    overflow();
            } else if (m_waiting) {
                const void* space = std::memchr(p, ' ', size_t(end - p));
                if (!space)
                    return;
                p = static_cast<const char*>(space) + 1;
                // The space that opens the record is kept as its first byte.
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
    if (afterCut)
        *afterCut = false;
    if (m_ready.empty())
        return {};
    QByteArray record = std::move(m_ready.front());
    m_ready.pop_front();
    // The cut flag is removed together with its record, so the two deques stay the same length.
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
    // Beyond kMaxPendingRecords the oldest record is dropped and counted in m_dropped.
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
    if (m_mode == Mode::Serial) {
        // In serial mode the next record starts at the next space and is marked as following a
        // cut, because it may begin inside the dropped text.
        m_waiting = true;
        m_cut = true;
    } else
        m_skipToLineEnd = true;
}

void RecordFramer::reset()
{
    m_record = QByteArray();
    m_ready.clear();
    m_readyAfterCut.clear();
    m_inRecord = false;
    m_waiting = true;
    // Only serial mode flags the first record after a reset, since that record may be the tail of
    // one the reset cut short.
    m_cut = m_mode == Mode::Serial;
    m_skipToLineEnd = false;
}

