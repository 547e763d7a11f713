#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/FileIdentity.h"
#include "platform/FileReplace.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxWidgets.h"
#include "support/FileReplacement.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

TEST(MessageBoxLayer, TestAnswersWithoutAPerson)
{
    MsgBoxRecorder boxes(vbNo);
    EXPECT_EQ(
        MsgBox("Save changes?", vbYesNoCancel + vbQuestion + vbDefaultButton2, "Cirrodyn - Save"),
        vbNo);
    EXPECT_EQ(MsgBox("Done"), vbNo);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Save changes?");
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Save");
    EXPECT_EQ(boxes.calls()[0].icon(), vbQuestion);
    EXPECT_EQ(boxes.calls()[0].buttonSet(), vbYesNoCancel);
    EXPECT_EQ(boxes.calls()[1].title, "Cirrodyn");
}

TEST(MessageBoxLayer, WithoutAHandlerTheDefaultButtonAnswers)
{
    const struct {
        int buttons;
        int answer;
    } cases[] = {
        {vbOKOnly, vbOK},
        {vbYesNo + vbQuestion, vbYes},
        {vbYesNo + vbDefaultButton2, vbNo},
        {vbYesNoCancel + vbDefaultButton3, vbCancel},
        {vbRetryCancel + vbDefaultButton3, vbRetry}, // no third button: the first answers
    };
    const MsgBoxHandler previous = msgBoxHandler();
    setMsgBoxHandler(nullptr);
    for (const auto& c : cases)
        EXPECT_EQ(MsgBox("The prompt", c.buttons), c.answer) << c.buttons;
    setMsgBoxHandler(previous);
}

TEST(MessageBoxLayer, TheWidgetBoxShowsAndAnswers)
{
    const MsgBoxHandler previous = msgBoxHandler();
    installWidgetMessageBoxes();
    struct Case {
        const char* what;
        int buttons;
        QString title;
        QString shownTitle;
        QMessageBox::Icon icon;
        QStringList texts;
        QString defaultText;
        int press; // index of the button to click, -1 for Escape
        int answer;
    } cases[] = {
        {"Yes/No, No the default, No clicked",
         vbYesNo + vbQuestion + vbDefaultButton2,
         "Save Race Log?",
         "Save Race Log?",
         QMessageBox::Question,
         {"&Yes", "&No"},
         "&No",
         1,
         vbNo},
        {"OK alone, closed with Escape",
         vbCritical,
         "",
         "Cirrodyn",
         QMessageBox::Critical,
         {"OK"},
         "OK",
         -1,
         vbOK},
        {"OK/Cancel, Escape cancels",
         vbOKCancel + vbExclamation,
         "",
         "Cirrodyn",
         QMessageBox::Warning,
         {"OK", "Cancel"},
         "OK",
         -1,
         vbCancel},
        {"Yes/No/Cancel, Yes clicked",
         vbYesNoCancel + vbInformation,
         "Cirrodyn - Save",
         "Cirrodyn - Save",
         QMessageBox::Information,
         {"&Yes", "&No", "Cancel"},
         "&Yes",
         0,
         vbYes},
    };
    for (const Case& c : cases) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            EXPECT_EQ(box->windowTitle(), c.shownTitle) << c.what;
            EXPECT_EQ(box->text(), "The prompt") << c.what;
            EXPECT_EQ(box->icon(), c.icon) << c.what;
            QStringList texts;
            for (QAbstractButton* button : box->buttons())
                texts << button->text();
            std::sort(texts.begin(), texts.end());
            QStringList expected = c.texts;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(texts, expected) << c.what;
            ASSERT_NE(box->defaultButton(), nullptr) << c.what;
            EXPECT_EQ(box->defaultButton()->text(), c.defaultText) << c.what;
            if (c.press < 0) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == c.texts[c.press])
                        button->click();
            }
        });
        EXPECT_EQ(MsgBox("The prompt", c.buttons, c.title), c.answer) << c.what;
        EXPECT_TRUE(seen) << c.what;
    }
    setMsgBoxHandler(previous);
}

