/*
 * Prints two reports through the print layer. drawRaceLogSheet writes a grid of fixed-width cells:
 * two heading rows repeated on each page, data rows with every second one shaded, and a dark red
 * frame around each page's table, turning a portrait page to landscape when the table is too wide.
 * CreateIncrementalTimesReport filters, builds and sorts the shared rank table, prints one line
 * per rank holding each column's value, car and lane, adds the page numbers after every row is
 * placed, and clears the table at the end. Positions chain through the last written object
 * (kLastRight, kLastTop, kLastBottom).
 */
#include "SheetPrint.h"

#include "RankTable.h"
#include "SheetTables.h"
#include "platform/PrintLayer.h"
#include "shared/TextRules.h"

#include <algorithm>

using namespace printlayer;

const QString kNoTimeSlipsMatch = QStringLiteral("No time slips match this selection.");

namespace {
constexpr double kSheetLeft = 10;
constexpr double kSheetTop = 10;
constexpr double kCellWidth = 170;
constexpr double kHeadingGap = 20;
const QColor kLightYellow(255, 255, 192);
const QColor kDarkRed(192, 0, 0);

// The same margins, turned with the page: the right margin becomes the bottom one.
void turnToLandscape(Document& doc)
{
    const QRectF area = doc.outputArea();
    doc.setPageSize(doc.pageHeight(), doc.pageWidth());
    // With a portrait area from (10,10) to (200,280), the new area runs from (10,10) to (280,200).
    doc.setOutputArea(QRectF(area.topLeft(), QPointF(area.bottom(), area.right())));
}

// Height of a row: its tallest cell, so a text that wraps in its cell pushes the next row down
// instead of running into it.
double rowHeight(const Document& doc, const std::vector<QString>& texts)
{
    double height = 0;
    for (const QString& text : texts)
        height = std::max(height, doc.measure(0, 0, kCellWidth, kFree, text).height());
    return height;
}

// A row with its top at `top`: the first cell at the sheet's left edge, each further cell to the
// right of the one before, all as high as the row.
void writeRow(Document& doc, const std::vector<QString>& texts, double top, bool boxed)
{
    const double bottom = top + rowHeight(doc, texts);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Only the first cell has a fixed left edge; each later one starts at the right edge and
        // top of the cell written before it, and every cell shares the row's bottom.
        if (i == 0)
            doc.write(kSheetLeft, top, kSheetLeft + kCellWidth, bottom, texts[i], boxed);
        else
            doc.write(kLastRight, kLastTop, -kCellWidth, bottom, texts[i], boxed);
    }
}
} // namespace

void drawRaceLogSheet(Document& doc, const SheetTable& sheet)
{
    // For three columns the table's right edge is 10 + 3 × 170 = 520, so it turns only if 530
    // exceeds the page width; the portrait test keeps an already turned page from turning back.
    const double tableRight = kSheetLeft + kCellWidth * double(sheet.heading2.size());
    if (tableRight + kSheetLeft > doc.pageWidth() && doc.pageHeight() > doc.pageWidth())
        turnToLandscape(doc);

    Style& style = doc.style();
    style.align = Align::Centre;
    // Slot 1 holds this centred base style; the headings restore it so data rows do not inherit
    // the heading colours.
    doc.storeStyle(1);

    const auto headings = [&] {
        style.textColor = Qt::white;
        style.backColor = Qt::black;
        style.backMode = BackMode::Solid;
        style.fontSize = 10;
        style.bold = true;
        writeRow(doc, sheet.heading1, kSheetTop, true);
        writeRow(doc, sheet.heading2, doc.lastObject().bottom(), true);
        // Moving the last bottom down places the first data row 20 below the headings.
        doc.setLastBottom(doc.lastObject().bottom() + kHeadingGap);
        doc.restoreStyle(1);
        style.backColor = kLightYellow;
    };
    const auto frame = [&] {
        // The whole style is kept and restored so that drawing the frame leaves the rows' style
        // unchanged.
        const Style kept = style;
        style.backMode = BackMode::Transparent;
        style.penColor = kDarkRed;
        const QRectF last = doc.lastObject();
        // The last object is the last cell written, so the rectangle runs from the sheet's
        // top-left corner to the bottom-right of the table on this page.
        doc.rectangle(kSheetLeft, kSheetTop, last.right(), last.bottom());
        style = kept;
    };

    headings();
    bool rowOnPage = false;
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        const std::vector<QString>& row = sheet.rows[i];
        const int run = int(i) + 1;
        // Rows are counted from 1, so rows 2, 4, 6 and so on get a solid light yellow background.
        style.backMode = run % 2 == 0 ? BackMode::Solid : BackMode::Transparent;
        // The first row is never moved to a new page: it follows the first headings directly.
        if (rowOnPage
            && doc.lastObject().bottom() + rowHeight(doc, row) > doc.outputArea().bottom()) {
            frame();
            doc.pageBreak();
            // headings() leaves the background mode as it was set for the headings, so the row's
            // own mode is put back afterwards.
            const BackMode mode = style.backMode;
            headings();
            style.backMode = mode;
        }
        writeRow(doc, row, doc.lastObject().bottom(), false);
        rowOnPage = true;
    }
    style.backMode = BackMode::Transparent;
    frame();
}

