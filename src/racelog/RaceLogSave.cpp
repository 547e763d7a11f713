// A race log's save: the runs and properties written in one transaction, only over what the
// window may write over, by one of two roads. Most files are built anew beside their target and
// renamed into place; a file that the new one cannot stand in for is written where it is, by
// SQLite. Either road holds the target against SQLite's other writers from before its last
// check until the new content is in place, and reads the target only through one descriptor
// meanwhile, so that the hold is never let go by a read of our own.
#include "Database.h"
#include "LeftSaves.h"
#include "RaceLogStore.h"
#include "platform/FileIdentity.h"
#include "platform/FileReplace.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

using namespace racelogstore;

namespace {
std::function<void()> g_builtHook;
std::function<void()> g_committedHook;
std::function<void()> g_heldAgainHook;

// The steps of a save, each with the message and title of its failure.
enum class SaveStep { Create, Table, Properties };

// Where the road of building the file beside its target ended: done, failed (the reason says
// why), or at a file the new one cannot stand in for, which is then written in place.
enum class Road { Done, Failed, InPlace };

// What the system says when a folder refuses a new file or a rename in it.
bool folderRefuses(int error)
{
    return error == EACCES || error == EPERM;
}

// What the system says when a rename is refused for the file itself: the target of a bind
// mount, a name on another disk.
bool renameRefused(int error)
{
    return error == EBUSY || error == EXDEV;
}

// One save of a race log: where it writes, what it may write over, and how it went.
class RaceLogSave {
public:
    RaceLogSave(const QString& path, const RaceLogModel& window, const SaveOver& over)
        : m_path(path), m_target(reachedPath(path)), m_window(window), m_over(over)
    {
    }

    bool run();

    SaveStep step = SaveStep::Create;
    WriteFailure reason;
    SaveResult result;
    bool jet = false;

private:
    bool fail(SaveStep at, const WriteFailure& why)
    {
        step = at;
        reason = why;
        return false;
    }
    Road failRoad(SaveStep at, const WriteFailure& why)
    {
        fail(at, why);
        return Road::Failed;
    }
    // The runs, then the properties; at gets the step a failure belongs to.
    bool writeTables(QSqlDatabase& db, WriteFailure& why, SaveStep& at) const;
    bool saveInPlace(const HeldFile& held);
    Road saveByCopy(const HeldFile* held, const FileRead* current);
    // True when the save may write over the target as it is now (now: its content, as just read
    // under the hold); else the reason says what another program did meanwhile.
    bool mayWriteOver(const HeldFile* held, const std::optional<FileContent>& now);
    // The same, at the last moment of the road by copy: with the hold real, the target is what
    // was checked while the same file is at the path, unwritten since (checked: its status then).
    bool stillAsChecked(const HeldFile* held, const std::optional<struct stat>& checked);
    WriteFailure changedMeanwhile(const HeldFile* held)
    {
        result.replaced = true;
        // In place: the file at the path is still the one the window knew, with other bytes.
        result.inPlace = held && held->isAt(m_target) && m_over.content.readFrom(held->status());
        if (result.inPlace)
            return causeFailure(QStringLiteral("Another program changed ") + m_path
                                + QStringLiteral(" while the race log was being saved; what that "
                                                 "program wrote there was left as it is."));
        return causeFailure(QStringLiteral("Another program replaced ") + m_path
                            + QStringLiteral(" while the race log was being saved; what that "
                                             "program put there was left as it is."));
    }
    WriteFailure putThereMeanwhile() const
    {
        return causeFailure(QStringLiteral("Another program put a file at ") + m_path
                            + QStringLiteral(" while the race log was being saved; that file "
                                             "was left as it is."));
    }