// A set clock runs on with real time: each reading lies between the time set plus the real time
// gone by before it and after it, however long the test was held up.
TEST(ClockSeam, TestSetsDateAndTime)
{
    const QDateTime at(QDate(2026, 12, 10), QTime(23, 59, 59));
    // The clock's own timer starts between these two.
    QElapsedTimer outer;
    outer.start();
    setClockNow(at);
    QElapsedTimer inner;
    inner.start();
    for (int i = 0; i < 3; ++i) {
        const qint64 before = inner.elapsed();
        const QDateTime read = clockNow();
        const qint64 after = outer.elapsed();
        EXPECT_GE(at.msecsTo(read), before) << i;
        EXPECT_LE(at.msecsTo(read), after) << i;
        EXPECT_EQ(read.date(), read.time() >= QTime(23, 59, 59) ? at.date() : at.date().addDays(1));
    }
    setClockNow(QDateTime());
    const qint64 realBefore = QDateTime::currentMSecsSinceEpoch();
    const qint64 read = clockNow().toMSecsSinceEpoch();
    const qint64 realAfter = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(read, realBefore);
    EXPECT_LE(read, realAfter);
}

// A stepping clock moves only as it is read: across midnight the date and the time go together.
TEST(ClockSeam, AStepClockMovesOnAtEachReadingOnly)
{
    using namespace std::chrono_literals;
    const QDateTime at(QDate(2026, 12, 10), QTime(23, 59, 59));
    const struct {
        std::chrono::milliseconds step;
        std::vector<QDateTime> reads;
    } cases[] = {
        {0ms, {at, at, at}},
        {400ms,
         {at, at.addMSecs(400), at.addMSecs(800),
          QDateTime(QDate(2026, 12, 11), QTime(0, 0, 0, 200))}},
        {-5ms, {at, at}}, // a step back counts as none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.count());
        setClockSteps(at, c.step);
        for (const QDateTime& expected : c.reads) {
            const QDateTime read = clockNow();
            EXPECT_EQ(read, expected);
            EXPECT_EQ(read.date(), expected.date());
        }
    }
    // Set anew, the count starts again.
    setClockSteps(at, 1s);
    EXPECT_EQ(clockTime(), QTime(23, 59, 59));
    EXPECT_EQ(clockToday(), QDate(2026, 12, 11));
    setClockNow(QDateTime());
}

// The clock keeps the zone's offset for a second at most: a zone chosen while the program runs
// shows from the next second on, with its own offset.
TEST(ClockSeam, AZoneChosenWhileRunningShowsFromTheNextSecond)
{
    const QByteArray oldTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    for (const char* zone : {"Asia/Kolkata", "America/St_Johns", "Europe/Paris", "UTC"}) {
        SCOPED_TRACE(zone);
        clockNow();
        qputenv("TZ", zone);
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        while (QDateTime::currentSecsSinceEpoch() == second)
            QThread::msleep(5);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QDateTime clock = clockNow();
        const QDateTime local = QDateTime::currentDateTime();
        EXPECT_EQ(clock.offsetFromUtc(), local.offsetFromUtc());
        // Bounded by the real clock read before and after, however long the test was held up.
        for (const QDateTime& read : {clock, QDateTime(clock.date(), clock.time())}) {
            EXPECT_GE(read.toMSecsSinceEpoch(), before) << "the date and time read as local ones";
            EXPECT_LE(read.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
        }
    }
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
}

TEST(DataFolderLookup, CreatesTheSubFolderUnderTheDataFolder)
{
    for (const char* name : {"\\Cirrodyn", "Cirrodyn"}) {
        const QString folder = GetDataFolder(name);
        EXPECT_EQ(QDir(folder).absolutePath(),
                  QDir(testenv::dataDir() + "/Cirrodyn").absolutePath());
        EXPECT_TRUE(QDir(folder).exists());
    }
    // Every call makes what went missing since, the data folder itself included.
    for (const QString& gone : {testenv::dataDir() + "/Cirrodyn", testenv::dataDir()}) {
        ASSERT_TRUE(QDir(gone).removeRecursively());
        EXPECT_TRUE(QDir(GetDataFolder("\\Cirrodyn")).exists()) << gone.toStdString();
    }
}

TEST(ProgramFiles, BesideTheProgramFirstThenTheInstalledShareFolder)
{
    // An installed tree: prefix/bin holds the programs, prefix/share/cirrodyn what they come with.
    const QString prefix = testenv::rootDir() + "/prefix";
    const QString bin = prefix + "/bin";
    const QString share = prefix + "/share/cirrodyn";
    QDir().mkpath(bin);
    QDir().mkpath(share + "/help");
    auto touch = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(touch(bin + "/nubilo"));
    ASSERT_TRUE(touch(share + "/Kestrowmotors.xls"));
    ASSERT_TRUE(touch(share + "/help/index.html"));
    ASSERT_TRUE(touch(bin + "/cirrodyn-calc.py"));
    ASSERT_TRUE(touch(share + "/cirrodyn-calc.py"));

    const struct {
        const char* name;
        QString found;
    } cases[] = {
        {"nubilo", bin + "/nubilo"},                         // a program, beside
        {"Kestrowmotors.xls", share + "/Kestrowmotors.xls"}, // only installed
        {"help/index.html", share + "/help/index.html"},
        {"cirrodyn-calc.py", bin + "/cirrodyn-calc.py"}, // beside wins, as in the build folder
        {"missing.txt", bin + "/missing.txt"},           // neither: the usual place is named
    };
    for (const auto& c : cases)
        EXPECT_EQ(programFileFrom(bin, c.name), c.found) << c.name;
}

TEST(MessageBoxLayer, TheWidgetBoxIsWideEnoughForItsTitle)
{
    const MsgBoxHandler previous = msgBoxHandler();
    installWidgetMessageBoxes();
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const struct {
        QString prompt;
        QString title;
    } cases[] = {
        // The first start's box: its lines are about as wide as its title.
        {"Please go to Pluvex->Properties\nand select a port that Pluvex\nis connected to.",
         "Cirrodyn - Communications"},
        {"Done", "Cirrodyn - Load Logged Weather"},
    };
    for (const auto& c : cases) {
        int width = 0;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                width = box->width();
                box->accept();
            }
        });
        MsgBox(c.prompt, vbInformation, c.title);
        // The window manager's bold title, with its buttons beside it.
        EXPECT_GE(width, metrics.horizontalAdvance(c.title) + 6 * metrics.height())
            << c.title.toStdString();
    }
    setMsgBoxHandler(previous);
}

