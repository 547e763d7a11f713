/*
 * Keeps the open race log windows in numbered slots, with nullptr marking an empty one, and a
 * per-slot generation number beside them. takeRaceLogSlot stamps a slot with a fresh generation
 * and releaseRaceLogSlot empties it. find then accepts a RaceLogRef only while its generation
 * still matches, so a reference to a closed window fails even after its slot is reused. entries
 * builds the list the rest of the program shows and tells apart windows sharing a page identifier.
 * noteSaved and savedHereBy keep a bounded record of recent saves so a window can name which
 * window changed its file.
 */
#include "RaceLogs.h"

#include "Database.h"
#include "OpenRaceLog.h"
#include "platform/FileIdentity.h"

#include <QFileInfo>
#include <algorithm>

namespace {
QString windowNumberText(const RaceLogWindow& window)
{
    // iIndex is the slot, so slot 0 shows as "Race Log# 1" and slot 2 as "Race Log# 3".
    return QStringLiteral("Race Log# ") + QString::number(window.iIndex() + 1);
}
} // namespace

bool RaceLogWindow::fileChangedOnDisk() const
{
    const std::optional<FileContent> known = fileAsKnown();
    // With no known content, any file now at the path counts as a change; a new window has an
    // empty path, which does not exist, so it stays unchanged.
    if (!known)
        return QFileInfo::exists(sFilePath());
    return !raceLogHolds(sFilePath(), *known);
}

void RaceLogList::resetRaceLogs()
{
    // m_lastGeneration is kept, so later generations never repeat one a stale reference still
    // carries.
    RaceLogs.assign(1, nullptr);
    m_generations.clear();
}

int RaceLogList::takeRaceLogSlot(RaceLogWindow* window)
{
    auto free = std::find(RaceLogs.begin(), RaceLogs.end(), nullptr);
    // The slot is computed before push_back, so it is still valid: {A, nullptr, B} gives 1, and
    // {A, B} gives 2 for the new last element.
    const size_t slot = size_t(free - RaceLogs.begin());
    if (free == RaceLogs.end())
        RaceLogs.push_back(window);
    else
        *free = window;
    // m_generations can be shorter than RaceLogs, for example empty after resetRaceLogs while
    // RaceLogs holds one slot, so it is grown with zeros.
    if (m_generations.size() <= slot)
        m_generations.resize(slot + 1, 0);
    m_generations[slot] = ++m_lastGeneration;
    return int(slot);
}

quint64 RaceLogList::raceLogGeneration(qint64 slot) const
{
    // Out of range gives 0, the same as a slot never taken.
    if (slot < 0 || size_t(slot) >= m_generations.size())
        return 0;
    return m_generations[size_t(slot)];
}

void RaceLogList::releaseRaceLogSlot(RaceLogWindow* window)
{
    // The generation is left alone, so a ref to this slot still matches until the slot is taken
    // again, but find then reaches nullptr.
    for (auto& slot : RaceLogs)
        if (slot == window)
            slot = nullptr;
}

std::vector<RaceLogEntry> RaceLogList::entries() const
{
    std::vector<RaceLogEntry> list;
    for (size_t slot = 0; slot < RaceLogs.size(); ++slot) {
        const RaceLogWindow* window = RaceLogs[slot];
        if (!window)
            continue;
        QString text = window->txtPageIdentifier();
        if (text.isEmpty())
            text = windowNumberText(*window);
        const QString note = sameIdentifierNote(window);
        if (!note.isEmpty())
            text += QStringLiteral(" (") + note + QLatin1Char(')');
        list.push_back({text, {qint64(slot), raceLogGeneration(qint64(slot))}});
    }
    return list;
}

QString RaceLogList::sameIdentifierNote(const RaceLogWindow* window) const
{
    // Two "PRO" windows on run1.qrl and run2.qrl each get their file name. If both files share a
    // name in different folders, or this window has no file, the note is "Race Log# n" instead.
    const QString identifier = window ? window->txtPageIdentifier() : QString();
    if (identifier.isEmpty())
        return QString(); // "Race Log# n" is its own
    const QString fileName = QFileInfo(window->sFilePath()).fileName();
    bool shared = false;
    bool fileNameShared = false;
    for (const RaceLogWindow* other : RaceLogs) {
        if (!other || other == window || other->txtPageIdentifier() != identifier)
            continue;
        shared = true;
        fileNameShared = fileNameShared || QFileInfo(other->sFilePath()).fileName() == fileName;
    }
    if (!shared)
        return QString();
    return fileName.isEmpty() || fileNameShared ? windowNumberText(*window) : fileName;
}

OpenRaceLog* RaceLogList::find(const RaceLogRef& ref) const
{
    if (ref.slot < 0 || size_t(ref.slot) >= RaceLogs.size())
        return nullptr;
    if (raceLogGeneration(ref.slot) != ref.generation)
        return nullptr;
    // The cast also gives nullptr for an empty slot or a window that is not an OpenRaceLog.
    return dynamic_cast<OpenRaceLog*>(RaceLogs[size_t(ref.slot)]);
}

RaceLogWindow* RaceLogList::holding(const QString& path, const RaceLogWindow* except) const
{
    // A window whose file another program changed is skipped, so it never blocks a save to that
    // path.
    for (RaceLogWindow* window : RaceLogs)
        if (window && window != except && sameFile(window->sFilePath(), path)
            && !window->fileChangedOnDisk())
            return window;
    return nullptr;
}

quint64 RaceLogList::noteSaved(const QString& path, const FileContent& content,
                               const QString& caption)
{
    // A few dozen saves back is more than one session of racing asks about.
    constexpr size_t kKept = 64;
    // The oldest save is dropped at 64; numbering continues from m_lastSave.
    if (m_saved.size() == kKept)
        m_saved.erase(m_saved.begin());
    m_saved.push_back({reachedPath(path), content, caption, ++m_lastSave});
    return m_lastSave;
}

QString RaceLogList::savedHereBy(const QString& path, const FileContent& content,
                                 quint64 after) const
{
    const QString reached = reachedPath(path);
    // m_saved is in ascending number order, so the walk goes newest first and stops at the first
    // save not after `after`. For example, with after=5 and saves 4, 6, 7, it checks 7 and 6 and
    // stops at 4.
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend() && saved->number > after; ++saved)
        if (saved->path == reached && saved->content == content)
            return saved->caption;
    return QString();
}
