#pragma once
// Printing a chart window's image and writing it as the one-page chart PDF: landscape US Letter,
// the date and time of writing on one line at the top, the chart below it at its size on screen
// (twips / 10 in tenths of a millimetre), drawn through the program's print layer.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

class QWidget;

struct ChartPicture {
    QImage image;
    QSize twips; // the chart's size on screen, in twips
};

// Prints the picture on the default printer at its size on screen. Says it when that fails.
void printChart(const ChartPicture& picture);

// The Save As dialog ("PDF <title> Export"), then the PDF of picture() taken after the dialog has
// closed. Cancel does nothing; a failed write is said and leaves an existing file as it was.
void saveChartAsPdf(QWidget* owner, const QString& title,
                    const std::function<ChartPicture()>& picture);

// The file name the PDF goes to: ".pdf" appended unless the name's last three characters are
// exactly "pdf".
QString chartPdfTarget(const QString& chosen);
// Proposed name: the title, a blank and today as yyyy-MM-dd.
QString chartPdfProposedName(const QString& title, const QDate& today);

// Writes the chart PDF to path (through the print layer: a temporary file beside it, renamed
// over path only when complete). False with a reason when it fails.
bool writeChartPdf(const QString& path, const QString& title, const ChartPicture& picture,
                   const QDateTime& at, QString* error = nullptr);

// Test seam: while set, this answers the Save As dialog (title, proposed path) -> chosen path,
// empty for Cancel.
void setChartSaveDialog(std::function<QString(const QString&, const QString&)> answer);
// Test seam: while set, printChart prints into this PDF file instead of the default printer.
void setChartPrinterFile(const QString& path);
