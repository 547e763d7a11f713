/*
 * Checks the export of a race log to a spreadsheet workbook, from single cell values up to a whole
 * export through LibreOffice. excelValue decides whether one text goes out as a number or as text.
 * excelCells places a log's runs by the layout that templateLayout picks from the template's path.
 * exportLogToExcel writes the workbook through a hidden work folder beside the target, and
 * replaces the target only when it succeeds. Results are read back as CSV by asCsv; tests that
 * need the window thread hook into a running export with DuringExport.
 */
#include "app/frmMain.h"
#include "live/Globals.h"
#include "platform/FileDialog.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "racelog/Database.h"
#include "racelog/ExcelExport.h"
#include "racelog/frmLog.h"
#include "racelog/frmRaceLogs.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/time.h>
#include <thread>

// The workbooks are written and read back by the real LibreOffice; each start of it costs a
// second or two, so each test below starts it as few times as it can.

namespace {
using Value = std::variant<QString, double>;

// Makes numbers and texts comparable as strings: a number in its shortest exact form, a text
// behind an apostrophe. So number 2 reads "2", text "2" reads "'2" and an empty text reads "'".
QString valueText(const Value& v)
{
    return std::holds_alternative<double>(v)
               ? QString::number(std::get<double>(v), 'g', QLocale::FloatingPointShortest)
               : "'" + std::get<QString>(v);
}

// Keyed by (row, col); a later cell at the same position overwrites an earlier one, so the map's
// size counts distinct positions.
std::map<std::pair<int, int>, Value> cellMap(const std::vector<ExcelCell>& cells)
{
    std::map<std::pair<int, int>, Value> out;
    for (const ExcelCell& c : cells)
        out[{c.row, c.col}] = c.value;
    return out;
}

// Only row 2 is filled, so run 1 stays empty. Each column c first gets "c.5", so a value in the
// output names its source column: column 22 gives 22.5.
RaceLogModel twoRuns()
{
    RaceLogModel log;
    log.load();
    log.addRow("2");
    log.cboRaceTrack = "North Star";
    log.txtNotes = "Headwind";
    for (int c = 1; c < kLogCols; ++c)
        log.setTextMatrix(2, c, QString::number(c) + ".5");
    // Date, time, lane and RT then get texts of their own, overwriting the "c.5" values of those
    // columns.
    log.setTextMatrix(2, LogCol::Date, "12/10/26");
    log.setTextMatrix(2, LogCol::Time, "01:30pm");
    log.setTextMatrix(2, LogCol::Lane, "2");
    log.setTextMatrix(2, LogCol::RT, "0.4512");
    return log;
}

// "(none)" rather than empty bytes when the file can't be opened, so a missing file never equals
// an expected content such as "an earlier workbook".
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failing ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Files and folders, hidden ones too.
QStringList filesIn(const QString& folder)
{
    // Hidden matters because the export's work folders start with a dot; the name order keeps
    // comparisons with fixed lists stable.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `step` on the window thread every few milliseconds while an export waits for the office.
class DuringExport {
public:
    // The timer fires only while the thread that built it runs its event loop, as during an
    // export. The excelExportRunning() check skips ticks between exports. Destroying the object at
    // the end of its scope stops the timer.
    explicit DuringExport(std::function<void()> step)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [step = std::move(step)] {
            if (excelExportRunning())
                step();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

QString defaultTemplate()
{
    // Where masterTemplatePath points when no registry value is set.
    return QDir(QCoreApplication::applicationDirPath()).filePath(kDefaultTemplateName);
}

// The workbooks as CSV, converted by LibreOffice with a profile of its own, text cells in
// quotes and numbers bare, so that a text "0.5" and a number 0.5 read differently.
std::map<QString, QStringList> asCsv(const QStringList& workbooks)
{
    // The profile and the CSV output live here and go when asCsv returns, after their contents
    // were read.
    QTemporaryDir work;
    QProcess office;
    office.setProgram("soffice");
    // All workbooks go to one process, so the office starts once per call however many are
    // converted.
    office.setArguments(QStringList{"-env:UserInstallation=file://" + work.filePath("profile"),
                                    "--headless", "--norestore", "--convert-to",
                                    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false",
                                    "--outdir", work.filePath("csv")}
                        + workbooks);
    office.start();
    // EXPECT rather than ASSERT: on a timeout the loop below still runs, and each missing CSV
    // reads as the single line "(none)".
    EXPECT_TRUE(office.waitForFinished(180000)) << "LibreOffice did not convert in time";
    std::map<QString, QStringList> out;
    for (const QString& workbook : workbooks) {
        // For "out/season.xls" the converted file is "csv/season.csv".
        const QString csv = work.filePath("csv/" + QFileInfo(workbook).completeBaseName() + ".csv");
        out[workbook] = QString::fromUtf8(bytesOf(csv)).split("\n");
        // Splitting on the final newline leaves one empty string; dropping it makes the line count
        // equal the row count, as the 38 checked below.
        if (!out[workbook].isEmpty() && out[workbook].last().isEmpty())
            out[workbook].removeLast();
    }
    return out;
}

// The fixture race log with texts a spreadsheet would take for formulas or dates.
RaceLogModel fixtureLog()
{
    RaceLogModel log;
    log.load();
    EXPECT_TRUE(loadLog(testenv::dataPath("racelog_three_runs.qrl"), log));
    log.cboRaceTrack = "=A1";
    log.txtNotes = "=2*3";
    log.setTextMatrix(2, LogCol::DialIn, "=1+2");
    log.setTextMatrix(2, LogCol::ABP, "12/10/26");
    // "1e3" reads as a number and goes out as 1000, while "-2+3" stays text; both rows below show
    // it.
    log.setTextMatrix(3, LogCol::WD, "1e3");
    log.setTextMatrix(3, LogCol::RT, "-2+3");
    return log;
}

// TearDown removes the master template value, so a path one test sets never reaches the next; dir
// is a fresh folder for each test.
class ExcelExportTest : public ::testing::Test {
protected:
    void TearDown() override { DeleteRegistryValue(kTemplatesKey, kMasterTemplateValue); }
    QTemporaryDir dir;
};
} // namespace

TEST(ExcelLayout, OnlyTheDefaultTemplatesNameChoosesTheDefaultLayout)
{
    // Default needs the file name to end in exactly "Kestrowmotors.xls". A prefix such as "My"
    // still counts; another case or extension, or an empty path, gives Generic.
    const std::pair<QString, ExcelLayout> cases[] = {
        {"/opt/cirrodyn/Kestrowmotors.xls", ExcelLayout::Default},
        {"/home/racer/MyKestrowmotors.xls", ExcelLayout::Default},
        {"Kestrowmotors.xls", ExcelLayout::Default},
        {"/opt/cirrodyn/kestrowmotors.xls", ExcelLayout::Generic},
        {"/opt/cirrodyn/Kestrowmotors.XLS", ExcelLayout::Generic},
        {"/opt/cirrodyn/Kestrowmotors.xlsx", ExcelLayout::Generic},
        {"/home/racer/season.ods", ExcelLayout::Generic},
        {"", ExcelLayout::Generic},
    };
    for (const auto& [path, layout] : cases)
        EXPECT_EQ(templateLayout(path), layout) << path.toStdString();
}

TEST_F(ExcelExportTest, TheConfiguredTemplateOrTheOneBesideTheProgram)
{
    EXPECT_EQ(masterTemplatePath(), defaultTemplate());
    EXPECT_TRUE(QFileInfo(masterTemplatePath()).isFile());
    // The configured path is returned as given, though no such file exists.
    SetRegistryValue(kTemplatesKey, kMasterTemplateValue, "/home/racer/My Season.xls");
    EXPECT_EQ(masterTemplatePath(), "/home/racer/My Season.xls");
}

TEST(ExcelCells, ANumberTextIsANumberAndEveryOtherTextText)
{
    // Surrounding blanks are dropped, exponents and a leading point are read. A value too large
    // ("1e999"), a decimal comma or an expression after a sign stays text.
    const std::pair<QString, QString> cases[] = {
        {"0.4512", "0.4512"},
        {"12.345", "12.345"},
        {"-3", "-3"},
        {" 28.5 ", "28.5"},
        {"1e3", "1000"},
        {".5", "0.5"},
        {"Left", "'Left"},
        {"", "'"},
        {"=1+2", "'=1+2"},
        {"-2+3", "'-2+3"},
        {"+A1", "'+A1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"12/10/26", "'12/10/26"},
        {"01:30pm", "'01:30pm"},
        {"1e999", "'1e999"},
        {"1,5", "'1,5"},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(valueText(excelValue(text)), value) << text.toStdString();
}

TEST(ExcelCells, DefaultLayoutPutsEachRunInAColumn)
{
    const auto cells = cellMap(excelCells(twoRuns(), ExcelLayout::Default));
    // Track and notes are one cell each in column B. Each run then has 24 cells in column run+1:
    // run 1 in B, run 2 in C.
    EXPECT_EQ(cells.size(), 2u + 2u * 24u);
    const std::pair<std::pair<int, int>, QString> cases[] = {
        {{3, 2}, "'North Star"},
        {{38, 2}, "'Headwind"},
        // Run 2 in column C: date, time and lane always text, the rest by what it reads as.
        {{4, 3}, "'12/10/26"},
        {{5, 3}, "'01:30pm"},
        {{6, 3}, "'2"},
        {{8, 3}, "22.5"},
        {{9, 3}, "23.5"},
        {{10, 3}, "24.5"},
        {{11, 3}, "19.5"},
        {{12, 3}, "21.5"},
        {{13, 3}, "20.5"},
        {{14, 3}, "30.5"},
        {{21, 3}, "15.5"},
        {{22, 3}, "14.5"},
        {{23, 3}, "16.5"},
        {{26, 3}, "5.5"},
        {{27, 3}, "0.4512"},
        {{28, 3}, "6.5"},
        {{29, 3}, "7.5"},
        {{30, 3}, "8.5"},
        {{31, 3}, "9.5"},
        {{32, 3}, "10.5"},
        {{33, 3}, "11.5"},
        {{34, 3}, "12.5"},
        {{35, 3}, "13.5"},
        {{36, 3}, "17.5"},
        // Run 1 is empty: its cells go out as empty texts.
        {{4, 2}, "'"},
        {{27, 2}, "'"},
    };
    for (const auto& [at, value] : cases) {
        ASSERT_TRUE(cells.count(at)) << at.first << "," << at.second;
        EXPECT_EQ(valueText(cells.at(at)), value) << at.first << "," << at.second;
    }
    // Track temperature, AH, GR, DP, ADR, PA, WS, WG and AL stay out of this layout.
    for (const auto& [at, value] : cells) {
        const QString text = valueText(value);
        for (const char* left :
             {"18.5", "25.5", "26.5", "27.5", "28.5", "29.5", "31.5", "32.5", "33.5"})
            EXPECT_NE(text, left) << at.first << "," << at.second;
    }
}

TEST(ExcelCells, GenericLayoutPutsEachRunInARowUnderFixedHeadings)
{
    RaceLogModel log = twoRuns();
    log.toggleColumn(LogCol::PA); // hidden columns go out like shown ones
    const auto list = excelCells(log, ExcelLayout::Generic);
    // Guards the indexing of the first 32 cells below.
    ASSERT_GE(list.size(), 32u);
    QStringList headings;
    // The first 32 cells are the headings of row 1, in this fixed order rather than by column;
    // column 18 gets none.
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(list[i].row, 1);
        headings << QString::number(list[i].col) + ":" + std::get<QString>(list[i].value);
    }
    EXPECT_EQ(headings.join(" "),
              "1:Time 2:Date 3:Lane 4:RT 17:Dial-In 6:60 ft 7:330 ft 8:660 ft 9:660 MPH 10:1000 ft "
              "11:1000 MPH 12:1320 ft 13:1320 MPH 15:Timer 1 14:Timer 2 5:Delay Box 16:Shift Time "
              "22:ABP 23:Temp 24:RH 19:AA 25:AH 26:GR 21:VP 27:DP 28:ADR 20:DA 29:PA 30:WD 31:WS "
              "32:WG 33:AL");
    const auto cells = cellMap(list);
    // 32 headings plus 33 columns for each of the two runs; run r goes in row r+1, so run 2 fills
    // row 3.
    EXPECT_EQ(cells.size(), 32u + 2u * 33u);
    EXPECT_FALSE(cells.count({1, 18})); // the template's own cell stays
    const std::pair<std::pair<int, int>, QString> cases[] = {
        {{3, 1}, "'01:30pm"}, {{3, 2}, "'12/10/26"}, {{3, 3}, "2"},
        {{3, 4}, "0.4512"},   {{3, 18}, "18.5"},     {{3, 29}, "29.5"},
        {{3, 33}, "33.5"},    {{2, 1}, "'"},         {{2, 33}, "'"},
    };
    for (const auto& [at, value] : cases) {
        ASSERT_TRUE(cells.count(at)) << at.first << "," << at.second;
        EXPECT_EQ(valueText(cells.at(at)), value) << at.first << "," << at.second;
    }
    // Run by run, each from left to right.
    for (size_t i = 33; i < list.size(); ++i)
        EXPECT_LT(std::pair(list[i - 1].row, list[i - 1].col), std::pair(list[i].row, list[i].col));
}

TEST(ExcelCells, RaceLogWithoutRuns)
{
    RaceLogModel log = twoRuns();
    ASSERT_TRUE(log.removeRow(2));
    ASSERT_TRUE(log.removeRow(1));
    // Only the heading row remains: the default layout still writes track and notes, the generic
    // one still all 32 headings.
    ASSERT_EQ(log.Rows(), 1);
    const auto plain = cellMap(excelCells(log, ExcelLayout::Default));
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_TRUE(plain.count({3, 2}) && plain.count({38, 2}));
    const auto generic = excelCells(log, ExcelLayout::Generic);
    EXPECT_EQ(generic.size(), 32u);
}

TEST_F(ExcelExportTest, DefaultTemplateGetsTheRunsInColumns)
{
    // An earlier workbook at the target is replaced.
    const QString target = dir.filePath("season.xls");
    writeFile(target, "an earlier workbook");
    // Mode 0640 on the earlier file; the check below expects the export to keep it.
    ASSERT_TRUE(
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QString why;
    ASSERT_TRUE(exportLogToExcel(target, fixtureLog(), &why)) << why.toStdString();
    EXPECT_EQ(filesIn(dir.path()), QStringList{"season.xls"}); // nothing left beside it
    // For a file the current user owns, Qt's user flags mirror the owner's, so this is still 0640.
    EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                              | QFile::ReadUser | QFile::WriteUser);
    EXPECT_TRUE(bytesOf(target).startsWith("\xD0\xCF\x11\xE0")); // an Excel 97 workbook

    const QStringList csv = asCsv({target})[target];
    // Column A and the empty rows are the template's; quoted cells are text, bare ones numbers.
    const QStringList expected{
        R"("Race Log",,,)",
        R"(,,,)",
        R"("Race Track","=A1",,)",
        R"("Date","07/04/26","07/04/26","07/04/26")",
        R"("Time","01:30pm","06:00am","06:00pm")",
        R"("Lane","Left","Right","Left")",
        R"("Weather",,,)",
        R"("ABP",29.92,"12/10/26",0)",
        R"("Temp",0,0,0)",
        R"("RH",0,0,0)",
        R"("AA",0,0,0)",
        R"("VP",0,0,0)",
        R"("DA",0,0,0)",
        R"("WD",0,0,1000)",
        R"(,,,)",
        R"(,,,)",
        R"(,,,)",
        R"(,,,)",
        R"(,,,)",
        R"("Timers",,,)",
        R"("Timer 1",0,0,0)",
        R"("Timer 2",0,0,0)",
        R"("Shift Time",0,0,0)",
        R"(,,,)",
        R"("Time Slip",,,)",
        R"("Delay Box",0,0,0)",
        R"("RT",0,0,"-2+3")",
        R"("60 ft",,,)",
        R"("330 ft",0.5123,,)",
        R"("660 ft",,,)",
        R"("660 MPH",,,)",
        R"("1000 ft",,,)",
        R"("1000 MPH",,,)",
        R"("1320 ft",10.5,10.6,10.7)",
        R"("1320 MPH",130.25,,)",
        R"("Dial-In",10,"=1+2",)",
        R"(,,,)",
        R"("Notes","=2*3",,)",
    };
    EXPECT_EQ(csv.join("\n").toStdString(), expected.join("\n").toStdString());
}

TEST_F(ExcelExportTest, OtherTemplateGetsTheRunsInRows)
{
    // A copy of the default template under another name: its name does not end in the default one,
    // so the export takes the generic layout.
    const QString templatePath = dir.filePath("templates/Season.xls");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("templates")));
    ASSERT_TRUE(QFile::copy(defaultTemplate(), templatePath));
    SetRegistryValue(kTemplatesKey, kMasterTemplateValue, templatePath);
    const QString target = dir.filePath("out/season.xls");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    QString why;
    ASSERT_TRUE(exportLogToExcel(target, fixtureLog(), &why)) << why.toStdString();
    EXPECT_EQ(filesIn(dir.filePath("out")), QStringList{"season.xls"});
    // A new workbook gets the mode of any new file, not the private one of its temporary name.
    writeFile(dir.filePath("new"), "");
    EXPECT_EQ(QFile::permissions(target), QFile::permissions(dir.filePath("new")));

    const QStringList csv = asCsv({target})[target];
    // The template's 38 rows stay; the export fills the first four, headings and three runs.
    ASSERT_EQ(csv.size(), 38);
    const QStringList expected{
        R"("Time","Date","Lane","RT","Delay Box","60 ft","330 ft","660 ft","660 MPH","1000 ft",)"
        R"("1000 MPH","1320 ft","1320 MPH","Timer 2","Timer 1","Shift Time","Dial-In",,"AA","DA",)"
        R"("VP","ABP","Temp","RH","AH","GR","DP","ADR","PA","WD","WS","WG","AL")",
        R"("01:30pm","07/04/26","Left",0,0,,0.5123,,,,,10.5,130.25,0,0,0,10,95,0,0,0,29.92,0,0,)"
        R"(0,0,0,1.1,0,0,0,0,0)",
        R"("06:00am","07/04/26","Right",0,0,,,,,,,10.6,,0,0,0,"=1+2",,0,0,0,"12/10/26",0,0,0,0,0,)"
        R"(0,0,0,0,0,0)",
        R"("06:00pm","07/04/26","Left","-2+3",0,,,,,,,10.7,,0,0,0,,,0,0,0,0,0,0,0,0,0,0,0,1000,)"
        R"(0,0,0)",
    };
    EXPECT_EQ(csv.mid(0, 4).join("\n").toStdString(), expected.join("\n").toStdString());
    // Below the runs the template's own cells stay.
    EXPECT_TRUE(csv[4].startsWith(R"("Time",)")) << csv[4].toStdString();
    EXPECT_TRUE(csv[37].startsWith(R"("Notes",)")) << csv[37].toStdString();
}

TEST_F(ExcelExportTest, AFailedExportLeavesTheEarlierWorkbookAsItWas)
{
    const QString templates = dir.filePath("templates");
    ASSERT_TRUE(QDir().mkpath(templates));
    writeFile(templates + "/Text.xls", "no workbook at all\n");
    RaceLogModel tooWide = fixtureLog();
    // The fixture's 3 runs grow to 256 (Rows() 257). In the default layout run r goes in column
    // r+1, so the last lands in column 257, one past the format's 256.
    while (tooWide.Rows() <= 256)
        tooWide.addRow(QString::number(tooWide.Rows()));

    QTemporaryDir noOffice; // a PATH on which no LibreOffice is found
    struct Case {
        const char* name;
        QString templatePath;
        const RaceLogModel* log;
        QString pathVariable;
        QString why;
    };
    const RaceLogModel fixture = fixtureLog();
    const Case cases[] = {
        {"template missing",
         templates + "/Gone.xls",
         &fixture,
         {},
         "The Excel template " + templates + "/Gone.xls was not found."},
        {"template a text",
         templates + "/Text.xls",
         &fixture,
         {},
         "The template " + templates + "/Text.xls is no workbook."},
        {"more runs than the format holds",
         defaultTemplate(),
         &tooWide,
         {},
         "holds 256 columns; the workbook needs 257"},
        {"no LibreOffice", defaultTemplate(), &fixture, noOffice.path(), kNoOfficeText},
    };
    // Restored right after each call, so later cases and asCsv still find the office.
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + "/season.xls";
        writeFile(target, "an earlier workbook");
        if (!c.pathVariable.isEmpty())
            qputenv("PATH", c.pathVariable.toUtf8());
        QString why;
        // The template path is passed here directly.
        const bool done = exportLogToExcel(target, *c.log, c.templatePath, &why);
        qputenv("PATH", path);
        EXPECT_FALSE(done);
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        // The earlier bytes unchanged and nothing else in the folder: no work folder is left after
        // a failure.
        EXPECT_EQ(bytesOf(target), "an earlier workbook");
        EXPECT_EQ(filesIn(folder), QStringList{"season.xls"});
    }
    // A folder that does not exist gets no workbook and says so.
    QString why;
    EXPECT_FALSE(
        exportLogToExcel(dir.filePath("gone/season.xls"), fixture, defaultTemplate(), &why));
    // The message names the folder that is missing, not the target file.
    EXPECT_TRUE(why.startsWith("No workbook can be written in " + dir.filePath("gone")))
        << why.toStdString();
}

// An export cut off by a crash leaves its hidden work folder beside the target; the next export
// to that target removes the ones whose program is gone or that are older than any export.
TEST_F(ExcelExportTest, TheNextExportRemovesWhatAnExportCutOffLeft)
{
    // Started and waited for, so its pid no longer names a running process.
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted());
    const QString deadPid = QString::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    // The parent process lives through the test but is not this process, so its folders count as
    // another program's export.
    const QString livePid = QString::number(::getppid());