    const QString m_path;   // as the racer named it, for the messages
    const QString m_target; // the file it reaches, links followed
    const RaceLogModel& m_window;
    const SaveOver& m_over;
};

bool RaceLogSave::mayWriteOver(const HeldFile* held, const std::optional<FileContent>& now)
{
    switch (m_over.what) {
    case SaveOver::What::Anything:
        return true;
    case SaveOver::What::NoFile:
        if (fileKindAt(m_target) == FileKind::Missing)
            return true;
        reason = putThereMeanwhile();
        return false;
    case SaveOver::What::Content:
        if (held && held->isAt(m_target) && now == m_over.content)
            return true;
        reason = changedMeanwhile(held);
        return false;
    }
    return false;
}

bool RaceLogSave::stillAsChecked(const HeldFile* held, const std::optional<struct stat>& checked)
{
    if (m_over.what != SaveOver::What::Content)
        return mayWriteOver(held, std::nullopt);
    const std::optional<struct stat> now = held ? held->status() : std::nullopt;
    // A program that writes without SQLite's locks changes the size or the time of change.
    if (held && held->isAt(m_target) && now && checked && now->st_size == checked->st_size
        && now->st_mtim.tv_sec == checked->st_mtim.tv_sec
        && now->st_mtim.tv_nsec == checked->st_mtim.tv_nsec
        && now->st_ctim.tv_sec == checked->st_ctim.tv_sec
        && now->st_ctim.tv_nsec == checked->st_ctim.tv_nsec
        && fileKindAt(walOf(m_target)) == FileKind::Missing)
        return true;
    reason = changedMeanwhile(held);
    return false;
}

bool RaceLogSave::writeTables(QSqlDatabase& db, WriteFailure& why, SaveStep& at) const
{
    at = SaveStep::Table;
    if (!writeLogTable(db, m_window, why))
        return false;
    at = SaveStep::Properties;
    if (!writeLogProperties(db, m_window, why))
        return false;
    // A commit that fails loses the runs as well: nothing of the save is in the file.
    at = SaveStep::Table;
    return true;
}

// A file with other names (hard links), one that SQLite keeps state of beside it (a write-ahead
// log, an unfinished save's journal), or one the new file cannot stand in for (another owner, a
// folder that refuses the rename) is written where it is, by SQLite, which keeps the other names
// and plays that state in. The check runs once the file is held against other writers, and
// what the window knows afterwards is read before any other writer can commit.
bool RaceLogSave::saveInPlace(const HeldFile& held)
{
    // Checked first without SQLite too: even a connection that writes nothing may fold the
    // write-ahead log into the file as it closes, and a refused save leaves every byte.
    if (!mayWriteOver(&held, heldContent(held, m_target)))
        return fail(SaveStep::Table, reason);
    // A reader that stays open while the writer closes keeps that close from folding the
    // write-ahead log into the file after the window read it; a reader never folds it.
    const Connection keeper(m_target, Access::ReadOnly);
    {
        Connection writer(m_target, Access::ExistingOnly);
        if (!writer.isOpen())
            return fail(SaveStep::Table, writeFailureOf(writer.db().lastError()));
        QSqlDatabase db = writer.db();
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fail(SaveStep::Table, writeFailureOf(query.lastError()));
        // SQLite opened the path after the file was held: it holds that file only if the path
        // still names it.
        if (!held.isAt(m_target))
            return fail(SaveStep::Table, changedMeanwhile(&held));
        WriteFailure why;
        SaveStep at = SaveStep::Table;
        const bool checked = mayWriteOver(&held, heldContent(held, m_target));
        const bool written = checked && writeTables(db, why, at);
        const std::optional<qint64> version = written ? dataVersion(db) : std::nullopt;
        if (written && g_builtHook)
            g_builtHook();
        if (!written || !version || !commitTransaction(db, why)) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            if (!checked)
                return fail(SaveStep::Table, reason);
            if (!held.isAt(m_target))
                return fail(at, changedMeanwhile(&held));
            return fail(at, why);
        }
        if (g_committedHook)
            g_committedHook();
        // Held again: the window knows the file only when no other commit came in between.
        if (query.exec(QStringLiteral("BEGIN IMMEDIATE")) && dataVersion(db) == version
            && held.isAt(m_target)) {
            if (g_heldAgainHook)
                g_heldAgainHook();
            result.written = heldContent(held, m_target);
        }
        if (keeper.isOpen())
            QSqlQuery(keeper.db()).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    // Renamed over at that very moment: the runs are on no path.
    if (!held.isAt(m_target)) {
        result.written.reset();
        return fail(SaveStep::Table, changedMeanwhile(&held));
    }
    return true;
}

// Any other file is built anew beside its target, from the bytes the check read there, and
// renamed into place while the target is held and still holds them: the target holds either
// its old bytes or the whole of the new, and the window knows exactly the bytes it wrote. held
// and current are the target and its bytes; none for a new file.
Road RaceLogSave::saveByCopy(const HeldFile* held, const FileRead* current)
{
    const SaveStep making = current ? SaveStep::Table : SaveStep::Create;
    const std::optional<struct stat> checked = held ? held->status() : std::nullopt;
    if (held && !checked)
        return failRoad(making, systemFailure(errno));
    noteSaveFolder(QFileInfo(m_target).absolutePath());
    // A new race log takes the mode SQLite gives a file, with no change a disk may refuse; one
    // saved over is made with its own.
    BuiltFile built(m_target, kBuildPrefix, kBuildSuffix,
                    checked ? std::optional<mode_t>(checked->st_mode & 0777) : std::nullopt);
    if (const int error = built.error())
        return held && folderRefuses(error) ? Road::InPlace
                                            : failRoad(making, systemFailure(error));
    if (held) {
        // A file the new one cannot stand in for (its owner, group, mode or an attribute it
        // cannot take, on this disk or by this user) is written in place.
        if (built.carryFrom(*held) != 0)
            return Road::InPlace;
        if (const int error = built.write(current->bytes))
            return failRoad(making, systemFailure(error));
    } else {
        WriteFailure why;
        if (!buildEmptyLog(built.path(), why))
            return failRoad(SaveStep::Create, why);
    }
    std::optional<FileContent> made;
    std::optional<struct stat> madeInode;
    {
        const HeldFile file(built.path());
        WriteFailure why;
        SaveStep at = SaveStep::Table;
        if (!inTransaction(
                file, built.path(), why, [] { return true; },
                [&](QSqlDatabase& db) { return writeTables(db, why, at); }, true))
            return failRoad(at, why);
        made = file.content();
        madeInode = file.status();
    }
    if (!made || !madeInode)
        return failRoad(SaveStep::Table, systemFailure(EIO));
    // What the disk kept of it: a driver may take a change and keep none of it.
    if (held && !built.keeps(*held))
        return Road::InPlace;
    if (g_builtHook)
        g_builtHook();
    if (!stillAsChecked(held, checked))
        return failRoad(making, reason);
    // What SQLite left beside a file that is gone belongs to no file; left there, it would be
    // played back into the new one as if a save of it had been cut off.
    if (!current) {
        QFile::remove(journalOf(m_target));
        QFile::remove(walOf(m_target));
    }
    // Over the file the window knows, only that file; a new name, only where no file is.
    const int error = placeFile(built, m_target, m_over.what != SaveOver::What::NoFile,
                                m_over.what == SaveOver::What::Content ? checked : std::nullopt);
    const bool inPlace = sameInode(madeInode, fileStatus(m_target));
    if (error == EEXIST && !inPlace) {
        mayWriteOver(held, std::nullopt);
        return failRoad(making, reason);
    }
    // A folder that lets the racer write the file but not replace it (sticky, another owner's),
    // or a rename refused for the file itself.
    if (held && !inPlace && (folderRefuses(error) || renameRefused(error)))
        return Road::InPlace;
    if (error != 0)
        return failRoad(making, systemFailure(error));
    // Renamed over by another program at the very moment: the runs are on no path.
    if (!inPlace)
        return failRoad(making, changedMeanwhile(nullptr));
    result.written = made;
    return Road::Done;
}

bool RaceLogSave::run()
{
    if (m_path.isEmpty())
        return fail(SaveStep::Create, {});
    // What saves killed here before left beside their race logs goes now.
    removeLeftSaves(QFileInfo(m_target).absolutePath());
    const FileKind kind = fileKindAt(m_target);
    if (kind == FileKind::Missing) {
        if (!QFileInfo(m_target).absoluteDir().exists() || !mayWriteOver(nullptr, std::nullopt))
            return fail(SaveStep::Create, reason);
        return saveByCopy(nullptr, nullptr) == Road::Done;
    }
    if (kind != FileKind::Regular)
        return fail(SaveStep::Create, {}); // a folder, a pipe: the cause says what is there
    if (const int refused = writeRefusal(m_target))
        return fail(SaveStep::Table, systemFailure(refused));
    // The one descriptor of the target from here until the last connection to it is closed.
    const HeldFile held(m_target);
    const FileRead head = held.read(20);
    if (head.read() && isJetHeader(head.bytes)) {
        jet = true;
        return false;
    }
    const std::optional<struct stat> before = held.status();
    if (!head.read() || !before)
        return fail(SaveStep::Table, systemFailure(head.error ? head.error : ENOENT));
    if (before->st_nlink > 1 || isWriteAheadLogHeader(head.bytes)
        || fileKindAt(walOf(m_target)) != FileKind::Missing
        || fileKindAt(journalOf(m_target)) != FileKind::Missing)
        return saveInPlace(held);
    Road road;
    {
        // Held against other writers of SQLite from here until the new file is in place: one
        // in the middle of its write is waited for, or said to hold the file; one that comes
        // after waits, and then finds the file moved.
        const Connection holder(m_target, Access::ExistingOnly);
        if (!holder.isOpen())
            return fail(SaveStep::Table, writeFailureOf(holder.db().lastError()));
        QSqlQuery hold(holder.db());
        if (!hold.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fail(SaveStep::Table, writeFailureOf(hold.lastError()));
        if (!held.isAt(m_target))
            return fail(SaveStep::Table, changedMeanwhile(&held));
        const FileRead current = held.read();
        if (!current.read())
            return fail(SaveStep::Table, systemFailure(current.error ? current.error : ENOENT));
        const std::optional<QByteArray> wal = besideBytes(walOf(m_target));
        if (!mayWriteOver(&held,
                          wal ? std::optional(contentOf(current.bytes, *wal)) : std::nullopt))
            return fail(SaveStep::Table, reason);
        road = saveByCopy(&held, &current);
    }
    // The hold is let go first: the write in place takes SQLite's own, and checks again.
    if (road == Road::InPlace)
        return saveInPlace(held);
    return road == Road::Done;
}
} // namespace

void setRaceLogBuiltHook(std::function<void()> hook)
{
    g_builtHook = std::move(hook);
}

void setRaceLogCommittedHook(std::function<void()> hook)
{
    g_committedHook = std::move(hook);
}

void setRaceLogHeldAgainHook(std::function<void()> hook)
{
    g_heldAgainHook = std::move(hook);
}

bool writeLogFile(const QString& path, const RaceLogModel& window, QString* whyNot,
                  const SaveOver& over, SaveResult* result)
{
    RaceLogSave save(path, window, over);
    const bool saved = save.run();
    if (result)
        *result = save.result;
    if (saved)
        return true;
    if (save.jet) {
        if (whyNot)
            *whyNot = kJetRefusedText;
        MsgBox(kJetRefusedText, vbCritical, QStringLiteral("Cirrodyn - Save Race Log"));
        return false;
    }
    // The text of the step that failed, with what kept the file from it on a second line.
    static const struct {
        const char* text;
        const char* title;
    } kSteps[] = {
        {"Unable to create log database!", "Database Create"},
        {"Unable to save race log table data!", "Race Log Table Data"},
        {"Unable to save race log property information!", "Race Log Property Information"},
    };
    const auto& step = kSteps[int(save.step)];
    const QString cause = causeOf(path, save.reason);
    const QString text = QString::fromLatin1(step.text);
    const QString message = cause.isEmpty() ? text : text + QStringLiteral("\r\n") + cause;
    if (whyNot)
        *whyNot = message;
    MsgBox(message, vbCritical, QString::fromLatin1(step.title));
    return false;
}