TEST(MessageBoxLayer, AProgressDialogIsWideEnoughForItsTitle)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The program's two progress dialogs, with labels shorter than their titles need.
    const std::pair<const char*, const char*> cases[] = {
        {"Cirrodyn - Load Logged Weather", "Loading the weather of a.csv..."},
        {"Cirrodyn - Excel Export", "Exporting..."},
    };
    for (const auto& [title, label] : cases) {
        QProgressDialog progress(label, "Cancel", 0, 10);
        progress.setWindowTitle(title);
        makeRoomForTitle(progress);
        progress.show();
        progress.setValue(5);
        QApplication::processEvents();
        EXPECT_GE(progress.width(), metrics.horizontalAdvance(title) + 6 * metrics.height())
            << title;
        // Its room is a floor: a longer label still widens it.
        const int wide = progress.width();
        progress.setLabelText(QString(label) + QString(200, 'x'));
        QApplication::processEvents();
        EXPECT_GT(progress.width(), wide) << title;
    }
}

// Names that reach no file yet are one file only where the system would put them in one folder:
// a linked folder leads where it points, and ".." after it goes up from there.
TEST(FileIdentity, NamesOfNoFileAreOneOnlyInTheFolderTheSystemReaches)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("real/deep"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("other"));
    ASSERT_TRUE(QFile::link(dir.filePath("other"), dir.filePath("real/to other")));
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("to real")));
    // Links to a name with no file yet, one relative to the folder it stands in.
    ASSERT_TRUE(QFile::link(dir.filePath("real/z.qrl"), dir.filePath("to z.qrl")));
    ASSERT_EQ(::symlink("../../to z.qrl",
                        QFile::encodeName(dir.filePath("real/deep/to to z.qrl")).constData()),
              0);
    const QString real = dir.filePath("real");
    const struct {
        const char* what;
        QString a;
        QString b;
        bool same;
    } cases[] = {
        {"one name", real + "/z.qrl", real + "/z.qrl", true},
        {"\"..\" within the folder", real + "/deep/../z.qrl", real + "/z.qrl", true},
        {"\"..\" after a linked folder leads up from where it points", real + "/to other/../z.qrl",
         real + "/z.qrl", false},
        {"... to the linked folder's parent", real + "/to other/../z.qrl", dir.filePath("z.qrl"),
         true},
        {"a linked folder and its real name", dir.filePath("to real/z.qrl"), real + "/z.qrl", true},
        {"through a linked folder, into a folder not made yet", dir.filePath("to real/new/z.qrl"),
         real + "/new/z.qrl", true},
        {"folders not made yet in two folders", real + "/new/z.qrl",
         dir.filePath("other/new/z.qrl"), false},
        {"two folders", real + "/z.qrl", dir.filePath("other/z.qrl"), false},
        {"two names", real + "/z.qrl", real + "/y.qrl", false},
        {"a name and a file", real + "/z.qrl", real + "/deep", false},
        {"no name", QString(), real + "/z.qrl", false},
        {"a link to a file not made yet, and that file", dir.filePath("to z.qrl"), real + "/z.qrl",
         true},
        {"a link to that link", real + "/deep/to to z.qrl", real + "/z.qrl", true},
        {"a link to a file not made yet, and a file beside the link", dir.filePath("to z.qrl"),
         dir.filePath("z.qrl"), false},
        {"a loop of links, and a name beside it", dir.filePath("loop a.qrl"), dir.filePath("z.qrl"),
         false},
    };
    // Links that lead round to each other are followed a few dozen times, not for ever.
    ASSERT_TRUE(QFile::link(dir.filePath("loop b.qrl"), dir.filePath("loop a.qrl")));
    ASSERT_TRUE(QFile::link(dir.filePath("loop a.qrl"), dir.filePath("loop b.qrl")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sameFile(c.a, c.b), c.same);
        EXPECT_EQ(sameFile(c.b, c.a), c.same);
    }
    // A relative name is taken from the current folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.filePath("to real")));
    EXPECT_TRUE(sameFile("z.qrl", real + "/z.qrl"));
    EXPECT_TRUE(sameFile("../other/z.qrl", dir.filePath("other/z.qrl")));
    EXPECT_FALSE(sameFile("z.qrl", dir.filePath("to real/deep/z.qrl")));
    QDir::setCurrent(before);
}

