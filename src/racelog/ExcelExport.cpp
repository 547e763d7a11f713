#include "ExcelExport.h"

#include "platform/DataFolder.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The helper's own limit for the whole office job, start included; ours waits a little longer
// so that the helper can still quit the office and say what happened.
constexpr int kHelperSeconds = 120;
constexpr int kBackstopMs = (kHelperSeconds + 30) * 1000;
// The helper's exit status when LibreOffice or its Python bridge is missing.
constexpr int kHelperNoOffice = 3;
// How long the helper gets to quit the office once it is told to stop.
constexpr int kQuitMs = 15000;
// No export runs this long: a work folder older than this is left from one that was cut off.
constexpr qint64 kStaleWorkSeconds = 10 * 60;

// The helper of the export under way (one at a time), and whether it was cancelled.
QProcess* g_helper = nullptr;
bool g_cancelled = false;

struct DefaultRow {
    int sheetRow;
    int gridCol;
    bool alwaysText; // date, time and lane stay text even when they read as a number
};

// Rows of each run's column in the default template, in the order they are written.
constexpr DefaultRow kDefaultRows[] = {
    {4, LogCol::Date, true},        {5, LogCol::Time, true},       {6, LogCol::Lane, true},
    {8, LogCol::ABP, false},        {9, LogCol::Temp, false},      {10, LogCol::RH, false},
    {11, LogCol::AA, false},        {12, LogCol::VP, false},       {13, LogCol::DA, false},
    {14, LogCol::WD, false},        {21, LogCol::Timer1, false},   {22, LogCol::Timer2, false},
    {23, LogCol::ShiftTime, false}, {26, LogCol::DelayBox, false}, {27, LogCol::RT, false},
    {28, LogCol::ft60, false},      {29, LogCol::ft330, false},    {30, LogCol::ft660, false},
    {31, LogCol::mph660, false},    {32, LogCol::ft1000, false},   {33, LogCol::mph1000, false},
    {34, LogCol::ft1320, false},    {35, LogCol::mph1320, false},  {36, LogCol::DialIn, false},
};
constexpr int kTrackRow = 3;
constexpr int kNotesRow = 38;

// Heading columns of the generic layout in the order they are written; the track temperature
// gets none, so the template keeps what it holds there.
constexpr int kGenericHeadings[] = {
    LogCol::Time,     LogCol::Date,      LogCol::Lane,    LogCol::RT,     LogCol::DialIn,
    LogCol::ft60,     LogCol::ft330,     LogCol::ft660,   LogCol::mph660, LogCol::ft1000,
    LogCol::mph1000,  LogCol::ft1320,    LogCol::mph1320, LogCol::Timer1, LogCol::Timer2,
    LogCol::DelayBox, LogCol::ShiftTime, LogCol::ABP,     LogCol::Temp,   LogCol::RH,
    LogCol::AA,       LogCol::AH,        LogCol::GR,      LogCol::VP,     LogCol::DP,
    LogCol::ADR,      LogCol::DA,        LogCol::PA,      LogCol::WD,     LogCol::WS,
    LogCol::WG,       LogCol::AL,
};

bool fail(QString* whyNot, const QString& text)
{
    if (whyNot)
        *whyNot = text;
    return false;
}

// Debian's own interpreter first: the office's Python bridge is installed for that one.
QString pythonProgram()
{
    QString system = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(system).isExecutable())
        return system;
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The helper's one line of explanation, or what the interpreter said when the helper broke.
QString helperText(QProcess& helper)
{
    QString text = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
    if (text.isEmpty()) {
        const QStringList lines = QString::fromUtf8(helper.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        text = lines.isEmpty()
                   ? QStringLiteral("The Excel export helper failed.")
                   : QStringLiteral("The Excel export helper failed: ") + lines.last().trimmed();
    }
    return text;
}

enum class Wait { Finished, TimedOut, Interrupted };

// Waits for the helper to end while the window thread goes on with its events (a later start's
// handoff, the station, the timers). Interrupted: every event loop was told to end, the
// program is quitting.
Wait waitWithEvents(QProcess& helper, int ms)
{
    if (helper.state() == QProcess::NotRunning)
        return Wait::Finished;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&helper, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    while (helper.state() != QProcess::NotRunning && timer.isActive()) {
        // Once the program has been told to quit, no event loop runs any more.
        if (loop.exec() < 0)
            return Wait::Interrupted;
    }
    return helper.state() == QProcess::NotRunning ? Wait::Finished : Wait::TimedOut;
}

// The helper told to stop, which quits the office; killed when it does not end in time.
void stopHelper(QProcess& helper)
{
    helper.terminate();
    // A quitting program runs no more event loops: then it waits here.
    if (waitWithEvents(helper, kQuitMs) == Wait::Interrupted && helper.waitForFinished(kQuitMs))
        return;
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished();
    }
}

