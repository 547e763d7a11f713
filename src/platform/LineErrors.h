#pragma once
// Line errors of a serial device: the counters Linux keeps and the texts of their codes.
#include <QList>
#include <QString>

// The status text of a line error: "Comm Error: " and the text of the code (empty for a code
// without a text).
QString commErrorText(int code);

// Line error counters of a serial device, as Linux keeps them (TIOCGICOUNT).
struct LineErrorCounts {
    int brk = 0;        // 1001 Break signal received
    int frame = 0;      // 1004 Framing error
    int overrun = 0;    // 1006 Port overrun
    int bufOverrun = 0; // 1008 Receive buffer overflow
    int parity = 0;     // 1009 Parity error
};
// The codes whose counters rose from `before` to `after`, in the order of the codes.
QList<int> lineErrorCodes(const LineErrorCounts& before, const LineErrorCounts& after);
// Reads the counters of an open device; false when its driver keeps none (pseudo-terminals).
bool readLineErrorCounts(int fd, LineErrorCounts& counts);