namespace {
void writeBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
} // namespace

// A file holds what was read of it until its bytes change, whatever its times, size, inode or
// name say: another program's rewrite at the same size with the times set back is seen, a touch,
// a move away and back or a copy of the same bytes is not.
TEST(FileIdentity, AFileHoldsWhatWasReadUntilAnotherProgramChangesItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("X.qrl");
    const QString same = dir.filePath("same.qrl");
    const QString other = dir.filePath("other.qrl");
    const QByteArray three = QByteArray("three runs ").repeated(500);
    QByteArray twenty = three;
    twenty[three.size() / 2] = 'X'; // the same size, one byte apart
    struct Case {
        std::string what;
        std::function<void()> change;
        bool holds;
    };
    std::vector<Case> cases = {
        {"only read",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             f.readAll();
         },
         true},
        {"linked to by another name",
         [&] {
             ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                              QFile::encodeName(dir.filePath("hard.qrl")).constData()),
                       0);
         },
         true},
        {"touched", [&] { ASSERT_TRUE(testenv::agedFile(path).isValid()); }, true},
        {"moved away and back",
         [&] {
             ASSERT_TRUE(QFile::rename(path, dir.filePath("away.qrl")));
             ASSERT_TRUE(QFile::rename(dir.filePath("away.qrl"), path));
         },
         true},
        {"grown", [&] { writeBytes(path, "one more run", QIODevice::Append); }, false},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, false},
        {"a folder put there",
         [&] {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkdir(path));
         },
         false},
    };
    // Each way another program puts bytes at the path: the same bytes keep it, others do not
    // (one byte apart at the same size, with its times kept too).
    for (const auto& way : testenv::kReplacements)
        for (const bool sameBytes : {true, false})
            cases.push_back({std::string(sameBytes ? "the same bytes " : "other bytes ") + way.what,
                             [&, how = way.how, source = sameBytes ? same : other] {
                                 ASSERT_TRUE(testenv::replaceFile(path, source, how));
                             },
                             sameBytes});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path).removeRecursively();
        QFile::remove(path);
        QFile::remove(dir.filePath("hard.qrl"));
        writeBytes(same, three, QIODevice::WriteOnly);
        writeBytes(other, twenty, QIODevice::WriteOnly);
        writeBytes(path, three, QIODevice::WriteOnly);
        const std::optional<FileContent> read = fileContent(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->size, three.size());
        ASSERT_TRUE(fileHolds(path, *read));
        c.change();
        EXPECT_EQ(fileHolds(path, *read), c.holds);
        const std::optional<FileContent> now = fileContent(path);
        EXPECT_EQ(bool(now), QFileInfo(path).isFile());
    }
    EXPECT_FALSE(fileContent(dir.filePath("none.qrl")));
    EXPECT_FALSE(fileContent(QString()));
}