bool runHelper(const QString& templatePath, const QString& target,
               const std::vector<ExcelCell>& cells, QString* whyNot)
{
    const QString helperPath = programFile(kExcelHelperName);
    if (!QFileInfo::exists(helperPath))
        return fail(whyNot,
                    QStringLiteral("The Excel export helper %1 is missing.").arg(helperPath));
    const QString python = pythonProgram();
    if (python.isEmpty())
        return fail(whyNot, kNoOfficeText);

    // No shell: the paths and texts travel as JSON on the helper's input.
    QProcess helper;
    helper.setProgram(python);
    helper.setArguments({QStringLiteral("-I"), helperPath});
    struct Running {
        explicit Running(QProcess* helper)
        {
            g_helper = helper;
            g_cancelled = false;
        }
        ~Running() { g_helper = nullptr; }
    } running(&helper);
    helper.start();
    if (!helper.waitForStarted())
        return fail(whyNot, kNoOfficeText);
    helper.write(excelJob(templatePath, target, cells));
    helper.closeWriteChannel();
    const Wait waited = waitWithEvents(helper, kBackstopMs);
    if (waited != Wait::Finished) {
        stopHelper(helper);
        if (g_cancelled)
            return fail(whyNot, kExcelExportCancelledText);
        if (waited == Wait::Interrupted)
            return fail(whyNot, QStringLiteral("Cirrodyn was closed during the export."));
        return fail(whyNot, QStringLiteral("LibreOffice did not finish the workbook in time."));
    }
    if (g_cancelled)
        return fail(whyNot, kExcelExportCancelledText);
    if (helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0)
        return true;
    if (helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == kHelperNoOffice)
        return fail(whyNot, kNoOfficeText);
    return fail(whyNot, helperText(helper));
}

// The work folder of an export to target: hidden beside it, named after it, with the process
// that made it.
QString workFolderTemplate(const QFileInfo& target)
{
    return target.absoluteDir().filePath(QStringLiteral(".%1.cirrodyn-%2-XXXXXX")
                                             .arg(target.fileName())
                                             .arg(QCoreApplication::applicationPid()));
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Work folders of earlier exports to target that were cut off (the program crashed or was
// killed): their process is gone, or they are older than any export lasts.
void removeLeftWork(const QFileInfo& target)
{
    const QRegularExpression name(QStringLiteral("^\\.%1\\.cirrodyn-(\\d+)-[^/]+$")
                                      .arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.absoluteDir();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        const bool old = entry.lastModified().toUTC().secsTo(now) > kStaleWorkSeconds;
        if (old || !processAlive(match.captured(1).toLongLong()))
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

// What a new file gets from the user's file mode mask, as a program writing it itself would.
QFile::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions p;
    if (mode & S_IRUSR)
        p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR)
        p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IRGRP)
        p |= QFile::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFile::WriteGroup;
    if (mode & S_IROTH)
        p |= QFile::ReadOther;
    if (mode & S_IWOTH)
        p |= QFile::WriteOther;
    return p;
}
} // namespace

QString masterTemplatePath()
{
    QString stored = GetRegistryValue(kTemplatesKey, kMasterTemplateValue);
    if (stored != kNoKeyValue)
        return stored;
    return programFile(kDefaultTemplateName);
}

ExcelLayout templateLayout(const QString& templatePath)
{
    return templatePath.endsWith(kDefaultTemplateName, Qt::CaseSensitive) ? ExcelLayout::Default
                                                                          : ExcelLayout::Generic;
}

std::variant<QString, double> excelValue(const QString& text)
{
    // A number too large for a double stays the text it was rather than becoming an error cell.
    const auto number = numericValue(text);
    if (number && std::isfinite(*number))
        return *number;
    return text;
}

