// The print layer: text measured in tenths of a millimetre, relative positions, pages, the
// picture of a page and the PDF with its document information.
#include "platform/PrintLayer.h"
#include "support/ReportSupport.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printlayer;

namespace {
// A helper that returns a program's output; the tests use it to run pdfinfo and pdftotext on the
// written files.
const auto run = reportsupport::programOutput;
}

TEST(PrintLayer, SheetFontsAreTheMetricTwinsFromDebian)
{
    struct Case {
        const char* name;
        const char* family;
    };
    // An empty name falls back to Liberation Sans.
    const Case cases[] = {{"Arial", "Liberation Sans"},
                          {"Arial Narrow", "Liberation Sans Narrow"},
                          {"Tahoma", "DejaVu Sans Condensed"},
                          {"", "Liberation Sans"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawingFamily(c.name), c.family);
        // Fails when the mapped family is not installed, so a missing font package shows up here
        // and not as a shifted layout.
        EXPECT_TRUE(QFontDatabase::families().contains(c.family)) << "font package missing";
    }
}

TEST(PrintLayer, TextBoxesMeasureInTenthsOfAMillimetre)
{
    Document doc;
    doc.style().fontName = "Arial";
    struct Case {
        double points;
        double low;
        double high;
    };
    // One line of Arial is about 1.15 times the point size: 10 pt = 3.53 mm -> about 40.
    const Case cases[] = {{5, 18, 23}, {8, 30, 36}, {10, 38, 45}, {15, 57, 68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        doc.style().fontSize = c.points;
        // A positive third argument is the right edge, so the box spans 100 to 300. kFree lets the
        // height follow the text, and one line measures exactly lineHeight.
        const QRectF box = doc.measure(100, 200, 300, kFree, "N");
        EXPECT_DOUBLE_EQ(box.left(), 100);
        EXPECT_DOUBLE_EQ(box.top(), 200);
        EXPECT_DOUBLE_EQ(box.right(), 300);
        EXPECT_GT(box.height(), c.low);
        EXPECT_LT(box.height(), c.high);
        EXPECT_DOUBLE_EQ(box.height(), doc.lineHeight());
    }
    // Text wider than its box wraps onto more lines and the free height grows with it.
    doc.style().fontSize = 10;
    // 170 tenths (17 mm) holds the short text on one line, while the long heading takes at least
    // three; 2.9 leaves room for rounding.
    const double one = doc.measure(0, 0, 170, kFree, "60'").height();
    const double more =
        doc.measure(0, 0, 170, kFree, "a long heading that needs three lines").height();
    EXPECT_GE(more, 2.9 * one);
    // Measuring leaves the last object alone.
    EXPECT_TRUE(doc.lastObject().isNull());
}

TEST(PrintLayer, RelativePositionsFollowTheLastObject)
{
    Document doc;
    doc.style().fontSize = 10;
    const QRectF first = doc.write(10, 10, 180, kFree, "RUN");
    // A negative third argument is a width, not a right edge: -170 gives a box 170 wide that
    // starts at the previous object's right edge and top.
    const QRectF second = doc.write(kLastRight, kLastTop, -170, kFree, "TIME");
    EXPECT_DOUBLE_EQ(second.left(), first.right());
    EXPECT_DOUBLE_EQ(second.top(), first.top());
    EXPECT_DOUBLE_EQ(second.width(), 170);
    const QRectF below = doc.write(10, kLastBottom, 180, kFree, "1");
    EXPECT_DOUBLE_EQ(below.top(), second.bottom());
    doc.setLastBottom(below.bottom() + 20);
    EXPECT_DOUBLE_EQ(doc.write(10, kLastBottom, 180, kFree, "2").top(), below.bottom() + 20);
}

TEST(PrintLayer, PagesBreakAndOverflowIsToldBeforeDrawing)
{
    Document doc;
    // The output area runs from (100,100) to (2060,2694) in tenths of a millimetre.
    doc.setOutputArea(QRectF(QPointF(100, 100), QPointF(2060, 2694)));
    doc.style().fontSize = 15;
    // At 15 pt a line is about 61 tenths, so from 2600 it ends near 2661, inside 2694, and from
    // 2680 it passes it. Neither call draws, so the document stays empty.
    EXPECT_FALSE(doc.wouldOverflow(100, 2600, 140, kFree, "N"));
    EXPECT_TRUE(doc.wouldOverflow(100, 2680, 140, kFree, "N"));
    EXPECT_TRUE(doc.isEmpty());
    // An empty document already counts one page.
    EXPECT_EQ(doc.pageCount(), 1);
    doc.write(100, 100, 500, kFree, "one");
    doc.pageBreak();
    doc.write(100, 100, 500, kFree, "two");
    doc.pageBreak();
    // Each pageBreak adds a page and makes it current.
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.currentPage(), 3);
    struct Case {
        int asked;
        int current;
    };
    // Out-of-range pages are clamped: 0 goes to page 1 and 9 goes to the last page, 3.
    for (const Case c : {Case{1, 1}, Case{0, 1}, Case{9, 3}, Case{2, 2}}) {
        doc.setCurrentPage(c.asked);
        EXPECT_EQ(doc.currentPage(), c.current);
    }
}