// A file read block by block is known as its bytes taken whole are, at every size around the
// blocks it is read in, with and without a log beside it; and the bytes are read, never mixed
// up with where one part ends.
TEST(FileIdentity, AFileReadBlockByBlockIsKnownAsItsBytesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("X.qrl");
    constexpr qint64 kBlock = 64 * 1024;
    for (const qint64 size :
         {qint64(0), qint64(1), kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 7}) {
        for (const QByteArray& beside : {QByteArray(), QByteArray("a commit")}) {
            SCOPED_TRACE(std::to_string(size) + (beside.isEmpty() ? "" : ", with a log"));
            QByteArray bytes(size, Qt::Uninitialized);
            for (qint64 i = 0; i < size; ++i)
                bytes[i] = char('a' + i % 23);
            writeBytes(path, bytes, QIODevice::WriteOnly);
            const std::optional<FileContent> read = HeldFile(path).content(beside);
            ASSERT_TRUE(read);
            EXPECT_EQ(*read, contentOf(bytes, beside));
            EXPECT_EQ(read->size, size + beside.size());
            if (!beside.isEmpty()) {
                EXPECT_NE(*read, contentOf(bytes + beside));
            }
        }
    }
}

// Every byte of a file counts, far past the first blocks; so does the log another file keeps
// beside it (SQLite's write-ahead log), while it holds anything.
TEST(FileIdentity, AFileIsKnownByAllItsBytesAndTheLogBesideIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("X.qrl");
    const QString beside = dir.filePath("X.qrl-wal");
    const QByteArray bytes = QByteArray("runs ").repeated(128 * 1024); // 640 KiB
    struct Case {
        const char* what;
        std::function<void()> change;
        bool holds;
    };
    const Case cases[] = {
        {"left as it is", [] {}, true},
        {"one byte changed near its end",
         [&] {
             QByteArray changed = bytes;
             changed[bytes.size() - 100] = 'X';
             writeBytes(path, changed, QIODevice::WriteOnly);
         },
         false},
        {"an empty log beside it", [&] { writeBytes(beside, "", QIODevice::WriteOnly); }, true},
        {"a log beside it that holds a commit",
         [&] { writeBytes(beside, "a commit", QIODevice::WriteOnly); }, false},
        {"its bytes moved into the log beside",
         [&] {
             writeBytes(path, bytes.left(bytes.size() - 5), QIODevice::WriteOnly);
             writeBytes(beside, bytes.right(5), QIODevice::WriteOnly);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(beside);
        writeBytes(path, bytes, QIODevice::WriteOnly);
        const std::optional<FileContent> known = fileContent(path, beside);
        ASSERT_TRUE(known);
        EXPECT_EQ(known->size, bytes.size());
        c.change();
        EXPECT_EQ(fileHolds(path, *known, beside), c.holds);
        EXPECT_EQ(fileContent(path, beside) == known, c.holds);
    }
}

namespace {
const std::string kPrefix = ".racelog-";
const std::string kSuffix = ".saving";

std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
} // namespace

// Another Cirrodyn's sweep in the moment between a build file's making and its lock neither
// takes the file the build goes on with nor fails the build.
TEST(FileReplace, ASweepTheMomentABuildFileIsMadeNeitherTakesItNorFailsTheBuild)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("X.qrl");
    int made = 0;
    setBuildCreatedHook([&](const QString&) {
        if (made++ == 0)
            sweepBuiltFiles(encoded(dir.path()), kPrefix, kSuffix);
    });
    {
        BuiltFile built(target, ".racelog-", ".saving");
        setBuildCreatedHook(nullptr);
        ASSERT_EQ(built.error(), 0) << std::strerror(built.error());
        EXPECT_TRUE(QFileInfo::exists(built.path()));
        // Held from here on: a later sweep leaves it too.
        EXPECT_EQ(sweepBuiltFiles(encoded(dir.path()), kPrefix, kSuffix), 0);
        EXPECT_TRUE(QFileInfo::exists(built.path()));
        EXPECT_EQ(built.write("the runs"), 0);
        EXPECT_EQ(placeFile(built, target, false), 0);
    }
    EXPECT_EQ(readFile(target).bytes, "the runs");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"X.qrl"});
}

