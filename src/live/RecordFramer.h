#pragma once
// Framing of received bytes into station records, for the serial line and for relayed lines.
#include "shared/LineFramer.h"

#include <QByteArray>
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
        Serial, // a record begins at a space (once waiting) and ends at CR, both kept
        Lines   // a record is everything up to and including CR or LF; bare line ends are dropped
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
    bool inRecord() const { return m_mode == Mode::Serial ? m_inRecord : m_lines.inLine(); }
    qsizetype partialLength() const
    {
        return m_mode == Mode::Serial ? m_record.size() : m_lines.partialLength();
    }
    qsizetype partialCapacity() const
    {
        return m_mode == Mode::Serial ? m_record.capacity() : m_lines.partialCapacity();
    }
    qsizetype pendingRecords() const { return qsizetype(m_ready.size()); }
    qint64 droppedRecords() const { return m_dropped + m_lines.droppedLines(); }

private:
    void complete();
    void overflow();

    Mode m_mode;
    LineFramer m_lines{kMaxRecordLength}; // relayed lines
    QByteArray m_record;
    std::deque<QByteArray> m_ready;
    std::deque<bool> m_readyAfterCut;
    bool m_cut = false;     // the next record framed follows a cut
    bool m_waiting = false; // as created: no record begins until the first reset
    bool m_inRecord = false;
    bool m_skipToLineEnd = false; // an overlong record is being skipped up to its CR
    qint64 m_dropped = 0;
};