std::vector<ExcelCell> excelCells(const RaceLogModel& log, ExcelLayout layout)
{
    std::vector<ExcelCell> cells;
    const int runs = log.Rows() - 1;
    if (layout == ExcelLayout::Default) {
        cells.reserve(size_t(std::max(runs, 0)) * std::size(kDefaultRows) + 2);
        cells.push_back({kTrackRow, 2, log.cboRaceTrack});
        for (int n = 1; n <= runs; ++n) {
            for (const DefaultRow& r : kDefaultRows) {
                const QString text = log.cellText(n, r.gridCol);
                cells.push_back(
                    {r.sheetRow, n + 1,
                     r.alwaysText ? decltype(ExcelCell::value)(text) : excelValue(text)});
            }
        }
        cells.push_back({kNotesRow, 2, log.txtNotes});
        return cells;
    }
    cells.reserve(std::size(kGenericHeadings) + size_t(std::max(runs, 0)) * (kLogCols - 1));
    for (const int c : kGenericHeadings)
        cells.push_back({1, c, logColumnCaption(c)});
    for (int r = 1; r <= runs; ++r)
        for (int c = 1; c < log.Cols(); ++c)
            cells.push_back({r + 1, c, excelValue(log.cellText(r, c))});
    return cells;
}

QByteArray excelJob(const QString& templatePath, const QString& target,
                    const std::vector<ExcelCell>& cells)
{
    QJsonArray list;
    for (const ExcelCell& cell : cells) {
        const QJsonValue value = std::holds_alternative<double>(cell.value)
                                     ? QJsonValue(std::get<double>(cell.value))
                                     : QJsonValue(std::get<QString>(cell.value));
        list.append(QJsonArray{cell.row, cell.col, value});
    }
    const QJsonObject job{{QStringLiteral("template"), templatePath},
                          {QStringLiteral("target"), target},
                          {QStringLiteral("cells"), list},
                          {QStringLiteral("timeout"), kHelperSeconds}};
    return QJsonDocument(job).toJson(QJsonDocument::Compact);
}

bool exportLogToExcel(const QString& targetPath, const RaceLogModel& log, QString* whyNot)
{
    return exportLogToExcel(targetPath, log, masterTemplatePath(), whyNot);
}

bool exportLogToExcel(const QString& targetPath, const RaceLogModel& log,
                      const QString& templatePath, QString* whyNot)
{
    if (targetPath.isEmpty())
        return fail(whyNot, QStringLiteral("No workbook file was given."));
    if (!QFileInfo(templatePath).isFile())
        return fail(whyNot,
                    QStringLiteral("The Excel template %1 was not found.").arg(templatePath));
    const QFileInfo target(targetPath);
    if (target.isDir())
        return fail(whyNot, QStringLiteral("%1 is a folder.").arg(targetPath));

    if (g_helper)
        return fail(whyNot, kExcelExportRunningText);
    removeLeftWork(target);

    // Filled in a hidden folder beside the target, so that the last step is one rename on the
    // same file system and no half-filled workbook ever stands under the target's name; what
    // the office leaves beside the workbook while it writes stays in that folder too. The
    // workbook keeps the target's name, for the office's look at the file type.
    QTemporaryDir work(workFolderTemplate(target));
    if (!work.isValid())
        return fail(whyNot,
                    QStringLiteral("No workbook can be written in %1: %2")
                        .arg(QDir::toNativeSeparators(target.absolutePath()), work.errorString()));
    const QString workbook = work.filePath(target.fileName());

    if (!runHelper(templatePath, workbook, excelCells(log, templateLayout(templatePath)), whyNot))
        return false;
    // An empty file never replaces an earlier workbook, whatever the helper said.
    if (QFileInfo(workbook).size() == 0)
        return fail(whyNot, QStringLiteral("LibreOffice wrote no workbook."));

    // The workbook keeps the mode an earlier one had, or gets a new file's.
    QFile::setPermissions(workbook,
                          target.exists() ? QFile::permissions(targetPath) : newFilePermissions());
    if (std::rename(QFile::encodeName(workbook).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return fail(whyNot, QStringLiteral("The workbook could not be put at %1: %2")
                                .arg(targetPath, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

bool excelExportRunning()
{
    return g_helper != nullptr;
}

void cancelExcelExport()
{
    if (!g_helper)
        return;
    g_cancelled = true;
    g_helper->terminate();
}
