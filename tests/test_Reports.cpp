// The preview windows, the race log sheets and the ranking report as the racer gets them: on
// screen, as PDF files (read back with poppler's pdftotext and pdfinfo) and on a printer.
#include "live/Globals.h"
#include "platform/MessageBox.h"
#include "platform/PrintLayer.h"
#include "platform/Registry.h"
#include "racelog/RaceLogModel.h"
#include "racelog/TimeSlip.h"
#include "reports/RankTable.h"
#include "reports/SheetPrint.h"
#include "reports/SheetTables.h"
#include "reports/frmIncrementalTimes.h"
#include "reports/frmVPE.h"
#include "shared/ChildWindow.h"
#include "shared/Support.h"
#include "shared/WindowPlacement.h"
#include "support/MsgBoxRecorder.h"
#include "support/ReportSupport.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

// Texts in failure messages as text.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {
// Every PDF check goes through the poppler tools via this helper; their whole output comes back as
// one string, which the helpers below split into lines or match against.
const auto run = reportsupport::programOutput;

// The text of a PDF in the order it was drawn, its lines with their runs of blanks squeezed to one.
QStringList pdfLines(const QString& path)
{
    QStringList lines;
    // "-raw" keeps the text in content-stream order rather than guessing a layout, and "-" sends
    // it to standard output instead of a file.
    for (QString line : run("pdftotext", {"-raw", path, "-"}).split('\n')) {
        // simplified() also strips the form feed that pdftotext puts between pages, so page breaks
        // leave no trace in the list and the column gaps chosen by the layout never matter.
        line = line.simplified();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// Looks up one "Name: value" line of pdfinfo's report, such as "Title" or "Page size".
QString pdfInfo(const QString& path, const QString& entry)
{
    // MultilineOption lets ^ and $ match at each line of the report, not only at its start and
    // end.
    const auto m =
        QRegularExpression("^" + entry + ":\\s*(.*)$", QRegularExpression::MultilineOption)
            .match(run("pdfinfo", {path}));
    // A missing entry gives an empty string, so an EXPECT_EQ against it fails with a readable
    // message instead of crashing.
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

using reportsupport::RunCells;

// Fixes the page identifier and date, which is why the first test expects the title "Bracket
// 07/04/2026".
RaceLogModel logOf(const std::vector<RunCells>& runs)
{
    RaceLogModel log = reportsupport::raceLogOf(runs);
    log.txtPageIdentifier = "Bracket";
    log.txtDate = "07/04/2026";
    return log;
}

// A race log whose runs each carry the marks of the given 60 ft time.
RunCells quarterMile(double ft60)
{
    // The 330 ft mark is the 60 ft time plus 3.1, so 1.101 gives 4.201, printed as 4.2010 on the
    // time sheet.
    return {{LogCol::Date, "07/04/2026"},
            {LogCol::Time, "1:15 PM"},
            {LogCol::Lane, "Left"},
            {LogCol::RT, "0.512"},
            {LogCol::ft60, QString::number(ft60)},
            {LogCol::ft330, QString::number(ft60 + 3.1)},
            {LogCol::ft660, "6.403"},
            {LogCol::mph660, "105.5"},
            {LogCol::ft1000, "8.404"},
            {LogCol::ft1320, "10.505"},
            {LogCol::mph1320, "130.75"}};
}

// Each test gets a fresh temporary folder for its PDFs and an MDI area that hosts the preview
// windows; TearDown undoes the registry values, windows and time-slip table that tests leave
// behind.
class ReportsTest : public ::testing::Test {
protected:
    // Declared first, so it is built before, and destroyed after, the temporary folder and the MDI
    // area.
    CirrodynState state;
    void SetUp() override
    {
        // Every PDF is written into this folder, so a test cannot go on without it.
        ASSERT_TRUE(dir.isValid());
        area.resize(1000, 800);
    }
    void TearDown() override
    {
        // Tests install choosers that capture their own locals by reference; clearing the chooser
        // keeps a later save from calling a lambda whose captures are gone.
        frmPreview::setFileChooser(nullptr);
        area.closeAllSubWindows();
        // Windows that are not MDI subwindows survive closeAllSubWindows, so any leftover
        // top-level preview is deleted here and viewer() and reportViewer() start the next test at
        // null.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmPreview*>(w))
                delete w;
        // The ranking tests set LogFile; removing it matters because the first half of the dialog
        // test needs the log to be missing.
        DeleteRegistryValue(kSlipreaderKey, "LogFile");
        DeleteRegistryValue("SOFTWARE\\Borvenn\\Main\\ScreenSettings", "Scale");
        // Empties the slip table that the ranking tests fill, either directly or through the
        // dialog.
        resetTimeSlips();
        timeSlips.clear();
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void.
    QString pdfOf(frmPreview* window, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(window->savePdfAs(path));
        // To look at the sheets: REPORTS_PDF_DIR=folder keeps a copy of each.
        if (const QString keep = qEnvironmentVariable("REPORTS_PDF_DIR"); !keep.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so any older copy is removed first.
            QFile::remove(keep + "/" + name);
            QFile::copy(path, keep + "/" + name);
        }
        return path;
    }
    // QTemporaryDir removes the folder and its PDFs when the fixture is destroyed.
    QTemporaryDir dir;
    QMdiArea area;
};
} // namespace

TEST_F(ReportsTest, ViewerOpensFreshForEverySheetAndKeepsItsZoom)
{
    // The saved scale of 1.5 is ignored by the time sheet, which opens at 1.0.
    SaveScale(1.5f);
    RaceLogModel log = logOf({quarterMile(1.1)});
    frmVPE* first = showTimeSheet(&area, log);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(viewer(), nullptr);
    EXPECT_EQ(first->windowTitle(), "Bracket 07/04/2026");
    EXPECT_FLOAT_EQ(first->scale(), 1.0f); // the time sheet keeps the viewer's own zoom
    // One zoom step is 0.25, so this takes the first window from 1.0 to 1.25.
    first->ZoomIn();
    QPointer<frmVPE> old = first;
    frmVPE* second = showIncrementalTimesSheet(&area, log);
    // Opening the second sheet destroyed the first window, which QPointer shows by turning null.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(viewer(), second);
    // Closing the first stored its zoom, which the incremental-times sheet opens at.
    EXPECT_FLOAT_EQ(second->scale(), 1.25f);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\View\\ScreenSettings", "WindowState"), "0");
    // A scale of 2.0, set just before closing, is what lands in the Main key as "2".
    second->setScale(2.0f);
    windowFrame(second)->close();
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Main\\ScreenSettings", "Scale"), "2");
}

TEST_F(ReportsTest, RaceLogCommandsByItemName)
{
    RaceLogModel log = logOf({quarterMile(1.1)});
    struct Case {
        const char* item;
        const char* heading;
    };
    // Each menu item name picks a sheet: "LANE" appears only in the time-sheet headings and "FULL"
    // only in the incremental-times headings.
    for (const Case c : {Case{"miRaceLog", "LANE"}, Case{"miIncrementalTimes", "FULL"}}) {
        SCOPED_TRACE(c.item);
        frmVPE* window = showRaceLogSheet(&area, log, c.item, "Title as made");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Title as made");
        EXPECT_TRUE(
            pdfLines(pdfOf(window, QString(c.item) + ".pdf")).join(' ').contains(c.heading));
    }
    // An item name that is not one of the two sheets opens nothing and returns null.
    EXPECT_EQ(showRaceLogSheet(&area, log, "miAnnotations", "x"), nullptr);
}

// A race log with no page identifier and no date hands over " ": no empty title bar.
TEST_F(ReportsTest, CaptionStaysWhenTheIdentIsEmptyOrBlank)
{
    RaceLogModel log = logOf({});
    frmVPE* window = loadViewer(&area);
    // An empty ident and a lone blank both keep the default caption "Viewer"; a text with a
    // leading blank followed by more characters is used as given.
    window->ShowTimes(log, "");
    EXPECT_EQ(window->windowTitle(), "Viewer");
    window->ShowIncrementalTimes(log, " ");
    EXPECT_EQ(window->windowTitle(), "Viewer");
    window->ShowTimes(log, " 12/13/2026");
    EXPECT_EQ(window->windowTitle(), " 12/13/2026");
}

TEST_F(ReportsTest, TimeSheetPdfShowsItsRowsInOrder)
{
    // The middle run has only a 60 ft time, so after blanks are squeezed its row is just "2)
    // 1.2000".
    RaceLogModel log = logOf({quarterMile(1.101), {{LogCol::ft60, "1.2"}}, quarterMile(1.05)});
    // A column width of 0 hides the column: DELAY, the 1000 ft MPH, the second timer and DIAL are
    // absent from the expected headings.
    for (int c : {LogCol::DelayBox, LogCol::mph1000, LogCol::Timer2, LogCol::DialIn})
        log.setColWidth(c, 0);
    frmVPE* window = showTimeSheet(&area, log);
    const QString path = pdfOf(window, "times.pdf");
    const QStringList lines = pdfLines(path);
    // Times print with four decimals and reaction time has no leading zero (0.512 becomes .5120),
    // MPH has two decimals, and the date and clock appear as 07-04 and 01:15p.
    const QStringList expected = {
        "REAC 660' 660' 1000' 1320' 1320'", "RUN TIME LANE TIME 60' 330' ET MPH ET ET MPH",
        "1) 07-04 01:15p Left .5120 1.1010 4.2010 6.4030 105.50 8.4040 10.5050 130.75", "2) 1.2000",
        "3) 07-04 01:15p Left .5120 1.0500 4.1500 6.4030 105.50 8.4040 10.5050 130.75"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(pdfInfo(path, "Title"), "Cirrodyn - Viewer");
    EXPECT_EQ(pdfInfo(path, "Subject"), "Cirrodyn");
    EXPECT_EQ(pdfInfo(path, "Author"), "Cirrodyn");
    EXPECT_EQ(pdfInfo(path, "Creator"), "Cirrodyn");
    EXPECT_EQ(pdfInfo(path, "Keywords"), "Cirrodyn, Pluvex, Nubilo");
    EXPECT_EQ(pdfInfo(path, "PDF version"), "1.4");
    EXPECT_EQ(pdfInfo(path, "Pages"), "1");
}

TEST_F(ReportsTest, WideAndLongSheetsTurnAndBreakWithTheirHeadings)
{
    std::vector<RunCells> runs;
    // 130 runs with 60 ft times from 1.000 to 1.129 need more than two pages.
    for (int i = 0; i < 130; ++i)
        runs.push_back(quarterMile(1.0 + i / 1000.0));
    RaceLogModel log = logOf(runs); // every column shown: fifteen, 256 mm wide
    frmVPE* window = showTimeSheet(&area, log);
    printlayer::Document& doc = window->document();
    EXPECT_GT(doc.pageWidth(), doc.pageHeight());
    EXPECT_GT(doc.pageCount(), 2);
    const QString path = pdfOf(window, "wide.pdf");
    // 792 x 612 points is Letter turned on its side, 11 by 8.5 inches at 72 points per inch.
    EXPECT_TRUE(pdfInfo(path, "Page size").startsWith("792 x 612"));
    // Every page starts with the heading rows; every run is there once, in order.
    int pageStarts = 0;
    int nextRun = 1;
    for (const QString& line : pdfLines(path)) {
        // With every column shown, the second heading row reads "RUN TIME LANE TIME DELAY", and it
        // is counted once per page.
        if (line.startsWith("RUN TIME LANE TIME DELAY"))
            ++pageStarts;
        // Matches a run number such as "12)" at the start of a row, followed by a blank or
        // standing alone.
        const auto m = QRegularExpression("^(\\d+)\\)( |$)").match(line);
        if (m.hasMatch()) {
            EXPECT_EQ(m.captured(1).toInt(), nextRun);
            ++nextRun;
        }
    }
    EXPECT_EQ(pageStarts, doc.pageCount());
    // Ending at 131 means runs 1 to 130 each appeared exactly once, in order.
    EXPECT_EQ(nextRun, 131);
    // Nothing runs off a page.
    const QString text = run("pdftotext", {path, "-"});
    EXPECT_TRUE(text.contains("130.75"));
    EXPECT_TRUE(text.contains("DIAL"));
}

TEST_F(ReportsTest, IncrementalTimesPdf)
{
    RaceLogModel log =
        logOf({{{LogCol::ft60, "1.000"},
                {LogCol::ft330, "3.900"},
                {LogCol::ft660, "6.100"},
                {LogCol::ft1000, "7.900"},
                {LogCol::ft1320, "9.400"}},
               {{LogCol::ft60, "1.000"}, {LogCol::ft330, "3.900"}, {LogCol::ft660, "6.100"}},
               {{LogCol::ft330, "3.900"}}});
    frmVPE* window = showIncrementalTimesSheet(&area, log);
    const QString path = pdfOf(window, "incremental.pdf");
    // Each cell is the gap between two marks: 3.900 - 1.000 = 2.9, 6.100 - 3.900 = 2.2, 7.900 -
    // 6.100 = 1.8 and 9.400 - 7.900 = 1.5, while 5.5000 equals 9.400 - 3.900; run 2 stops where
    // its 1000 ft mark is missing, and run 3, with a single mark, has no gaps.
    const QStringList expected = {"60' 330' 660' 1000'", "RUN 330' 660' 1000' 1320' FULL",
                                  "1 2.9000 2.2000 1.8000 1.5000 5.5000", "2 2.9000 2.2000", "3"};
    EXPECT_EQ(pdfLines(path), expected);
    // No dash anywhere, so a missing mark never turns into a negative or a placeholder.
    EXPECT_FALSE(run("pdftotext", {path, "-"}).contains("-"));
    // A six-column sheet fits the Letter page upright.
    EXPECT_TRUE(pdfInfo(path, "Page size").startsWith("612 x 792"));
}

TEST_F(ReportsTest, PagingAndZoomStayInRange)
{
    frmVPE* window = loadViewer(&area);
    printlayer::Document& doc = window->document();
    // Two page breaks give the three pages that LastPage reaches below.
    doc.pageBreak();
    doc.pageBreak();
    window->refresh();
    struct Step {
        void (frmPreview::*command)();
        int page;
    };
    // PreviousPage on page 1 and NextPage on the last page leave the page where it is.
    const Step steps[] = {{&frmPreview::PreviousPage, 1},
                          {&frmPreview::NextPage, 2},
                          {&frmPreview::LastPage, 3},
                          {&frmPreview::NextPage, 3},
                          {&frmPreview::FirstPage, 1}};
    for (const Step& s : steps) {
        (window->*s.command)();
        EXPECT_EQ(window->page(), s.page);
    }
    struct Zoom {
        float from;
        void (frmPreview::*command)();
        float to;
    };
    // ZoomIn stops at 4.0 (3.9 gives 4.0, not 4.15), ZoomOut stops at 0.25 (0.3 gives 0.25, not
    // 0.05), and otherwise each step is 0.25, as 1.0 to 0.75 shows.
    const Zoom zooms[] = {{4.0f, &frmPreview::ZoomIn, 4.0f},   {3.75f, &frmPreview::ZoomIn, 4.0f},
                          {3.9f, &frmPreview::ZoomIn, 4.0f},   {0.25f, &frmPreview::ZoomOut, 0.25f},
                          {0.3f, &frmPreview::ZoomOut, 0.25f}, {1.0f, &frmPreview::ZoomOut, 0.75f}};
    for (const Zoom& z : zooms) {
        window->setScale(z.from);
        (window->*z.command)();
        EXPECT_FLOAT_EQ(window->scale(), z.to) << z.from;
    }
    // setScale clamps too, so 9 becomes 4.0.
    window->setScale(9);
    EXPECT_FLOAT_EQ(window->scale(), 4.0f);
}

TEST_F(ReportsTest, SaveAsPdfNamesAsksAndSaysFailures)
{
    RaceLogModel log = logOf({quarterMile(1.1)});
    frmVPE* window = showTimeSheet(&area, log);
    EXPECT_EQ(window->proposedPdfName(), GetTodayString() + ".pdf");
    QString answer;
    QString proposed;
    // The chooser stands in for the file dialog: it records the name offered and hands back
    // whatever path the current case chose.
    frmPreview::setFileChooser(
        [&](QWidget*, const QString& title, const QString& name, const QString&) {
            EXPECT_EQ(title, "Save As PDF");
            proposed = name;
            return answer;
        });
    struct Case {
        const char* name;
        QString chosen;
        int reply;       // answer to a replace question
        QString written; // file expected afterwards ("" none)
        size_t boxes;
    };
    const QString existing = dir.filePath("old.pdf");
    // Cancel and plain writes show no box; replacing an existing file asks once, and a write into
    // a missing folder reports once; the check for an extension ignores case.
    const std::vector<Case> cases = {
        {"cancel writes nothing", "", vbYes, "", 0},
        {"no extension gets .pdf", dir.filePath("sheet"), vbYes, dir.filePath("sheet.pdf"), 0},
        {"capitals are an extension", dir.filePath("SHEET.PDF"), vbYes, dir.filePath("SHEET.PDF"),
         0},
        {"replacing asks first: no", existing, vbNo, "", 1},
        {"replacing asks first: yes", existing, vbYes, existing, 1},
        {"failure is said", dir.filePath("no/such/folder/x.pdf"), vbYes, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // old.pdf is rewritten with "old" before every case, so each replace case starts from
        // known contents.
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old");
        old.close();
        answer = c.chosen;
        // The recorder answers every message box with this case's reply and keeps the calls for
        // the checks below.
        MsgBoxRecorder boxes(c.reply);
        window->SaveAsPDF();
        // In the race log folder, not the program's working folder.
        EXPECT_EQ(proposed,
                  testenv::dataDir() + "/Cirrodyn/Race Logs/" + window->proposedPdfName());
        EXPECT_EQ(boxes.calls().size(), c.boxes);
        if (!c.written.isEmpty()) {
            QFile f(c.written);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.read(5).startsWith("%PDF-"));
        }
        if (c.chosen == existing && c.reply == vbNo) {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "old");
        }
        for (const MsgBoxCall& box : boxes.calls())
            EXPECT_EQ(box.title, "Cirrodyn - Save As PDF");
        // The cursor is back to an arrow after every outcome, including cancel and failure.
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
        // On a file system that ignores case these two names are the same file, and a leftover
        // would make the next case ask about replacing it.
        QFile::remove(dir.filePath("sheet.pdf"));
        QFile::remove(dir.filePath("SHEET.PDF"));
    }
}

TEST_F(ReportsTest, PrintingPreviewCannotBeClosedUnderThePrint)
{
    RaceLogModel log = logOf({quarterMile(1.1)});
    for (auto* window :
         std::initializer_list<frmPreview*>{showTimeSheet(&area, log), loadReportViewer(&area)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        // One break gives two pages, which the printed PDF must show.
        window->document().pageBreak();
        QPrinter printer(QPrinter::HighResolution);
        // Printing to a PDF file stands in for a real printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(window->objectName() + "-printed.pdf"));
        bool closedDuringPrint = true;
        bool printingSeen = false;
        // A zero-delay timer fires only if printTo runs the event loop; printingSeen shows that it
        // did, during the print.
        QTimer::singleShot(0, window, [&] {
            printingSeen = window->isPrinting();
            // close() returns false when the frame refuses to close.
            closedDuringPrint = windowFrame(window)->close();
        });
        QPointer<frmPreview> alive = window;
        // The window is still alive after the attempted close, and closing works once printing is
        // over.
        EXPECT_TRUE(window->printTo(printer));
        EXPECT_TRUE(printingSeen);
        EXPECT_FALSE(closedDuringPrint);
        ASSERT_FALSE(alive.isNull());
        EXPECT_FALSE(window->isPrinting());
        EXPECT_EQ(pdfInfo(dir.filePath(window->objectName() + "-printed.pdf"), "Pages"), "2");
        EXPECT_TRUE(windowFrame(window)->close());
    }
    // Closing both windows clears both viewer pointers and stores the report viewer's window
    // state.
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_EQ(reportViewer(), nullptr);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Report\\ScreenSettings", "WindowState"), "0");
}

TEST_F(ReportsTest, RankingReportPdfFromTheReadersLog)
{
    struct Case {
        const char* name;
        QString category, car1, car2;
        bool taggedOnly;
        QStringList rows; // the lines after the title and the headings
    };
    // With tagged-only off, cars other than the two typed ones still appear (9 and 88). Each rank
    // is three lines: values, the car behind each column, and that car's lane.
    const std::vector<Case> cases = {
        // Each column ranks on its own; 9 lacks its 1000 ft time and 88 its 330 ft time, so
        // they come last in the columns that need them, with blank values.
        {"one heat",
         "super pro heat 1",
         "123",
         "77",
         false,
         {"1) 1.050 3.050 4.100 2.200 6.300 107.20 2.000 8.300 2.100 4.100 10.400 132.10",
          "77 77 77 9 77 77 77 77 77 77 77 77", "R R R L R R R R R R R R",
          "2) 1.101 3.101 4.202 2.200 6.403 105.50 2.001 8.404 2.100 4.102 10.505 130.75",
          "123 123 123 77 123 123 123 123 88 123 123 123", "L L L R L L L L R L L L",
          "3) 1.120 3.130 4.250 2.201 6.450 105.00 2.100 8.600 2.101 4.200 10.700 129.90",
          "9 9 9 123 9 9 88 88 123 88 88 88", "L L L L L L R R L R R R", "4) 1.150 6.500 104.00",
          "88 88 88 88 88 88 9 9 9 9 9 9", "R R R R R R L L L L L L"}},
        {"tagged only",
         "Heat 2",
         "77",
         "",
         true,
         {"1) 1.060 3.060 4.120 2.200 6.320 106.80 2.000 8.320 2.100 4.100 10.420 131.80",
          "77 77 77 77 77 77 77 77 77 77 77 77", "L L L L L L L L L L L L"}},
        {"nothing matches", "Funny Car", "", "", false, {kNoTimeSlipsMatch}},
    };
    // The dialog loads the reader's slips from the file named in this registry value.
    SetRegistryValue(kSlipreaderKey, "LogFile", testenv::dataPath("ranking_slips.csv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxRecorder boxes;
        frmIncrementalTimes dialog(&area);
        dialog.cboCategorySession->setEditText(c.category);
        dialog.txtCar1->setText(c.car1);
        dialog.txtCar2->setText(c.car2);
        dialog.chkTaggedCars->setChecked(c.taggedOnly);
        dialog.cmdOKClick();
        // Even when nothing matches, no box is shown; the note appears as the report's only row.
        EXPECT_TRUE(boxes.calls().empty());
        // Both the slip table and the rank count read -1 once the dialog has closed.
        EXPECT_EQ(timeSlipUpper, -1); // the table is emptied as the dialog closes
        EXPECT_EQ(rankCount, -1);
        frmReportViewer* window = reportViewer();
        ASSERT_NE(window, nullptr);
        EXPECT_NE(reportViewer(), nullptr);
        const QString path = pdfOf(window, QString("ranking %1.pdf").arg(c.name));
        QStringList lines = pdfLines(path);
        ASSERT_GE(lines.size(), 2);
        // The title line is the category as typed, lower case included.
        EXPECT_EQ(lines.takeFirst(), c.category);
        EXPECT_EQ(lines.takeFirst(),
                  "60 ft Time 60 to 330 330 ft ET 330 to 660 660 ft ET 660 MPH 660 to 1000 "
                  "1000 ft ET 1000 to 1320 Last 1 / 8 1 / 4 ET 1/ 4 MPH");
        // The page stamp is the last line, after all rows.
        EXPECT_EQ(lines.takeLast(), "Page 1 of 1");
        EXPECT_EQ(lines, c.rows);
        EXPECT_EQ(pdfInfo(path, "Title"), "Cirrodyn - Report");
        EXPECT_EQ(pdfInfo(path, "Subject"), "Cirrodyn Report");
        EXPECT_EQ(pdfInfo(path, "Keywords"), "Cirrodyn, Pluvex, Nubilo");
    }
}

TEST_F(ReportsTest, RankingReportPagesRepeatTheirHeadAndStampTheCount)
{
    // Slips are put straight into the table, so no log file is read; the field at index 10 runs
    // from 1.000 to 1.149, which makes every rank's value line start with "1.".
    std::vector<TimeSlipRecord> slips(150);
    for (size_t i = 0; i < slips.size(); ++i) {
        TimeSlipRecord& r = slips[i];
        r[2] = "Bracket";
        r[4] = QString::number(100 + i);
        r[6] = "L";
        r[10] = QString::number(1.0 + double(i) / 1000, 'f', 3);
        r[11] = "4.2";
    }
    timeSlips = slips;
    // 149 is the last index of the 150 slips, with -1 meaning an empty table.
    timeSlipUpper = 149;
    printlayer::Document doc;
    doc.setOutputArea(QRectF(QPointF(100, 100), QPointF(2060, 2694)));
    CreateIncrementalTimesReport(doc, "Bracket", "", "", false);
    ASSERT_GT(doc.pageCount(), 1);
    const QString path = dir.filePath("long.pdf");
    ASSERT_TRUE(doc.writePdf(path));
    const QStringList lines = pdfLines(path);
    int heads = 0;
    QStringList ranks;
    for (const QString& line : lines) {
        // The category title repeats at the top of each page, so counting it counts pages.
        if (line == "Bracket")
            ++heads;
        if (line.startsWith("Page ")) {
            // The stamp on each page must carry the number of titles seen so far and the total
            // page count.
            EXPECT_EQ(line, QString("Page %1 of %2").arg(heads).arg(doc.pageCount()));
        }
        // Captures the rank with or without ")". A car line such as "100 100 ..." never matches,
        // because its second "1" is followed by a digit, not a point.
        const auto m = QRegularExpression("^(\\d+\\)?) 1\\.").match(line);
        if (m.hasMatch())
            ranks << m.captured(1);
    }
    EXPECT_EQ(heads, doc.pageCount());
    ASSERT_EQ(ranks.size(), 150);
    EXPECT_EQ(ranks[0], "1)");
    // Ranks up to 99 print as "99)", and from 100 on they print without the parenthesis.
    EXPECT_EQ(ranks[98], "99)");
    EXPECT_EQ(ranks[99], "100");
    EXPECT_EQ(ranks[149], "150");
}

TEST_F(ReportsTest, RankingDialogListsCategoriesOnceAndNeedsALog)
{
    {
        MsgBoxRecorder boxes;
        frmIncrementalTimes dialog(&area);
        // Without a log, the dialog shows one information box while it is being built, leaves OK
        // disabled and lists no categories.
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].prompt, "Unable to load Slipcard Times!");
        EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Slipcard Incremental Times");
        EXPECT_EQ(boxes.calls()[0].icon(), vbInformation);
        EXPECT_FALSE(dialog.cmdOK->isEnabled());
        EXPECT_EQ(dialog.cboCategorySession->count(), 0);
    }
    SetRegistryValue(kSlipreaderKey, "LogFile", testenv::dataPath("ranking_slips.csv"));
    MsgBoxRecorder boxes;
    frmIncrementalTimes dialog(&area);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(dialog.cmdOK->isEnabled());
    QStringList listed;
    for (int i = 0; i < dialog.cboCategorySession->count(); ++i)
        listed << dialog.cboCategorySession->itemText(i);
    // Each category is listed once even though the log holds several slips for it.
    EXPECT_EQ(listed, (QStringList{"Super Pro Heat 1", "Pro Heat 1", "Super Pro Heat 2"}));
    EXPECT_EQ(dialog.windowTitle(), "Slipcard Incremental Times");
    dialog.txtCar1->setText("1234567");
    // The car field takes at most five characters, so "1234567" is cut to "12345".
    EXPECT_EQ(dialog.txtCar1->text(), "12345");
    // 7 is the last index, so eight slips were loaded when the dialog was built.
    EXPECT_EQ(timeSlipUpper, 7);
    dialog.reject();
    EXPECT_EQ(timeSlipUpper, -1); // Cancel empties the table as OK does
}

TEST_F(ReportsTest, RankingOkWhileTheReportViewerPrintsDoesNothing)
{
    SetRegistryValue(kSlipreaderKey, "LogFile", testenv::dataPath("ranking_slips.csv"));
    frmReportViewer* printing = loadReportViewer(&area);
    printing->document().pageBreak();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("busy.pdf"));
    frmIncrementalTimes dialog(&area);
    bool stillShown = false;
    // OK is pressed from inside the print's event loop; the dialog must stay open and the printing
    // viewer must stay in place.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.show();
        dialog.cmdOKClick();
        stillShown = dialog.isVisible() && reportViewer() == printing;
    });
    printing->printTo(printer);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(timeSlipUpper, 7); // the dialog still holds the log
    QPointer<frmReportViewer> old = printing;
    // Once printing has ended, the same OK replaces the report viewer: the old one is deleted and
    // a new one stands in its place.
    dialog.cmdOKClick();
    EXPECT_TRUE(old.isNull());
    EXPECT_NE(reportViewer(), nullptr);
}