    auto leave = [&](const QString& name, bool old) {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        // What a killed office leaves: the workbook, its lock and its save's temporary file.
        writeFile(folder + "/season.xls", "half a workbook");
        writeFile(folder + "/.~lock.season.xls#", "lock");
        writeFile(folder + "/lu123456ab.tmp", "");
        if (old) {
            // Access and modification time both an hour back, as utimes takes them in that order.
            const struct timeval hourAgo[2] = {{::time(nullptr) - 3600, 0},
                                               {::time(nullptr) - 3600, 0}};
            EXPECT_EQ(::utimes(QFile::encodeName(folder).constData(), hourAgo), 0);
        }
    };
    leave(".season.xls.cirrodyn-" + deadPid + "-a1B2c3", false);
    leave(".season.xls.cirrodyn-" + livePid + "-d4E5f6", true);
    // Another program's export under way, and another target's leftovers: not ours to remove.
    leave(".season.xls.cirrodyn-" + livePid + "-g7H8i9", false);
    leave(".other.xls.cirrodyn-" + deadPid + "-j0K1l2", false);
    // Only folders are cleaned up, so a plain file under a matching name stays.
    writeFile(dir.filePath(".season.xls.cirrodyn-" + deadPid + "-m3N4o5"), "a file, no folder");

