#pragma once
// The settings store: key paths of backslash-separated names holding named text values,
// kept in one SQLite file shared by Cirrodyn, Nubilo and cirrodyn-settings.
// Key paths and value names compare without regard to case; a trailing backslash names
// the same key. Every call reads or writes the file; only RegistryKeyCache keeps values.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>

constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;

// Type codes of stored values.
constexpr int REG_SZ = 1;
constexpr int REG_DWORD = 4;
constexpr int REG_DATE = 8;

// What a read returns when it has nothing to return.
inline const QString kNoKeyValue = QStringLiteral("No Key Value");

void SetRegistryValue(const QString& keyPath, const QString& valueName, const QVariant& value,
                      int valueType = REG_SZ, quint32 root = HKEY_CURRENT_USER);
QString GetRegistryValue(const QString& keyPath, const QString& valueName,
                         quint32 root = HKEY_CURRENT_USER);
// "0" when deleted, "No Key Value" otherwise; creates keyPath when it is missing.
QString DeleteRegistryValue(const QString& keyPath, const QString& valueName,
                            quint32 root = HKEY_CURRENT_USER);
// False for a root of 0, a missing key or sub-key, or a sub-key that has sub-keys.
bool DeleteRegistryKey(const QString& keyPath, const QString& subKeyName,
                       quint32 root = HKEY_CURRENT_USER);
// Appends the direct sub-keys in creation order; false when keyPath does not exist.
bool GetRegistrySubKeys(const QString& keyPath, QStringList& names,
                        quint32 root = HKEY_CURRENT_USER);
// Appends the value names in creation order; true when at least one name was read.
bool GetRegistryValueNames(const QString& keyPath, QStringList& names, int& valueType,
                           quint32 root = HKEY_CURRENT_USER);

// Every value of one key, read in one go: for callers that need many values of a key at once
// (the status text reads fifteen switches for every reading). value() follows the read rules of
// GetRegistryValue, "No Key Value" included.
class RegistryValues {
public:
    QString value(const QString& valueName) const;

private:
    friend RegistryValues GetRegistryValues(const QString&, quint32);
    friend class RegistryKeyCache;
    QHash<QString, QString> m_texts; // by case-folded name
};
RegistryValues GetRegistryValues(const QString& keyPath, quint32 root = HKEY_CURRENT_USER);

// The values of one key kept between calls, for settings needed on every station record.
// refresh() reads the key again only when the store may have changed since the last read: a
// write through this process, a commit by another program (SQLite's data_version on the kept
// connection) or another file at the store's path. When a read fails, the last values stay and
// the next refresh() reads again. Used by one thread.
class RegistryKeyCache {
public:
    explicit RegistryKeyCache(const QString& keyPath, quint32 root = HKEY_CURRENT_USER);
    // True when the key was read again.
    bool refresh();
    // The values of the last read; empty (every value "No Key Value") before the first one.
    const RegistryValues& values() const { return m_values; }

private:
    QString m_normPath;
    quint32 m_root;
    RegistryValues m_values;
    // What the store looked like at the last read; connection 0 means "read again".
    quint64 m_connection = 0;
    qint64 m_dataVersion = 0;
    quint64 m_writes = 0;
};

// While one lives, the refresh() calls of its thread ask the store once whether it changed
// instead of once per key: one station record reads settings at several places. Writes through
// this process are still seen at once, other programs' from the next scope on. A scope given
// an interval takes the answer of an earlier scope of its thread that is younger than it, on the
// same open store: up to fifteen records a second then cost one look at the store a second, and
// another program's change (or a store turned unreadable) shows within the interval.
class RegistryCheckOnce {
public:
    RegistryCheckOnce() : RegistryCheckOnce(std::chrono::milliseconds(0)) {}
    explicit RegistryCheckOnce(std::chrono::milliseconds reuseFor);
    ~RegistryCheckOnce();
    RegistryCheckOnce(const RegistryCheckOnce&) = delete;
    RegistryCheckOnce& operator=(const RegistryCheckOnce&) = delete;
};

// Opens the store for this thread ahead of its first read, so that a start can open it while
// other work runs; what the first read would meet (a file put aside, a notice) comes here.
// True when the store is open.
bool openSettingsStore();

// Where the store lives: $XDG_CONFIG_HOME/Borvenn/settings.sqlite by default.
QString settingsStorePath();
// True when the last call of this thread failed because another program held the store locked
// for longer than the busy timeout.
bool settingsStoreWasBusy();
// A store that could not be read is renamed aside and replaced by an empty one; the text
// that says so is handed out once, here, for the program to show. Empty when nothing happened.
QString takeSettingsStoreNotice();
// Called each time such a text is made, on the thread whose call met the store: a program that
// runs on after its start says it then, not only at the next start. Empty: nobody is called.
void setSettingsStoreNoticeListener(std::function<void()> listener);