namespace {
// Value cell edges of a rank column, plus the left edges where its car number and lane letter
// start, both ending at the cell's right edge.
struct RankColumnPlace {
    double left;
    double right;
    double carFrom;
    double laneFrom;
};
constexpr RankColumnPlace kPlaces[kRankColumns] = {
    {140, 300, 155, 150},     {300, 460, 315, 305},     {460, 620, 475, 470},
    {620, 780, 635, 630},     {780, 940, 795, 790},     {940, 1100, 955, 950},
    {1100, 1260, 1115, 1110}, {1260, 1420, 1275, 1270}, {1420, 1580, 1435, 1430},
    {1580, 1740, 1595, 1590}, {1740, 1900, 1755, 1750}, {1900, 2060, 1915, 1910}};
const QColor kOlive(128, 128, 0);
const QColor kAmber(255, 192, 0);
const QColor kSkyBlue(0, 160, 255);
} // namespace

void CreateIncrementalTimesReport(Document& doc, const QString& category, const QString& car1,
                                  const QString& car2, bool taggedOnly)
{
    // Filtering sets rankCount, which the build and the sort both read.
    FilterTimeSlips(category, car1, car2, taggedOnly);
    BuildRankTable();
    SortRankTable();

    Style& style = doc.style();
    // Highlighted cells shade from white to the colour of their car.
    style.gradientStart = Qt::white;
    style.fontName = QStringLiteral("Arial Narrow");
    style.fontSize = 8;

    // Category banner across the page, then the twelve headings in one row beneath it.
    const auto pageHead = [&] {
        style.backMode = BackMode::Solid;
        style.bold = true;
        style.textColor = Qt::white;
        style.backColor = Qt::black;
        style.align = Align::Centre;
        style.fontSize = 8;
        style.penWidth = 0;
        doc.write(140, 100, 2060, kFree, category);
        const double y = doc.lastObject().bottom();
        for (int c = 0; c < kRankColumns; ++c)
            doc.write(kPlaces[c].left, c == 0 ? y : kLastTop, kPlaces[c].right, kFree,
                      rankColumnHeadings()[size_t(c)]);
        style.textColor = Qt::black;
        style.backColor = Qt::white;
        style.bold = false;
        style.backMode = BackMode::Transparent;
    };

    pageHead();
    const qint32 last = rankCount;
    // With no rows the loop below is skipped, leaving only the headings and this message.
    if (last < 0) {
        style.align = Align::Left;
        style.fontSize = 10;
        doc.write(140, doc.lastObject().bottom() + 40, 2060, kFree, kNoTimeSlipsMatch);
    }
    for (qint32 r = 0; r <= last; ++r) {
        // A dotted separator goes above every rank except the first, at the bottom of the last
        // text written.
        if (r >= 1) {
            style.penWidth = 1;
            style.penColor = kOlive;
            style.penStyle = Qt::DotLine;
            const double y = doc.lastObject().bottom();
            doc.line(100, y, 2060, y);
        }
        style.fontSize = 15;
        // The fit test uses a 15-point text, larger than the row's own texts, so the break comes
        // before a row would run off the page.
        if (doc.wouldOverflow(100, kLastBottom, 140, kFree, QStringLiteral("N"))) {
            doc.pageBreak();
            pageHead();
        }
        style.penWidth = 0;
        style.fontSize = 7;
        style.align = Align::Left;
        style.textColor = QColor(0, 0, 255);
        const qint32 rank = r + 1;
        // Ranks 1 to 99 print as "7)", while 100 and above print the bare number.
        doc.write(100, kLastBottom, 140, kFree,
                  rank <= 99 ? QString::number(rank) + ")" : QString::number(rank));

        style.textColor = Qt::black;
        style.fontSize = 8;
        style.bold = true;
        style.align = Align::Right;
        for (int c = 0; c < kRankColumns; ++c) {
            const RankCell& cell = rankTable[size_t(c)][size_t(r)];
            // Each column's row r can hold a different slip, so the highlight is decided per cell;
            // car1 is tested first, and because slips without a car were filtered out, an empty
            // car1 or car2 matches nothing.
            if (cell.car() == car1) {
                style.backMode = BackMode::Gradient;
                style.gradientEnd = kAmber;
            } else if (cell.car() == car2) {
                style.backMode = BackMode::Gradient;
                style.gradientEnd = kSkyBlue;
            } else {
                style.backMode = BackMode::Transparent;
            }
            const QString text =
                cell.value <= 0
                    ? QStringLiteral(" ")
                    : formatNumber(double(cell.value), isSpeedColumn(c) ? "#0.00" : "#0.000");
            doc.write(kPlaces[c].left, kLastTop, kPlaces[c].right, kFree, text);
        }

        style.bold = false;
        style.backMode = BackMode::Transparent;
        style.align = Align::Left;
        for (int c = 0; c < kRankColumns; ++c)
            doc.write(kPlaces[c].carFrom, kLastTop, kPlaces[c].right, kFree,
                      rankTable[size_t(c)][size_t(r)].car());

        style.textColor = kDarkRed;
        style.fontSize = 5;
        // Lane letters go 12 above the bottom of the last car text, 5 left of where the car number
        // starts.
        const double y = doc.lastObject().bottom() - 12;
        for (int c = 0; c < kRankColumns; ++c)
            doc.write(kPlaces[c].laneFrom, c == 0 ? y : kLastTop, kPlaces[c].right, kFree,
                      QString(rankTable[size_t(c)][size_t(r)].lane()));
    }

    // Page numbers are written only after every row is placed, so that the total is known; each
    // page is revisited and gets white text over its black category banner.
    const int pages = doc.pageCount();
    for (int p = 1; p <= pages; ++p) {
        doc.setCurrentPage(p);
        style.fontSize = 8;
        style.backMode = BackMode::Transparent;
        style.bold = true;
        style.textColor = Qt::white;
        style.align = Align::Right;
        doc.write(140, 100, 2060, kFree, QStringLiteral("Page %1 of %2").arg(p).arg(pages));
    }
    // The rank table is shared, so it is emptied once the report is drawn.
    clearRankTable();
}