    QString why;
    ASSERT_TRUE(exportLogToExcel(dir.filePath("season.xls"), twoRuns(), &why)) << why.toStdString();
    QStringList kept{".other.xls.cirrodyn-" + deadPid + "-j0K1l2",
                     ".season.xls.cirrodyn-" + deadPid + "-m3N4o5",
                     ".season.xls.cirrodyn-" + livePid + "-g7H8i9", "season.xls"};
    // Sorted to match filesIn's name order.
    kept.sort();
    EXPECT_EQ(filesIn(dir.path()).join(" ").toStdString(), kept.join(" ").toStdString());
}

// The office works for seconds; meanwhile the window thread goes on: a later start hands its
// race log over and it opens, behind a dialog that keeps the racer off the windows. A second
// export waits its turn, and Cancel stops one.
TEST_F(ExcelExportTest, DuringAnExportTheMainWindowTakesAHandedOverRaceLog)
{
    MsgBoxRecorder boxes(vbNo);
    const QString handed = dir.filePath("handed.qrl");
    ASSERT_TRUE(QFile::copy(testenv::dataPath("racelog_three_runs.qrl"), handed));
    CirrodynState state;
    frmMain main(state);
    main.show();
    ASSERT_TRUE(main.HookWindow(true));
    RaceLogDesk& desk = RaceLogDesk::of(main);
    frmLog* log = desk.NewRaceLog(QString());
    log->log().setTextMatrix(1, LogCol::RT, "0.4512");

    const QString target = dir.filePath("season.xls");
    int dialogs = 0;
    // Answers every save dialog with target and counts them; a second click during the export must
    // open none.
    setFileDialogHandler([&](const FileDialogRequest&) {
        ++dialogs;
        return target;
    });
    bool asked = false;
    bool dialogUp = false;
    QStringList during;
    QString secondWhy;
    // Set on the other thread and read only after the join; -1 until then.
    std::atomic<int> handedOver{-1};
    std::thread later;
    bool openedDuring = false;
    {
        DuringExport step([&] {
            // The one-time checks run on the first tick. Each later tick only looks for the
            // handed-over log, so openedDuring is set only if it opens while the export still
            // runs.
            if (!asked) {
                asked = true;
                auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                dialogUp = progress && progress->isVisible();
                during = filesIn(dir.path());
                // Must fail at once with kExcelExportRunningText while the first export runs.
                exportLogToExcel(dir.filePath("other.xls"), log->log(), &secondWhy);
                main.toolClick("miExcelExport");
                // On its own thread because handOffPath waits for an answer that the window thread
                // can give only while the export's event loop runs.
                later = std::thread([&] { handedOver = int(handOffPath(handed, 30000)); });
            }
            for (RaceLogWindow* w : state.raceLogs.RaceLogs)
                if (auto* f = dynamic_cast<frmLog*>(w); f && f->sFilePath() == handed)
                    openedDuring = true;
        });
        // Returns only when the export ends; DuringExport ticks meanwhile.
        main.toolClick("miExcelExport");
    }
    // If no tick ever ran, no thread was started, so the join is guarded.
    if (later.joinable())
        later.join();
    EXPECT_TRUE(dialogUp);
    EXPECT_EQ(during.size(), 2) << during.join(" ").toStdString(); // the log and the work folder
    EXPECT_TRUE(
        during
            .filter(QRegularExpression("^\\.season\\.xls\\.cirrodyn-"
                                       + QString::number(QCoreApplication::applicationPid()) + "-"))
            .size()
        == 1)
        << during.join(" ").toStdString();
    EXPECT_EQ(secondWhy, kExcelExportRunningText);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(handedOver, int(HandoffResult::Taken));
    EXPECT_TRUE(openedDuring);
    // gtest builds the message only on failure, so front() is reached only when a box was shown.
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().prompt.toStdString();
    // other.xls was never written, and no work folder remains.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"handed.qrl", "season.xls"}));
    const QByteArray exported = bytesOf(target);
    EXPECT_TRUE(exported.startsWith("\xD0\xCF\x11\xE0"));

    // Cancel in the dialog: no workbook replaced, nothing left, no box about it.
    {
        DuringExport step([] {
            // The first push button found in the progress dialog is clicked on every tick until
            // the export stops.
            if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                if (auto* cancel = progress->findChild<QPushButton*>())
                    cancel->click();
        });
        main.toolClick("miExcelExport");
    }
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().prompt.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"handed.qrl", "season.xls"}));
    EXPECT_EQ(bytesOf(target), exported);

    // Any file dialog during the close gets an empty path, and the handler is cleared so later
    // tests start without one.
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    main.mdiArea()->closeAllSubWindows();
    setFileDialogHandler(nullptr);
}

// The program told to quit during an export (the system stops it): the office is told to quit
// at once, the export fails, and the earlier workbook stays with nothing beside it.
TEST_F(ExcelExportTest, AProgramQuittingDuringAnExportEndsIt)
{
    const QString target = dir.filePath("season.xls");
    writeFile(target, "an earlier workbook");
    bool done = true;
    QString why;
    // Run from a zero-delay timer so the export happens inside exec; exec can return only after
    // this callback, and so the export, has returned.
    QTimer::singleShot(0, [&] {
        // Local to the callback, so its timer stops once the export returns.
        DuringExport step([] { QCoreApplication::exit(0); });
        done = exportLogToExcel(target, twoRuns(), &why);
    });
    QCoreApplication::exec();
    EXPECT_FALSE(done);
    EXPECT_EQ(why, "Cirrodyn was closed during the export.");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"season.xls"});
    EXPECT_EQ(bytesOf(target), "an earlier workbook");
}
