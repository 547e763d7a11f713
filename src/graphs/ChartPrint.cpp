/*
 * Turns a chart window's image into a printed page or a one-page PDF, both built through the print
 * layer. printChart sends a bare page, with the image at its on-screen size, to the default
 * printer or to the PDF file a test has set. saveChartAsPdf proposes a name in the race-log folder
 * and gets a path from the Save As dialog or a test's answer. It then ensures the name ends in
 * .pdf and writes the dated page that chartPage lays out. The two test seams are file-level state,
 * read afresh on each call.
 */
#include "ChartPrint.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PrintLayer.h"
#include "racelog/RaceLogFolder.h"
#include "shared/Support.h"
#include "shared/TextRules.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
// While not empty, printChart writes a PDF here and skips the check for a default printer.
QString g_printerFile;
// While set, saveChartAsPdf calls this instead of QFileDialog, with the dialog title and proposed
// path.
std::function<QString(const QString&, const QString&)> g_saveDialog;

// Sets the wait cursor for the object's lifetime; Qt keeps overrides as a stack, so each restore
// undoes exactly one set.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// The chart page: landscape US Letter, the date and time of writing on one line at the top, the
// chart below it at its size on screen (a twip is 1/1440 inch: twips / 10 as tenths of a mm).
printlayer::Document chartPage(const QString& title, const ChartPicture& picture,
                               const QDateTime& at)
{
    using namespace printlayer;
    constexpr double kRightMargin = 100;
    Document doc;
    doc.info = {"Cirrodyn - " + title, "Cirrodyn", title, "Cirrodyn, Pluvex, Nubilo", "Cirrodyn"};
    // Page size in tenths of a millimetre: 279.4 by 215.9 mm.
    doc.setPageSize(2794, 2159);
    // The output area ends kRightMargin (10 mm) short of the right edge, so the right-aligned time
    // stops there.
    doc.setOutputArea(QRectF(QPointF(0, 0), QPointF(2794 - kRightMargin, 2159)));
    doc.style().penWidth = 0;
    const double right = doc.outputArea().right();
    // Date and time are written at the same point across the same span, the date left-aligned and
    // the time right-aligned, so they share one line.
    doc.write(100, 100, right, kFree, formatDateTime(at, "dddd - mmmm dd, yyyy"));
    doc.style().align = Align::Right;
    doc.write(100, 100, right, kFree, formatDateTime(at, "H:mm:ssam/pm"));
    doc.style().align = Align::Left;
    // lastObject is the time text just written, so the picture starts 5 mm below it.
    const double top = doc.lastObject().bottom() + 50;
    // Example: a chart 14400 twips wide takes 1440 units across, from x 100 to 1540.
    doc.picture(100, top, 100 + picture.twips.width() / 10.0, top + picture.twips.height() / 10.0,
                picture.image);
    return doc;
}
} // namespace

QString chartPdfTarget(const QString& chosen)
{
    // Example: "speed" becomes "speed.pdf", while "speed.pdf" is kept as it is.
    return GetExtension(chosen) == "pdf" ? chosen : chosen + ".pdf";
}

QString chartPdfProposedName(const QString& title, const QDate& today)
{
    // The yyyy-MM-dd form is zero-padded, so names proposed on different days sort by date.
    return title + " " + today.toString(u"yyyy-MM-dd");
}

bool writeChartPdf(const QString& path, const QString& title, const ChartPicture& picture,
                   const QDateTime& at, QString* error)
{
    return chartPage(title, picture, at).writePdf(path, error);
}

void setChartSaveDialog(std::function<QString(const QString&, const QString&)> answer)
{
    g_saveDialog = std::move(answer);
}

void setChartPrinterFile(const QString& path)
{
    g_printerFile = path;
}

void printChart(const ChartPicture& picture)
{
    BusyPointer busy;
    QPrinter printer(QPrinter::HighResolution);
    // A test file wins over the printer; with neither a test file nor a default printer, the user
    // is told and nothing is printed.
    if (!g_printerFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(g_printerFile);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        MsgBox("No printer is set up: the chart was not printed.", vbExclamation,
               "Cirrodyn - Print");
        return;
    }
    // Landscape, the chart at the top left corner at its size on screen.
    printlayer::Document doc;
    doc.setPageSize(2794, 2159);
    // The twips are converted to tenths of a millimetre at 254 per 1440: a 1440-twip side becomes
    // 254 units, or 25.4 mm.
    doc.picture(0, 0, picture.twips.width() * 254.0 / 1440, picture.twips.height() * 254.0 / 1440,
                picture.image);
    if (!doc.print(printer))
        MsgBox("The printer did not take the chart.", vbExclamation, "Cirrodyn - Print");
}

void saveChartAsPdf(QWidget* owner, const QString& title,
                    const std::function<ChartPicture()>& picture)
{
    BusyPointer busy;
    // The proposal joins the race-log folder with the title and today's date, with no extension.
    const QString proposed =
        QDir(raceLogFolder()).filePath(chartPdfProposedName(title, clockToday()));
    // The wait cursor is lifted while the dialog is open and set again after it; the BusyPointer
    // destructor then restores that second override, so the stack stays balanced.
    QApplication::restoreOverrideCursor();
    const QString dialogTitle = "PDF " + title + " Export";
    const QString chosen =
        g_saveDialog ? g_saveDialog(dialogTitle, proposed)
                     : QFileDialog::getSaveFileName(owner, dialogTitle, proposed,
                                                    "Adobe Acrobat Files (*.pdf);;All Files (*.*)");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Windows repaint after the dialog before the chart is taken.
    QCoreApplication::processEvents();
    // An empty path means Cancel: nothing is written.
    if (chosen.isEmpty())
        return;
    // The target may differ from the name chosen only by an added ".pdf".
    const QString target = chartPdfTarget(chosen);
    // The dialog asked only of the name chosen; the file written may be another one.
    if (target != chosen && !printlayer::mayReplaceFile(target, "Cirrodyn - PDF Export"))
        return;
    QString error;
    // picture() is called only now, after the windows have repainted. A failure shows the native
    // path and the print layer's reason.
    if (!writeChartPdf(target, title, picture(), clockNow(), &error))
        MsgBox("Unable to write the PDF file\n" + QDir::toNativeSeparators(target) + "\n\n" + error,
               vbExclamation, "Cirrodyn - PDF Export");
}
