#pragma once
// Cuts received bytes into lines, as Cirrodyn's relay client and Nubilo both read them. A line
// ends at its first CR or LF, which it keeps; the run of further CR and LF bytes behind it goes
// to the caller's own rule for line ends. A line that reaches maxLine bytes without its line end
// is dropped up to that line end.
#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>

class LineFramer {
public:
    explicit LineFramer(qsizetype maxLine) : m_max(maxLine) {}

    // onLine(const QByteArray& line) -> bool: whether the line was taken. onLineEnd(bytes, taken)
    // gets the line-end bytes behind a line and whether that line was taken.
    template <typename OnLine, typename OnLineEnd>
    void append(const char* p, qsizetype n, OnLine&& onLine, OnLineEnd&& onLineEnd)
    {
        const char* const end = p + n;
        while (p < end) {
            if (m_inLineEnd) {
                const char* text = std::find_if_not(p, end, isLineEnd);
                if (text > p)
                    onLineEnd(QByteArrayView(p, text - p), m_lastTaken);
                p = text;
                if (p < end)
                    m_inLineEnd = false;
                continue;
            }
            const char* lineEnd = std::find_if(p, end, isLineEnd);
            const char* stop = lineEnd < end ? lineEnd + 1 : end;
            if (m_discarding) {
                p = stop;
                if (lineEnd < end)
                    endLine(false);
                continue;
            }
            const qsizetype take = std::min<qsizetype>(stop - p, m_max - m_line.size());
            m_line.append(p, take);
            p += take;
            if (isLineEnd(m_line.back())) {
                const bool taken = onLine(std::as_const(m_line));
                m_line.resize(0);
                endLine(taken);
            } else if (m_line.size() >= m_max) {
                m_line.resize(0);
                m_discarding = true;
                ++m_dropped;
            }
        }
    }

    // Drops the line being assembled; what comes next begins a line (leading line ends are
    // dropped).
    void reset()
    {
        m_line = QByteArray();
        m_discarding = false;
        m_inLineEnd = true;
        m_lastTaken = false;
    }

    bool inLine() const { return !m_inLineEnd && !m_discarding; }
    qsizetype partialLength() const { return m_line.size(); }
    qsizetype partialCapacity() const { return m_line.capacity(); }
    // Lines dropped for being too long.
    qint64 droppedLines() const { return m_dropped; }

    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

private:
    void endLine(bool taken)
    {
        m_discarding = false;
        m_inLineEnd = true;
        m_lastTaken = taken;
    }

    qsizetype m_max;
    QByteArray m_line;
    bool m_discarding = false;
    bool m_inLineEnd = true; // CR and LF bytes here end the line before (none at first)
    bool m_lastTaken = false;
    qint64 m_dropped = 0;
};
