#pragma once
// Our print engine: a document of pages measured in tenths of a millimetre (x from the page's
// left edge, y from its top edge), drawn alike into a preview, onto a printer and into a PDF.
// Drawing calls record objects page by page; text is measured with fixed metric fonts so a
// sheet lays out the same on every machine and every device.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace printlayer {

// Relative positions a text box accepts in place of a number.
constexpr double kFree = -1.0e9;       // bottom: as high as the text needs
constexpr double kLastRight = -2.0e9;  // left: the right edge of the last object
constexpr double kLastTop = -3.0e9;    // top: the top edge of the last object
constexpr double kLastBottom = -4.0e9; // top: the bottom edge of the last object

enum class BackMode { Solid, Transparent, Gradient };
enum class Align { Left, Right, Centre };

struct Style {
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10.0; // points
    bool bold = false;
    QColor textColor = Qt::black;
    QColor backColor = Qt::white;
    BackMode backMode = BackMode::Transparent;
    QColor gradientStart = Qt::white;
    QColor gradientEnd = Qt::white;
    Align align = Align::Left;
    double penWidth = 3.0; // tenths of a millimetre; 0 draws no frame
    QColor penColor = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
};

// Document information, written into every PDF.
struct DocInfo {
    QString title;
    QString author;
    QString subject;
    QString keywords;
    QString creator;
};

// The font family a sheet's font name is drawn with: metric-compatible faces from Debian's
// font packages stand in for the Windows faces (Arial, Arial Narrow, Tahoma).
QString drawingFamily(const QString& fontName);

class Document {
public:
    Document();

    DocInfo info;

    // Page size and the output area (left, top, right, bottom), in tenths of a millimetre.
    void setPageSize(double width, double height);
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    void setOutputArea(const QRectF& area) { m_outputArea = area; }
    QRectF outputArea() const { return m_outputArea; }

    // Drawing state, kept from one object to the next.
    Style& style() { return m_style; }
    const Style& style() const { return m_style; }
    void storeStyle(int set);
    void restoreStyle(int set);

    // Text box (left, top, right, bottom): left may be kLastRight, top kLastTop or kLastBottom,
    // bottom kFree or a number. Drawn with the current style; `boxed` frames it with the pen.
    // Returns the box as placed, which becomes the last object.
    QRectF write(double left, double top, double right, double bottom, const QString& text,
                 bool boxed = false);
    // The box write() would place, without drawing; the last object stays as it is.
    QRectF measure(double left, double top, double right, double bottom, const QString& text) const;
    // True when the measured box would run past the bottom of the output area.
    bool wouldOverflow(double left, double top, double right, double bottom,
                       const QString& text) const;
    // Height of one line of text in the current font.
    double lineHeight() const;

    void line(double x1, double y1, double x2, double y2);
    // Rectangle outline in the pen; inside filled only when the back mode is solid.
    void rectangle(double left, double top, double right, double bottom);
    void picture(double left, double top, double right, double bottom, const QImage& image);

    // The last object written.
    QRectF lastObject() const { return m_last; }
    void setLastBottom(double bottom) { m_last.setBottom(bottom); }

    // Pages: drawing goes to the current page; a page break appends one and makes it current.
    void pageBreak();
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_current + 1; } // 1-based
    void setCurrentPage(int page);                    // 1-based, kept in range
    bool isEmpty() const;

    // Draws page (1-based) with its top-left at the painter's origin; `unitsPerTenthMm` device
    // units per tenth of a millimetre.
    void renderPage(QPainter& painter, int page, double unitsPerTenthMm) const;
    // The pages the printer's range names (all when it names none) onto the printer, one sheet
    // each; `between` runs after each page (may be empty).
    bool print(QPrinter& printer, const std::function<void()>& between = {}) const;
    // The whole document as a PDF 1.4 carrying the document information. Empty on failure.
    QByteArray pdf() const;
    // Writes the PDF beside the target and renames it when complete. False with a reason.
    bool writePdf(const QString& path, QString* error = nullptr) const;

private:
    struct Item {
        enum Kind { Text, Line, Rect, Picture } kind = Text;
        QRectF rect;
        QString text;
        Style style;
        bool boxed = false;
        QImage image;
    };
    QRectF resolve(double left, double top, double right, double bottom, const QString& text) const;
    static void drawItem(QPainter& painter, const Item& item);

    double m_pageWidth = 2159;
    double m_pageHeight = 2794;
    QRectF m_outputArea;
    Style m_style;
    std::array<Style, 4> m_styleSets{};
    QRectF m_last;
    std::vector<std::vector<Item>> m_pages;
    int m_current = 0;
};

// PDF file names: a name that does not end in ".pdf" (any letter case) gets it.
QString pdfFileName(const QString& chosen);
// True when no file lies at path, or the racer answers Yes to replacing it ("NAME already
// exists." in a box titled boxTitle, No the default).
bool mayReplaceFile(const QString& path, const QString& boxTitle);

} // namespace printlayer
