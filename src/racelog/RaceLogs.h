#pragma once
// The open race log windows as the rest of the program sees them: the window interface that the
// live fan-out, the pager and the list fillers call, and the list of open windows by slot.
#include "platform/FileIdentity.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

class OpenRaceLog;

// One copied run row for all race log windows; slot 0 is never used.
using RunClipboard = std::array<QString, 34>;

class RaceLogWindow {
public:
    virtual ~RaceLogWindow() = default;
    // The window's slot in RaceLogs.
    virtual int iIndex() const = 0;
    // Adjusted altitude and vapour pressure fields, written by the fan-out when bAutoUpdates is on.
    virtual void setTxtAA(const QString& text) = 0;
    virtual void setTxtVP(const QString& text) = 0;
    // Renews the prediction: the window's caption and sPagerMessage.
    virtual void updatePredictions() = 0;
    // Pager text of the latest prediction.
    virtual QString sPagerMessage() const = 0;
    // Value of the "Pager Predictions" check box: 1 when checked.
    virtual int chkPagerPredictions() const = 0;
    virtual QString txtPageIdentifier() const = 0;
    // The file the race log was last loaded from or saved to; empty for a new race log.
    virtual QString sFilePath() const { return {}; }
    // What that file held when the window last read or wrote it; nothing when the window never
    // read or wrote a file there.
    virtual std::optional<FileContent> fileAsKnown() const { return std::nullopt; }
    // True when the window's file holds other bytes than the window last read or wrote there
    // (another program wrote it, or put another file at its path), whatever its times say: the
    // window no longer holds what is there. A file removed since counts as changed only while
    // the window knew one there.
    bool fileChangedOnDisk() const;
};

// A race log window kept by its slot and the slot's generation, so that a window closed since
// counts as closed even when another race log has taken its slot.
struct RaceLogRef {
    qint64 slot = -1;
    quint64 generation = 0;
};

struct RaceLogEntry {
    QString text; // page identifier, or "Race Log# " and the window's number
    RaceLogRef ref;
};

// The open race log windows and the copied run row they share.
struct RaceLogList {
    // An empty slot holds nullptr. Never shrinks except through resetRaceLogs.
    std::vector<RaceLogWindow*> RaceLogs{nullptr};
    RunClipboard sClipboard;

    // One empty slot, as the main window's load and Close All leave it.
    void resetRaceLogs();
    // The lowest empty slot, or a new one at the end; the window is put there. Returns the slot.
    int takeRaceLogSlot(RaceLogWindow* window);
    // Empties the slot holding window (its unload does this).
    void releaseRaceLogSlot(RaceLogWindow* window);
    // A number that changes each time the slot is taken, so that a reference kept from an earlier
    // window in the slot never reaches the window that reuses it. 0 for a slot never taken.
    quint64 raceLogGeneration(qint64 slot) const;

    // One entry per open race log window, in slot order; two that share a page identifier are
    // told apart by sameIdentifierNote: "PRO (run1.qrl)".
    std::vector<RaceLogEntry> entries() const;
    // What tells window apart from another open race log of the same page identifier: its file
    // name, or "Race Log# " and its number when it has no file or shares that too. Empty when its
    // identifier is its own.
    QString sameIdentifierNote(const RaceLogWindow* window) const;
    // The race log window the entry was made for, or nullptr when it has closed since.
    OpenRaceLog* find(const RaceLogRef& ref) const;
    // The open window other than except whose file is the file at path, however either is named
    // (another path, a symbolic or a hard link), and is on disk as the window last read or wrote
    // it; nullptr when none holds it. One file in two windows would have the later save undo the
    // earlier; a file that another program changed since is held by no window.
    RaceLogWindow* holding(const QString& path, const RaceLogWindow* except = nullptr) const;

    // A save a window of this program made: its file, the content written and the window's
    // caption then; savedHereBy gives that caption while the file holds that content, so that a
    // window finding its file changed can say which window changed it. Saves are numbered in the
    // order they were made: noteSaved returns the save's number, lastSaveNumber the latest (0
    // before any), which a window takes when it reads its file. savedHereBy says only a save
    // numbered after `after`, the window's own last read or save: one made before it is not
    // what changed the file since. Empty when none did.
    quint64 noteSaved(const QString& path, const FileContent& content, const QString& caption);
    quint64 lastSaveNumber() const { return m_lastSave; }
    QString savedHereBy(const QString& path, const FileContent& content, quint64 after) const;

private:
    struct Saved {
        QString path;
        FileContent content;
        QString caption;
        quint64 number = 0;
    };
    std::vector<Saved> m_saved;         // the latest last
    quint64 m_lastSave = 0;             // never reused, also across resetRaceLogs
    std::vector<quint64> m_generations; // per slot, beside RaceLogs
    quint64 m_lastGeneration = 0;       // never reused, also across resetRaceLogs
};