// A sweep takes only what a build of this user left: a file of its own with one name that no
// build holds. Nothing else under such a name goes.
TEST(FileReplace, ASweepTakesOnlyWhatABuildOfThisUserLeft)
{
    QTemporaryDir dir;
    const QString other = dir.filePath("X.qrl");
    const auto write = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("runs") == 4;
    };
    ASSERT_TRUE(write(other));
    std::unique_ptr<BuiltFile> running;
    struct Case {
        const char* what;
        std::function<QString()> make; // the file under a build's name; empty: not made
        bool stays;
    };
    const Case cases[] = {
        {"left by a build that was killed",
         [&] {
             const QString path = dir.filePath(".racelog-killed.saving");
             return write(path) ? path : QString();
         },
         false},
        {"a second name of another file",
         [&] {
             const QString path = dir.filePath(".racelog-link.saving");
             return ::link(QFile::encodeName(other), QFile::encodeName(path)) == 0 ? path
                                                                                   : QString();
         },
         true},
        {"held by a running build",
         [&] {
             running = std::make_unique<BuiltFile>(other, ".racelog-", ".saving");
             return running->error() == 0 ? running->path() : QString();
         },
         true},
        {"a link to another file",
         [&] {
             const QString path = dir.filePath(".racelog-symlink.saving");
             return QFile::link(other, path) ? path : QString();
         },
         true},
        {"another user's",
         [&]() -> QString {
             const QString path = dir.filePath(".racelog-theirs.saving");
             if (::geteuid() != 0 || !write(path))
                 return QString(); // only root makes a file of another user
             return ::chown(QFile::encodeName(path), 1234, 1234) == 0 ? path : QString();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        if (path.isEmpty()) {
            EXPECT_TRUE(::geteuid() != 0) << "not made";
            continue;
        }
        EXPECT_EQ(sweepBuiltFiles(encoded(dir.path()), kPrefix, kSuffix), 0);
        EXPECT_EQ(QFileInfo(path).isSymLink() || QFileInfo::exists(path), c.stays);
        EXPECT_EQ(readFile(other).bytes, "runs");
        running.reset();
    }
    // A folder that is gone says so.
    EXPECT_EQ(sweepBuiltFiles(encoded(dir.filePath("gone")), kPrefix, kSuffix), ENOENT);
    EXPECT_EQ(sweepBuiltFiles(encoded(other), kPrefix, kSuffix), ENOTDIR);
}

namespace {
// Shows a box whose first button is OK; look sees it as it stands, and it is closed with OK.
// True when it was shown.
bool okAfterLooking(const QString& prompt, const std::function<void(QMessageBox&)>& look)
{
    QMessageBox* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (shown) {
            look(*shown);
            shown->buttons().front()->click();
        }
    });
    return MsgBox(prompt, vbOKCancel + vbExclamation) == vbOK && shown;
}
} // namespace

// A text taller than the screen leaves room for scrolls in the box, and the box with its buttons
// stands whole on the screen; a text that fits is shown as it always was, in no scrolled part.
TEST(MessageBoxLayer, ATextTallerThanTheScreenScrollsAndTheButtonsStayOnIt)
{
    const MsgBoxHandler previous = msgBoxHandler();
    installWidgetMessageBoxes();
    QStringList lines;
    for (int n = 1; n <= 120; ++n)
        lines << QString("Line %1 of a long list.").arg(n);
    const struct {
        const char* what;
        QString prompt;
        bool scrolls;
    } cases[] = {
        {"a few lines", lines.mid(0, 3).join('\n'), false},
        {"many lines", lines.join('\n'), true},
        {"one paragraph that wraps to many lines", QString("word ").repeated(6000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(okAfterLooking(c.prompt, [&](QMessageBox& box) {
            const QRect screen = box.screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(box.frameGeometry()));
            for (const QAbstractButton* button : box.buttons())
                EXPECT_TRUE(
                    screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
            EXPECT_EQ(box.text(), c.prompt);
            const auto* area = box.findChild<QScrollArea*>();
            EXPECT_EQ(area != nullptr, c.scrolls);
            if (area) {
                EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
            }
        }));
    }
    setMsgBoxHandler(previous);
}
