/*
 * Splits received bytes into records in one of two modes and queues them until the caller takes
 * them. In serial mode append walks the buffer as a small state machine: it waits for a space,
 * collects up to CR, or skips an overlong record up to its CR. In lines mode the bytes go to the
 * LineFramer, and each line it yields is queued. complete queues a finished record together with
 * its after-cut flag in two deques kept the same length, which takeRecord pops together. A new
 * framer is neither waiting nor in a record, so serial mode frames nothing until reset is called.
 */
#include "live/RecordFramer.h"

#include <algorithm>
#include <cstring>

void RecordFramer::append(const char* data, qsizetype size)
{
    const char* const end = data + size;
    const char* p = data;
    // State persists across calls, so one record may span many appends.
    while (p < end) {
        if (m_mode == Mode::Serial) {
            if (m_skipToLineEnd) {
                // The rest of an overlong record: no piece of it may pass for a record.
                const void* cr = std::memchr(p, '\r', size_t(end - p));
                // With no CR in this chunk, the whole rest is discarded and skipping continues
                // into the next append.
                if (!cr)
                    return;
                p = static_cast<const char*>(cr) + 1;
                m_skipToLineEnd = false;
                m_waiting = true;
            } else if (m_inRecord) {
                const void* cr = std::memchr(p, '\r', size_t(end - p));
                const char* stop = cr ? static_cast<const char*>(cr) + 1 : end;
                // The take is capped by the room left: with 1000 bytes held and 50 before the CR,
                // only 24 are taken. The record then reaches 1024 bytes without a CR, so overflow
                // skips the rest.
                const qsizetype take =
                    std::min<qsizetype>(stop - p, kMaxRecordLength - m_record.size());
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
                // The space that opens a record is kept as its first byte.
                m_record = QByteArrayLiteral(" ");
                m_waiting = false;
                m_inRecord = true;
            } else {
                // This state is reached only by a framer as created, before any reset.
                return; // outside a record and not waiting: everything is dropped
            }
        } else {
            // Line ends behind a record are dropped.
            m_lines.append(
                p, end - p,
                [this](const QByteArray& line) {
                    // Each yielded line goes through complete, so relayed lines share the queue
                    // limit and drop count of serial records.
                    m_record = line;
                    complete();
                    return true;
                },
                [](QByteArrayView, bool) {});
            return;
        }
    }
}

// An empty queue gives an empty array with afterCut false.
QByteArray RecordFramer::takeRecord(bool* afterCut)
{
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
    // With 256 records queued, pushing a 257th drops the oldest and counts it in m_dropped.
    m_ready.push_back(std::move(m_record));
    m_readyAfterCut.push_back(m_cut);
    // Only the first record completed after a reset carries the cut flag.
    m_cut = false;
    m_record = QByteArray();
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
    m_skipToLineEnd = true;
}

void RecordFramer::reset()
{
    m_record = QByteArray();
    m_ready.clear();
    m_readyAfterCut.clear();
    m_inRecord = false;
    m_waiting = true;
    // The cut flag is set only in serial mode: the first bytes after a reset may be the tail of a
    // record cut short.
    m_cut = m_mode == Mode::Serial;
    m_skipToLineEnd = false;
    m_lines.reset();
}
