#include "ChartPrint.h"

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shell/Support.h"
#include "shell/TextRules.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QRegularExpression>

namespace {
QString g_printerFile;
std::function<QString(const QString&, const QString&)> g_saveDialog;

struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// PDF text string: literal form, with the three characters that need it escaped.
QByteArray pdfText(const QString& text)
{
    QByteArray out = "(";
    for (char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

// Qt writes Title and Creator only: an incremental update adds the full Info dictionary
// (Author, Title, Subject, Keywords, Creator) without touching what Qt wrote.
bool addInfo(QByteArray& pdf, const QString& title, const QString& subject)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (startxref < 0 || trailer < 0)
        return false;
    const QByteArray trailerText = pdf.mid(trailer, startxref - trailer);
    const auto size = QRegularExpression(R"(/Size\s+(\d+))").match(QString::fromLatin1(trailerText));
    const auto root = QRegularExpression(R"(/Root\s+(\d+\s+\d+\s+R))").match(QString::fromLatin1(trailerText));
    const auto prev = QRegularExpression(R"(startxref\s+(\d+))").match(QString::fromLatin1(pdf.mid(startxref)));
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return false;
    const int object = size.captured(1).toInt();
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    const qsizetype offset = pdf.size();
    pdf += QByteArray::number(object) + " 0 obj\n<<\n/Author " + pdfText("Cirrodyn") + "\n/Title "
        + pdfText(title) + "\n/Subject " + pdfText(subject) + "\n/Keywords "
        + pdfText("Cirrodyn, Pluvex, Nubilo") + "\n/Creator " + pdfText("Cirrodyn")
        + "\n>>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n" + QByteArray::number(object) + " 1\n"
        + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root "
        + root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev "
        + prev.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";
    return true;
}

void paintPage(QPainter& p, const QRectF& page, const ChartPicture& picture, const QDateTime& at)
{
    // Units are tenths of a millimetre from the page's top left corner.
    constexpr double kRightMargin = 100;
    QFont font("Liberation Sans");
    font.setPointSizeF(10);
    p.setFont(font);
    p.setPen(Qt::black);
    const double lineHeight = QFontMetricsF(font, p.device()).height();
    const QRectF line(100, 100, page.width() - kRightMargin - 100, lineHeight);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, formatDateTime(at, "dddd - mmmm dd, yyyy"));
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, formatDateTime(at, "H:mm:ssam/pm"));
    const QRectF chart(100, line.bottom() + 50, picture.twips.width() / 10.0,
                       picture.twips.height() / 10.0);
    p.drawImage(chart, picture.image);
}
}

QString chartPdfTarget(const QString& chosen)
{
    return GetExtension(chosen) == "pdf" ? chosen : chosen + ".pdf";
}

QString chartPdfProposedName(const QString& title, const QDate& today)
{
    return title + " " + today.toString(u"yyyy-MM-dd");
}

bool writeChartPdf(const QString& path, const QString& title, const ChartPicture& picture,
                   const QDateTime& at, QString* error)
{
    const QString docTitle = "Cirrodyn - " + title;
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        writer.setTitle(docTitle);
        writer.setCreator("Cirrodyn");
        writer.setResolution(254);   // one unit is a tenth of a millimetre
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = "The PDF document could not be started.";
            return false;
        }
        paintPage(painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())), picture, at);
        painter.end();
    }
    if (!addInfo(pdf, docTitle, title)) {
        if (error)
            *error = "The PDF document could not be completed.";
        return false;
    }
    // Written beside the target and renamed over it only when whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void setChartSaveDialog(std::function<QString(const QString&, const QString&)> answer)
{
    g_saveDialog = std::move(answer);
}

void setChartPrinterFile(const QString& path) { g_printerFile = path; }

void printChart(const ChartPicture& picture)
{
    BusyPointer busy;
    QPrinter printer(QPrinter::HighResolution);
    if (!g_printerFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(g_printerFile);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        MsgBox("No printer is set up: the chart was not printed.", vbExclamation, "Cirrodyn - Print");
        return;
    }
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer)) {
        MsgBox("The printer did not take the chart.", vbExclamation, "Cirrodyn - Print");
        return;
    }
    // At its size on screen: twips are 1/1440 inch.
    const double scale = printer.resolution() / 1440.0;
    painter.drawImage(QRectF(0, 0, picture.twips.width() * scale, picture.twips.height() * scale),
                      picture.image);
    if (!painter.end())
        MsgBox("The printer did not take the chart.", vbExclamation, "Cirrodyn - Print");
}

void saveChartAsPdf(QWidget* owner, const QString& title, const std::function<ChartPicture()>& picture)
{
    BusyPointer busy;
    QString folder = GetRegistryValue("SOFTWARE\\Borvenn\\RaceLog\\Path", "0");
    if (folder == kNoKeyValue)
        folder = programFolder();
    const QString proposed = QDir(folder).filePath(chartPdfProposedName(title, clockToday()));
    QApplication::restoreOverrideCursor();
    const QString dialogTitle = "PDF " + title + " Export";
    const QString chosen = g_saveDialog ? g_saveDialog(dialogTitle, proposed)
                                        : QFileDialog::getSaveFileName(
                                              owner, dialogTitle, proposed,
                                              "Adobe Acrobat Files (*.pdf);;All Files (*.*)");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Windows repaint after the dialog before the chart is taken.
    QCoreApplication::processEvents();
    if (chosen.isEmpty())
        return;
    const QString target = chartPdfTarget(chosen);
    QString error;
    if (!writeChartPdf(target, title, picture(), clockNow(), &error))
        MsgBox("Unable to write the PDF file\n" + QDir::toNativeSeparators(target) + "\n\n" + error,
               vbExclamation, "Cirrodyn - PDF Export");
}