TEST(PrintLayer, PageRendersWhatWasDrawn)
{
    Document doc;
    doc.style().backMode = BackMode::Solid;
    doc.style().backColor = Qt::black;
    doc.style().textColor = Qt::white;
    // With a positive fourth argument the box is 100 to 600 across and 100 to 300 down; the solid
    // mode fills it black behind the white text.
    doc.write(100, 100, 600, 300, "HEAD", true);
    doc.style().backMode = BackMode::Transparent;
    doc.style().penColor = QColor(192, 0, 0);
    doc.style().penWidth = 10;
    // A 10-tenth (1 mm) pen with a transparent fill, so the frame does not cover the box inside
    // it.
    doc.rectangle(50, 50, 700, 400);
    // 0.5 pixel per tenth of a millimetre.
    QImage image(int(doc.pageWidth() / 2), int(doc.pageHeight() / 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.renderPage(painter, 1, 0.5);
    painter.end();
    // Pixels are halved tenths: (250,130) is (500,260), inside the box; (35,100) is x 70, between
    // the frame at 50 and the box at 100; (25,100) lies on the frame; and (800,800) is outside
    // both.
    EXPECT_EQ(image.pixelColor(250, 130), QColor(Qt::black)); // inside the solid box
    EXPECT_EQ(image.pixelColor(35, 100), QColor(Qt::white));  // between box and frame
    EXPECT_EQ(image.pixelColor(25, 100), QColor(192, 0, 0));  // on the 1 mm dark red frame
    EXPECT_EQ(image.pixelColor(400, 400), QColor(Qt::white)); // outside
    // The heading text is white on the black box.
    bool whiteText = false;
    // The search covers tenths 100 to 240 across and 100 to 140 down, the top-left of the box
    // where the heading starts.
    for (int x = 50; x < 120 && !whiteText; ++x)
        for (int y = 50; y < 70 && !whiteText; ++y)
            whiteText = image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(whiteText);
}

TEST(PrintLayer, PdfCarriesItsPagesTextAndInformation)
{
    QTemporaryDir dir;
    Document doc;
    // The fields are title, author, subject, keywords and creator, in the order the pdfinfo checks
    // below read them.
    doc.info = {"Cirrodyn - Viewer", "Cirrodyn", "Cirrodyn", "Cirrodyn, Pluvex, Nubilo",
                "Cirrodyn"};
    doc.write(100, 100, 800, kFree, "first page");
    doc.pageBreak();
    doc.write(100, 100, 800, kFree, "second page");
    const QString path = dir.filePath("two.pdf");
    QString error;
    ASSERT_TRUE(doc.writePdf(path, &error)) << error.toStdString();
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Cirrodyn - Viewer\n")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Cirrodyn\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Subject:\\s+Cirrodyn\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Keywords:\\s+Cirrodyn, Pluvex, Nubilo\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Cirrodyn\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1.4\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792"))); // US Letter
    const QString text = run("pdftotext", {"-layout", path, "-"});
    // The first page's text comes before the second's; the next check catches a missing first
    // text, whose -1 would otherwise pass.
    EXPECT_LT(text.indexOf("first page"), text.indexOf("second page"));
    EXPECT_GE(text.indexOf("first page"), 0);
    // Only the finished file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"two.pdf"});
}

TEST(PrintLayer, PrinterGetsThePagesOfItsRange)
{
    QTemporaryDir dir;
    Document doc;
    doc.write(100, 100, 800, kFree, "alpha");
    doc.pageBreak();
    doc.write(100, 100, 800, kFree, "bravo");
    doc.pageBreak();
    doc.write(100, 100, 800, kFree, "charlie");
    struct Case {
        int from;
        int to;
        const char* pages;
        const char* text;
    };
    // A from-to of 0 to 0 prints every page, 2 to 2 prints only the second, and 2 to 9 is cut at
    // the last page, giving bravo and charlie.
    const Case cases[] = {
        {0, 0, "3", "alpha bravo charlie"}, {2, 2, "1", "bravo"}, {2, 9, "2", "bravo charlie"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        const QString path = dir.filePath(QString("printed-%1-%2.pdf").arg(c.from).arg(c.to));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFromTo(c.from, c.to);
        int pagesDone = 0;
        // The callback runs once for each page sent to the printer.
        ASSERT_TRUE(doc.print(printer, [&] { ++pagesDone; }));
        EXPECT_EQ(QString::number(pagesDone), c.pages);
        EXPECT_TRUE(run("pdfinfo", {path})
                        .contains(QRegularExpression(QString("Pages:\\s+%1\n").arg(c.pages))));
        // simplified joins the page breaks and layout spaces into single spaces, so the text reads
        // as one line.
        EXPECT_EQ(run("pdftotext", {path, "-"}).simplified(), c.text);
    }
}

TEST(PrintLayer, PdfWriteFailureIsSaid)
{
    QTemporaryDir dir;
    Document doc;
    QString error;
    // A path through folders that do not exist cannot be written; writePdf returns false and fills
    // in the error text.
    EXPECT_FALSE(doc.writePdf(dir.filePath("missing/folder/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PrintLayer, PdfNamesEndInPdf)
{
    struct Case {
        const char* chosen;
        const char* written;
    };
    // Only the end of the name is checked, and case is ignored: .pdf, .PDF and .Pdf are kept.
    // "apdf" and ".pdf.txt" get .pdf added, and an empty name stays empty.
    const Case cases[] = {{"/t/2026-07-04", "/t/2026-07-04.pdf"},
                          {"/t/a.pdf", "/t/a.pdf"},
                          {"/t/a.PDF", "/t/a.PDF"},
                          {"/t/a.Pdf", "/t/a.Pdf"},
                          {"/t/apdf", "/t/apdf.pdf"},
                          {"/t/a.pdf.txt", "/t/a.pdf.txt.pdf"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(pdfFileName(c.chosen), c.written) << c.chosen;
}
