/*
 * Turns the error counters that Linux keeps for a serial device into numbered error codes and
 * their status texts. A caller reads the counters with readLineErrorCounts, compares two readings
 * with lineErrorCodes, and shows each code through commErrorText.
 */
#include "LineErrors.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

QString commErrorText(int code)
{
    QString text;
    switch (code) {
    case 1001:
        text = "Break signal received";
        break;
    case 1004:
        text = "Framing error";
        break;
    case 1006:
        text = "Port overrun";
        break;
    case 1008:
        text = "Receive buffer overflow";
        break;
    case 1009:
        text = "Parity error";
        break;
    case 1010:
        text = "Transmit buffer full";
        break;
    case 1011:
        text = "Unexpected error retrieving Device Control Block for the port";
        break;
    default:
        break;
    }
    // A code outside the switch leaves the text empty, giving just "Comm Error: ".
    return "Comm Error: " + text;
}

QList<int> lineErrorCodes(const LineErrorCounts& before, const LineErrorCounts& after)
{
    QList<int> codes;
    // Any difference between the two readings counts, and the codes are appended in ascending
    // order.
    if (after.brk != before.brk)
        codes << 1001;
    if (after.frame != before.frame)
        codes << 1004;
    if (after.overrun != before.overrun)
        codes << 1006;
    if (after.bufOverrun != before.bufOverrun)
        codes << 1008;
    if (after.parity != before.parity)
        codes << 1009;
    return codes;
}

bool readLineErrorCounts(int fd, LineErrorCounts& counts)
{
    serial_icounter_struct icount{};
    // A negative descriptor fails without an ioctl call, and on failure the caller's counts are
    // left unchanged.
    if (fd < 0 || ::ioctl(fd, TIOCGICOUNT, &icount) != 0)
        return false;
    counts.brk = icount.brk;
    counts.frame = icount.frame;
    counts.overrun = icount.overrun;
    counts.bufOverrun = icount.buf_overrun;
    counts.parity = icount.parity;
    return true;
}
