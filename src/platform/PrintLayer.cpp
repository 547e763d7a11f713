/*
 * Records a page layout as items per page, in tenths of a millimetre, and later draws those items
 * onto a printer or a PDF. write, line, rectangle and picture append to the current page and set
 * m_last, which later calls can refer to through the kLast* values that resolve reads. Text uses
 * fonts sized in hundredths of a millimetre, so drawItem scales the painter by 1/kFontUnits while
 * drawing text. pdf renders every page, and withInfo then appends a full Info dictionary.
 */
#include "PrintLayer.h"

#include "MessageBox.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace printlayer {

namespace {
// Fonts are set in hundredths of a millimetre, so a point size keeps its size to 0.01 mm
// instead of being rounded to whole tenths.
constexpr double kFontUnits = 10.0;
// Points to hundredths of a millimetre: 1 pt is 25.4/72 mm, so 10 pt gives 352.78, which rounds to
// 353.
constexpr double kFontUnitsPerPoint = 254.0 / 72.0 * kFontUnits;

QFont fontFor(const Style& style)
{
    QFont font(drawingFamily(style.fontName));
    // The size is kept at one or more, so a tiny or zero size still yields a valid font.
    font.setPixelSize(qMax(1, qRound(style.fontSize * kFontUnitsPerPoint)));
    font.setBold(style.bold);
    // Unhinted outlines scale linearly, so measured and drawn widths agree on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

int alignFlags(Align align)
{
    switch (align) {
    case Align::Right:
        return Qt::AlignRight;
    case Align::Centre:
        return Qt::AlignHCenter;
    case Align::Left:
        // Left and any unlisted value both fall through to left alignment.
        break;
    }
    return Qt::AlignLeft;
}

QPen penFor(const Style& style)
{
    if (style.penWidth <= 0)
        return QPen(Qt::NoPen);
    QPen pen(style.penColor, style.penWidth, style.penStyle);
    // Flat caps end lines exactly at their endpoints instead of extending them by half the pen
    // width.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// A text string of the PDF Info dictionary: UTF-16 with its byte order mark, in hex.
QByteArray pdfText(const QString& text)
{
    // Each UTF-16 code unit is written high byte first, as the FE FF mark requires.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// Qt's writer knows only a title and a creator; an incremental update gives the file a complete
// Info dictionary (author, subject and keywords too) without rewriting what Qt wrote.
QByteArray withInfo(QByteArray pdf, const DocInfo& info)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    // An empty result tells pdf() that the document cannot be completed, and writePdf turns that
    // into an error.
    if (startxref < 0 || trailer < 0 || trailer > startxref)
        return {};
    const QString tail = QString::fromLatin1(pdf.mid(trailer));
    const auto root = QRegularExpression(R"(/Root\s+(\d+)\s+(\d+)\s+R)").match(tail);
    const auto size = QRegularExpression(R"(/Size\s+(\d+))").match(tail);
    const auto prev = QRegularExpression(R"(startxref\s+(\d+))").match(tail);
    if (!root.hasMatch() || !size.hasMatch() || !prev.hasMatch())
        return {};
    // The new Info object takes the number equal to the old /Size, which is the first free object
    // number. The new trailer's /Size is then one larger.
    const int infoObject = size.captured(1).toInt();
    if (!pdf.endsWith('\n'))
        pdf.append('\n');
    // The Info object's byte offset is recorded before it is appended, because the xref entry must
    // point at it.
    const qsizetype infoOffset = pdf.size();
    const QByteArray date =
        "D:" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss").toLatin1() + "Z";
    pdf += QByteArray::number(infoObject) + " 0 obj\n<<\n/Title " + pdfText(info.title)
           + "\n/Author " + pdfText(info.author) + "\n/Subject " + pdfText(info.subject)
           + "\n/Keywords " + pdfText(info.keywords) + "\n/Creator " + pdfText(info.creator)
           + "\n/Producer " + pdfText(info.creator) + "\n/CreationDate (" + date
           + ")\n>>\nendobj\n";
    const qsizetype xrefOffset = pdf.size();
    pdf += "xref\n" + QByteArray::number(infoObject) + " 1\n"
           + QByteArray::number(infoOffset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(infoObject + 1) + "\n/Root "
           + root.captured(1).toLatin1() + ' ' + root.captured(2).toLatin1() + " R\n/Info "
           + QByteArray::number(infoObject) + " 0 R\n/Prev " + prev.captured(1).toLatin1()
           + "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return pdf;
}
} // namespace

QString drawingFamily(const QString& fontName)
{
    const QString name = fontName.trimmed().toLower();
    if (name == "arial narrow")
        return QStringLiteral("Liberation Sans Narrow");
    // An empty name also maps to Liberation Sans, so text without a font name still uses a known
    // face.
    if (name == "arial" || name == "helvetica" || name == "ms sans serif" || name.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (name == "times new roman")
        return QStringLiteral("Liberation Serif");
    if (name == "courier new")
        return QStringLiteral("Liberation Mono");
    // No metric twin of Tahoma is free; the condensed DejaVu face comes closest in width.
    if (name == "tahoma")
        return QStringLiteral("DejaVu Sans Condensed");
    // An unknown name is returned as given, keeping its original spelling and case.
    return fontName;
}

QString pdfFileName(const QString& chosen)
{
    // An empty choice, such as a cancelled file dialog, stays empty so callers can detect it.
    if (chosen.isEmpty() || chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QLatin1String(".pdf");
}

bool mayReplaceFile(const QString& path, const QString& boxTitle)
{
    // vbYesNo + vbExclamation + vbDefaultButton2 is 308; (308 >> 8) & 3 is 1, so the default is
    // No. An unanswered box therefore keeps the existing file.
    return !QFileInfo::exists(path)
           || MsgBox(QFileInfo(path).fileName()
                         + QStringLiteral(" already exists.\nDo you want to replace it?"),
                     vbYesNo + vbExclamation + vbDefaultButton2, boxTitle)
                  == vbYes;
}

Document::Document()
{
    // The output area starts with 100 tenths, or 10 mm, on every side. setPageSize does not move
    // it.
    m_outputArea = QRectF(QPointF(100, 100), QPointF(m_pageWidth - 100, m_pageHeight - 100));
    // One empty page exists from the start, so m_pages[m_current] is always valid.
    m_pages.resize(1);
}

void Document::setPageSize(double width, double height)
{
    m_pageWidth = width;
    m_pageHeight = height;
}

void Document::storeStyle(int set)
{
    // An index outside the style sets is ignored without error.
    if (set >= 0 && set < int(m_styleSets.size()))
        m_styleSets[set] = m_style;
}

void Document::restoreStyle(int set)
{
    if (set >= 0 && set < int(m_styleSets.size()))
        m_style = m_styleSets[set];
}

double Document::lineHeight() const
{
    // The font height is measured in hundredths of a millimetre and divided by kFontUnits to get
    // the tenths used for layout.
    return QFontMetricsF(fontFor(m_style)).height() / kFontUnits;
}

QRectF Document::resolve(double left, double top, double right, double bottom,
                         const QString& text) const
{
    const double x1 = left == kLastRight ? m_last.right() : left;
    double y1 = top;
    if (top == kLastTop)
        y1 = m_last.top();
    else if (top == kLastBottom)
        y1 = m_last.bottom();
    // For example, left 100 with right -500 gives a right edge of 600.
    const double x2 = right < 0 ? x1 - right : right; // a negative right is a width
    double y2 = bottom;
    if (bottom == kFree) {
        const QFontMetricsF metrics(fontFor(m_style));
        // Text is measured at ten times the width because the font works in hundredths and the
        // layout in tenths. The tall measuring box (1.0e7) keeps wrapping from being cut off
        // vertically.
        const double width = qMax(0.0, x2 - x1) * kFontUnits;
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1.0e7),
                                                   Qt::TextWordWrap | alignFlags(m_style.align),
                                                   text.isEmpty() ? QStringLiteral(" ") : text);
        // The height is at least one line, and empty text is measured as a space, so an empty cell
        // still gets a line's height.
        y2 = y1 + qMax(needed.height(), metrics.height()) / kFontUnits;
    } else if (bottom == kLastTop) {
        y2 = m_last.top();
    } else if (bottom == kLastBottom) {
        y2 = m_last.bottom();
    }
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

QRectF Document::write(double left, double top, double right, double bottom, const QString& text,
                       bool boxed)
{
    Item item;
    item.kind = Item::Text;
    item.rect = resolve(left, top, right, bottom, text);
    item.text = text;
    item.style = m_style;
    item.boxed = boxed;
    m_pages[m_current].push_back(item);
    m_last = item.rect;
    return m_last;
}

QRectF Document::measure(double left, double top, double right, double bottom,
                         const QString& text) const
{
    // This computes the same rectangle as write but records nothing and leaves m_last unchanged.
    return resolve(left, top, right, bottom, text);
}

bool Document::wouldOverflow(double left, double top, double right, double bottom,
                             const QString& text) const
{
    // Only the bottom is compared with the output area, so callers can test a block before
    // deciding on a page break.
    return measure(left, top, right, bottom, text).bottom() > m_outputArea.bottom();
}

void Document::line(double x1, double y1, double x2, double y2)
{
    Item item;
    item.kind = Item::Line;
    // The rectangle is kept unnormalized because its corners are the line's endpoints in the order
    // given. Only m_last is normalized so that its edges compare correctly.
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    item.style = m_style;
    m_pages[m_current].push_back(item);
    m_last = item.rect.normalized();
}

void Document::rectangle(double left, double top, double right, double bottom)
{
    Item item;
    item.kind = Item::Rect;
    item.rect = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    item.style = m_style;
    m_pages[m_current].push_back(item);
    m_last = item.rect;
}

void Document::picture(double left, double top, double right, double bottom, const QImage& image)
{
    Item item;
    item.kind = Item::Picture;
    item.rect = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    item.style = m_style;
    item.image = image;
    m_pages[m_current].push_back(item);
    m_last = item.rect;
}

void Document::pageBreak()
{
    m_pages.emplace_back();
    m_current = int(m_pages.size()) - 1;
    // m_last becomes an empty rectangle at the output area's top-left, so kLastBottom or kLastTop
    // on the new page starts at its top margin.
    m_last = QRectF(m_outputArea.topLeft(), QSizeF(0, 0));
}

void Document::setCurrentPage(int page)
{
    // Page numbers start at 1 and are clamped, so 0 selects the first page and a number past the
    // end selects the last.
    m_current = qBound(1, page, pageCount()) - 1;
}

bool Document::isEmpty() const
{
    for (const auto& page : m_pages)
        if (!page.empty())
            return false;
    return true;
}

void Document::drawItem(QPainter& painter, const Item& item)
{
    const Style& s = item.style;
    switch (item.kind) {
    case Item::Line:
        // A line whose style has no pen is still drawn, using a cosmetic one-pixel pen in the pen
        // colour.
        painter.setPen(penFor(s).style() == Qt::NoPen ? QPen(s.penColor, 0) : penFor(s));
        painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
        return;
    case Item::Rect:
        painter.setPen(penFor(s));
        painter.setBrush(s.backMode == BackMode::Solid ? QBrush(s.backColor) : QBrush(Qt::NoBrush));
        painter.drawRect(item.rect);
        return;
    case Item::Picture:
        painter.drawImage(item.rect, item.image);
        return;
    case Item::Text:
        break;
    }
    if (s.backMode == BackMode::Solid) {
        painter.fillRect(item.rect, s.backColor);
    } else if (s.backMode == BackMode::Gradient) {
        QLinearGradient gradient(item.rect.topLeft(), item.rect.topRight());
        gradient.setColorAt(0, s.gradientStart);
        gradient.setColorAt(1, s.gradientEnd);
        painter.fillRect(item.rect, gradient);
    }
    if (item.boxed && s.penWidth > 0) {
        painter.setPen(penFor(s));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(item.rect);
    }
    painter.save();
    // Text is drawn in hundredths of a millimetre so the font's pixel size applies, and the
    // rectangle is scaled up by the same factor to match.
    painter.scale(1.0 / kFontUnits, 1.0 / kFontUnits);
    painter.setFont(fontFor(s));
    painter.setPen(s.textColor);
    const QRectF r(item.rect.topLeft() * kFontUnits, item.rect.size() * kFontUnits);
    // AlignTop matches resolve, which measured the text from the rectangle's top.
    painter.drawText(r, Qt::TextWordWrap | Qt::AlignTop | alignFlags(s.align), item.text);
    painter.restore();
}

void Document::renderPage(QPainter& painter, int page, double unitsPerTenthMm) const
{
    if (page < 1 || page > pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // unitsPerTenthMm is device dots per tenth of a millimetre (dpi / 254), which maps layout
    // units onto the device.
    painter.scale(unitsPerTenthMm, unitsPerTenthMm);
    for (const Item& item : m_pages[page - 1])
        drawItem(painter, item);
    painter.restore();
}

bool Document::print(QPrinter& printer, const std::function<void()>& between) const
{
    // A full page with zero margins keeps layout coordinates measured from the paper's edge.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(m_pageWidth / 10.0, m_pageHeight / 10.0), QPageSize::Millimeter),
        QPageLayout::Portrait, QMarginsF()));
    printer.setDocName(info.title);
    printer.setCreator(info.creator);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double units = printer.resolution() / 254.0;
    // The pages chosen in the printer dialog; none chosen prints all.
    const int first = printer.fromPage() > 0 ? std::min(printer.fromPage(), pageCount()) : 1;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount()) : pageCount();
    for (int page = first; page <= last; ++page) {
        if (page > first && !printer.newPage())
            return false;
        renderPage(painter, page, units);
        // between runs after each page, including the last one.
        if (between)
            between();
    }
    return painter.end();
}

QByteArray Document::pdf() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        // At 1200 dpi, one layout unit (a tenth of a millimetre) is about 4.7 device units.
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(m_pageWidth / 10.0, m_pageHeight / 10.0), QPageSize::Millimeter),
            QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        const double units = writer.resolution() / 254.0;
        for (int page = 1; page <= pageCount(); ++page) {
            if (page > 1 && !writer.newPage())
                return {};
            renderPage(painter, page, units);
        }
        if (!painter.end())
            return {};
    }
    // withInfo returns an empty array when it cannot find the trailer, so the result is empty on
    // any failure.
    return withInfo(buffer.data(), info);
}

bool Document::writePdf(const QString& path, QString* error) const
{
    const QByteArray bytes = pdf();
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("The PDF document could not be made.");
        return false;
    }
    // QSaveFile writes to a temporary file, and commit replaces the target only after the whole
    // write succeeds, so a failure leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace printlayer
