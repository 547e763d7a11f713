#include "Registry.h"

#include "Clock.h"
#include "DayNumber.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QThreadStorage>
#include <QVariant>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

// The store is two tables in one SQLite file. A key row keeps the name as written (for listings)
// and the case-folded name and full path (for lookups); the root row of each root has the path "".
// Ids only grow, so ordering by id lists keys and values in the order they were created.
// Every statement runs against the file; RegistryKeyCache alone keeps what it read, and asks
// the store whether anything changed before it uses it.

namespace {

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS RegKeys ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " root INTEGER NOT NULL,"
    " parent INTEGER,"
    " name TEXT NOT NULL,"
    " norm TEXT NOT NULL,"
    " path TEXT NOT NULL,"
    " UNIQUE (root, path))",
    "CREATE INDEX IF NOT EXISTS RegKeysParent ON RegKeys (parent)",
    "CREATE TABLE IF NOT EXISTS RegValues ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " norm TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data,"
    " UNIQUE (key, norm))",
};

// SQLite result codes that mean the file itself cannot be read as a store.
bool isUnreadableFile(const QSqlError& error)
{
    // The primary code is the low byte, also when the driver reports an extended one.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == 11 || code == 26; // SQLITE_CORRUPT, SQLITE_NOTADB
}

// SQLite result codes that mean another connection held the store past the busy timeout.
bool isBusy(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == 5 || code == 6; // SQLITE_BUSY, SQLITE_LOCKED
}

// SQLite result codes that mean the file cannot be opened or written where it stands (a folder
// at its path, a read-only folder or file): the store is left as it is.
bool isUnopenable(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == 8 || code == 14; // SQLITE_READONLY, SQLITE_CANTOPEN
}

std::mutex g_noticeMutex;
QString g_notice;
QString g_unopenableTold; // the path last said to be unopenable; cleared when one opens
std::function<void()> g_noticeListener;

// Keeps notice for takeSettingsStoreNotice and tells the listener, outside the lock: it may
// take the notice at once.
void makeNotice(const QString& notice)
{
    std::function<void()> listener;
    {
        std::lock_guard lock(g_noticeMutex);
        g_notice = notice;
        listener = g_noticeListener;
    }
    if (listener)
        listener();
}

// Says once per store path that the store cannot be used where it stands.
void noteUnopenable(const QString& path, const QString& reason);

// Whether the last operation of this thread failed on a busy store.
thread_local bool t_busy = false;

// Writes made through this process, on any thread: SQLite's data_version tells a connection of
// other connections' commits only, not of its own.
std::atomic<quint64> g_writes{0};
// Numbers the connections opened, so that a kept read knows when its connection was replaced.
std::atomic<quint64> g_connections{0};

// The roots a handle may name (HKEY_CLASSES_ROOT .. HKEY_DYN_DATA); 0 and anything else fail.
bool isRoot(quint32 root)
{
    return root >= 0x80000000u && root <= 0x80000006u;
}

struct KeyPath {
    QStringList names; // as written, empty components dropped
    QString norm;      // case-folded, joined with "\"
};

KeyPath splitPath(const QString& keyPath)
{
    KeyPath p;
    p.names = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QStringList folded;
    folded.reserve(p.names.size());
    for (const QString& name : p.names)
        folded << name.toCaseFolded();
    p.norm = folded.join(QLatin1Char('\\'));
    return p;
}

// Qt binds a null QString as SQL NULL; the unnamed (default) value and root rows need "".
QString notNull(const QString& text)
{
    return text.isNull() ? QString("") : text;
}

QString foldName(const QString& valueName)
{
    return notNull(valueName.toCaseFolded());
}

// Thrown inside an operation when the file turned out to be unreadable; caught by run().
struct UnreadableStore {};

class Store {
public:
    Store()
        : m_connection(QStringLiteral("BorvennSettings-%1")
                           .arg(reinterpret_cast<quintptr>(QThread::currentThreadId())))
    {
    }
    ~Store()
    {
        close();
        m_db = QSqlDatabase();
        if (QSqlDatabase::contains(m_connection))
            QSqlDatabase::removeDatabase(m_connection);
    }

    // Runs op on an open store; when the file turns out to be unreadable, puts it aside and
    // runs op once more on the fresh empty store. fallback is what a failed operation gives.
    template <typename T, typename Op> T run(Op op, T fallback)
    {
        t_busy = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ensureOpen())
                return fallback;
            try {
                return op();
            } catch (const UnreadableStore&) {
                putAside();
            }
        }
        return fallback;
    }

    // A query prepared once per connection; its results never outlive the call that ran it.
    QSqlQuery& query(int slot, const char* sql)
    {
        auto& q = m_queries[slot];
        if (!q) {
            q = std::make_unique<QSqlQuery>(m_db);
            q->setForwardOnly(true);
            if (!q->prepare(QString::fromLatin1(sql))) {
                // Not kept: a store that was only busy gets the statement prepared next time.
                m_failed = std::move(q);
                check(m_failed->lastError());
                return *m_failed;
            }
        }
        return *q;
    }

    // Executes a prepared query; false on failure, throwing when the file is unreadable.
    bool exec(QSqlQuery& q)
    {
        if (q.exec())
            return true;
        check(q.lastError());
        return false;
    }

    bool execSql(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (q.exec(sql))
            return true;
        check(q.lastError());
        return false;
    }

    // Runs while an operation unwinds, so it must not throw.
    void rollbackQuietly()
    {
        if (!m_db.isOpen())
            return;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }

    // This thread's connection; 0 while none is open.
    quint64 connectionId() const { return m_connectionId; }
    // True while connection is the open one and the store's path has not moved.
    bool stillOn(quint64 connection) const
    {
        return connection != 0 && connection == m_connectionId && m_path == settingsStorePath();
    }

    void check(const QSqlError& error) const
    {
        if (isBusy(error))
            t_busy = true;
        else if (isUnopenable(error))
            noteUnopenable(m_path, error.text());
        if (isUnreadableFile(error))
            throw UnreadableStore{};
    }

private:
    bool fileUnchanged() const
    {
        struct stat st;
        const QByteArray local = QFile::encodeName(m_path);
        return ::stat(local.constData(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino;
    }

    bool ensureOpen()
    {
        const QString path = settingsStorePath();
        // Another process may have put the file aside or replaced it: follow the path, not the
        // file once opened, so that every read sees what is stored there now.
        if (m_db.isOpen() && path == m_path && fileUnchanged())
            return true;
        close();
        m_path = path;
        for (int attempt = 0; attempt < 2; ++attempt) {
            switch (open()) {
            case Opened::Yes: {
                m_connectionId = ++g_connections;
                std::lock_guard lock(g_noticeMutex);
                g_unopenableTold.clear();
                return true;
            }
            case Opened::No:
                if (!t_busy)
                    noteUnopenable(m_path, m_openFailure);
                close();
                return false;
            case Opened::Unreadable:
                putAside();
                break;
            }
        }
        return false;
    }

    enum class Opened { Yes, No, Unreadable };

    Opened open()
    {
        m_openFailure.clear();
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
            m_openFailure = QStringLiteral("its folder could not be made");
            return Opened::No;
        }
        if (QFileInfo(m_path).isDir()) {
            m_openFailure = QStringLiteral("a folder stands at its place");
            return Opened::No;
        }
        if (!QSqlDatabase::contains(m_connection))
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        else
            m_db = QSqlDatabase::database(m_connection, false);
        m_db.setDatabaseName(m_path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!m_db.open()) {
            t_busy = t_busy || isBusy(m_db.lastError());
            m_openFailure = m_db.lastError().text();
            return isUnreadableFile(m_db.lastError()) ? Opened::Unreadable : Opened::No;
        }

        struct stat st;
        if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
            return Opened::No;
        m_dev = st.st_dev;
        m_ino = st.st_ino;

        try {
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
                check(q.lastError());
                m_openFailure = q.lastError().text();
                return Opened::No;
            }
            if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                return Opened::Unreadable;
            q.finish();
            // WAL lets the other program read while one writes; a failure here only costs that.
            execSql(QStringLiteral("PRAGMA journal_mode=WAL"));
            for (const char* sql : kSchema) {
                if (!q.exec(QString::fromLatin1(sql))) {
                    check(q.lastError());
                    // Tables of the same name but not ours: this file is not a settings store.
                    return q.lastError().nativeErrorCode() == QLatin1String("1")
                               ? Opened::Unreadable
                               : Opened::No;
                }
            }
            if (!q.exec(QStringLiteral(
                    "SELECT id, root, parent, name, norm, path FROM RegKeys LIMIT 0"))
                || !q.exec(QStringLiteral(
                    "SELECT id, key, name, norm, type, data FROM RegValues LIMIT 0"))) {
                check(q.lastError());
                return q.lastError().nativeErrorCode() == QLatin1String("1") ? Opened::Unreadable
                                                                             : Opened::No;
            }
        } catch (const UnreadableStore&) {
            return Opened::Unreadable;
        }
        return Opened::Yes;
    }

    void close()
    {
        m_connectionId = 0;
        for (auto& q : m_queries)
            q.reset();
        m_failed.reset();
        if (m_db.isOpen())
            m_db.close();
    }

    // Keeps the unreadable file (and its journal) under another name and starts afresh.
    void putAside();

    QString m_connection;
    QString m_path;
    QString m_openFailure; // why the last open failed, for the notice
    QSqlDatabase m_db;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    quint64 m_connectionId = 0;
    std::unique_ptr<QSqlQuery> m_queries[16];
    std::unique_ptr<QSqlQuery> m_failed;
};

void noteUnopenable(const QString& path, const QString& reason)
{
    {
        std::lock_guard lock(g_noticeMutex);
        if (g_unopenableTold == path)
            return;
        g_unopenableTold = path;
    }
    makeNotice(
        QStringLiteral("The settings file %1 could not be opened (%2). It was left as it is, "
                       "and the program goes on with default settings without saving them.")
            .arg(QDir::toNativeSeparators(path), reason.trimmed().isEmpty()
                                                     ? QStringLiteral("no reason given")
                                                     : reason.trimmed()));
}

void Store::putAside()
{
    const dev_t dev = m_dev;
    const ino_t ino = m_ino;
    const bool knownFile = m_db.isOpen();
    close();
    struct stat st;
    const QByteArray local = QFile::encodeName(m_path);
    if (::stat(local.constData(), &st) != 0)
        return;
    // Another process may already have put the same file aside and started a fresh one.
    if (knownFile && (st.st_dev != dev || st.st_ino != ino))
        return;
    const QString aside = m_path + QStringLiteral(".broken-")
                          + clockNow().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(m_path, aside))
        return;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = m_path + QLatin1String(suffix);
        if (QFile::exists(side))
            QFile::rename(side, aside + QLatin1String(suffix));
    }
    makeNotice(QStringLiteral("The settings file %1 could not be read. It was kept as %2, and the "
                              "program goes on with default settings.")
                   .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(aside)));
}

Store& store()
{
    // Qt ends a thread's store as the thread finishes, before QThread::wait returns: a store
    // ended by the C++ runtime at the thread's very end could meet the SQL driver's registry
    // already gone with the program's exit.
    static QThreadStorage<Store*> stores;
    if (!stores.hasLocalData())
        stores.setLocalData(new Store);
    return *stores.localData();
}

// Query slots.
enum Slot {
    qGetValue,
    qFindKey,
    qInsertKey,
    qUpsertValue,
    qDeleteValue,
    qCountChildren,
    qDeleteKeyValues,
    qDeleteKey,
    qListChildren,
    qListValues,
    qReadValues,
    qBegin,
    qBeginImmediate,
    qCommit,
    qDataVersion,
};

// One transaction around an operation: committed by commit(), rolled back otherwise.
class Transaction {
public:
    Transaction(Store& s, bool write) : m_store(s)
    {
        QSqlQuery& q =
            write ? s.query(qBeginImmediate, "BEGIN IMMEDIATE") : s.query(qBegin, "BEGIN");
        m_open = s.exec(q);
        q.finish();
    }
    ~Transaction()
    {
        if (m_open)
            m_store.rollbackQuietly();
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        QSqlQuery& q = m_store.query(qCommit, "COMMIT");
        const bool ok = m_store.exec(q);
        q.finish();
        m_open = !ok;
        return ok;
    }

private:
    Store& m_store;
    bool m_open = false;
};

std::optional<qint64> findKey(Store& s, quint32 root, const QString& normPath)
{
    QSqlQuery& q = s.query(qFindKey, "SELECT id FROM RegKeys WHERE root = ? AND path = ?");
    q.bindValue(0, qint64(root));
    q.bindValue(1, notNull(normPath));
    std::optional<qint64> id;
    if (s.exec(q) && q.next())
        id = q.value(0).toLongLong();
    q.finish();
    return id;
}

// Opens the key, creating it and every missing key above it (the root row included).
std::optional<qint64> createKey(Store& s, quint32 root, const KeyPath& path)
{
    std::optional<qint64> parent;
    QStringList foldedSoFar;
    for (int i = -1; i < path.names.size(); ++i) {
        QString name;
        if (i >= 0) {
            name = path.names[i];
            foldedSoFar << name.toCaseFolded();
        }
        const QString norm = foldedSoFar.join(QLatin1Char('\\'));
        std::optional<qint64> id = findKey(s, root, norm);
        if (!id) {
            QSqlQuery& q = s.query(
                qInsertKey,
                "INSERT INTO RegKeys (root, parent, name, norm, path) VALUES (?, ?, ?, ?, ?)");
            q.bindValue(0, qint64(root));
            q.bindValue(1, parent ? QVariant(*parent) : QVariant(QMetaType(QMetaType::LongLong)));
            q.bindValue(2, notNull(name));
            q.bindValue(3, foldName(name));
            q.bindValue(4, notNull(norm));
            const bool ok = s.exec(q);
            if (ok)
                id = q.lastInsertId().toLongLong();
            q.finish();
            if (!ok)
                return std::nullopt;
        }
        parent = id;
    }
    return parent;
}

// Runs change in one write transaction, committed when change returns true; a store found
// unreadable is put aside and the change made again on the fresh one. True when committed.
template <typename Change> bool writeStore(Change change)
{
    Store& s = store();
    const bool written = s.run<bool>(
        [&] {
            Transaction t(s, true);
            return t.isOpen() && change(s) && t.commit();
        },
        false);
    // Whatever came of it, values kept from the store are read again at their next look.
    ++g_writes;
    return written;
}

// The same on a key, created first with every missing key above it.
template <typename Change> bool writeKey(quint32 root, const KeyPath& path, Change change)
{
    return writeStore([&](Store& s) {
        const std::optional<qint64> key = createKey(s, root, path);
        return key && change(s, *key);
    });
}

// The data to store for a type code, or nothing when the value does not convert.
std::optional<QVariant> storedData(const QVariant& value, int valueType)
{
    switch (valueType) {
    case REG_SZ:
        return QVariant(value.toString());
    case REG_DWORD: {
        bool ok = false;
        const int typeId = value.metaType().id();
        if (typeId != QMetaType::Double && typeId != QMetaType::Float) {
            const qlonglong whole = value.toLongLong(&ok);
            if (ok)
                return whole >= std::numeric_limits<qint32>::min()
                               && whole <= std::numeric_limits<qint32>::max()
                           ? std::optional<QVariant>(QVariant(whole))
                           : std::nullopt;
        }
        const double real = value.toDouble(&ok);
        if (!ok || !std::isfinite(real))
            return std::nullopt;
        const double rounded =
            std::nearbyint(real); // halves to even, as the integer conversion does
        if (rounded < std::numeric_limits<qint32>::min()
            || rounded > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return QVariant(qint64(rounded));
    }
    case REG_DATE: {
        QDateTime at;
        if (value.metaType().id() == QMetaType::QDate)
            at = value.toDate().startOfDay();
        else if (value.metaType().id() == QMetaType::QDateTime)
            at = value.toDateTime();
        if (at.isValid())
            return QVariant(toDayNumber(at));
        bool ok = false;
        const double dayNumber = value.toDouble(&ok);
        if (ok && std::isfinite(dayNumber))
            return QVariant(dayNumber);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString readText(int type, const QVariant& data)
{
    switch (type) {
    case REG_SZ:
        return data.isNull() ? QString() : data.toString();
    case REG_DWORD:
        return QString::number(qint32(data.toLongLong()));
    case REG_DATE: {
        // Only the date: the fraction is the time of day.
        const QDateTime at = fromDayNumber(data.toDouble());
        return at.isValid() ? QLocale::system().toString(at.date(), QLocale::ShortFormat)
                            : QString();
    }
    default:
        return QString();
    }
}

} // namespace

QString settingsStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Borvenn/settings.sqlite");
}

bool openSettingsStore()
{
    return store().run<bool>([] { return true; }, false);
}

bool settingsStoreWasBusy()
{
    return t_busy;
}

void setSettingsStoreNoticeListener(std::function<void()> listener)
{
    std::lock_guard lock(g_noticeMutex);
    g_noticeListener = std::move(listener);
}

QString takeSettingsStoreNotice()
{
    std::lock_guard lock(g_noticeMutex);
    QString notice = g_notice;
    g_notice.clear();
    return notice;
}

void SetRegistryValue(const QString& keyPath, const QString& valueName, const QVariant& value,
                      int valueType, quint32 root)
{
    if (!isRoot(root))
        return;
    const std::optional<QVariant> data = storedData(value, valueType);
    writeKey(root, splitPath(keyPath), [&](Store& s, qint64 key) {
        // Another type code writes nothing, but the key is created all the same.
        if (!data)
            return true;
        QSqlQuery& q =
            s.query(qUpsertValue,
                    "INSERT INTO RegValues (key, name, norm, type, data) VALUES (?, ?, ?, ?, ?)"
                    " ON CONFLICT (key, norm) DO UPDATE SET type = excluded.type,"
                    " data = excluded.data");
        q.bindValue(0, key);
        q.bindValue(1, notNull(valueName));
        q.bindValue(2, foldName(valueName));
        q.bindValue(3, valueType);
        q.bindValue(4, *data);
        const bool ok = s.exec(q);
        q.finish();
        return ok;
    });
}

QString GetRegistryValue(const QString& keyPath, const QString& valueName, quint32 root)
{
    if (!isRoot(root))
        return kNoKeyValue;
    const QString normPath = splitPath(keyPath).norm;
    Store& s = store();
    const QString text = s.run<QString>(
        [&] {
            QSqlQuery& q = s.query(
                qGetValue, "SELECT v.type, v.data FROM RegValues v JOIN RegKeys k ON v.key = k.id"
                           " WHERE k.root = ? AND k.path = ? AND v.norm = ?");
            q.bindValue(0, qint64(root));
            q.bindValue(1, notNull(normPath));
            q.bindValue(2, foldName(valueName));
            QString result;
            if (s.exec(q) && q.next())
                result = readText(q.value(0).toInt(), q.value(1));
            q.finish(); // ends the read, so the next call reads the file afresh
            return result;
        },
        QString());
    return text.isEmpty() ? kNoKeyValue : text;
}

QString RegistryValues::value(const QString& valueName) const
{
    const QString text = m_texts.value(foldName(valueName));
    return text.isEmpty() ? kNoKeyValue : text;
}

namespace {
// Every value of a key by case-folded name; nothing when the read failed.
std::optional<QHash<QString, QString>> readKeyValues(Store& s, quint32 root,
                                                     const QString& normPath)
{
    QSqlQuery& q = s.query(
        qReadValues, "SELECT v.norm, v.type, v.data FROM RegValues v JOIN RegKeys k ON v.key = k.id"
                     " WHERE k.root = ? AND k.path = ?");
    q.bindValue(0, qint64(root));
    q.bindValue(1, notNull(normPath));
    QHash<QString, QString> texts;
    const bool ok = s.exec(q);
    while (ok && q.next())
        texts.insert(q.value(0).toString(), readText(q.value(1).toInt(), q.value(2)));
    q.finish();
    return ok ? std::optional(std::move(texts)) : std::nullopt;
}
} // namespace

RegistryValues GetRegistryValues(const QString& keyPath, quint32 root)
{
    RegistryValues values;
    if (!isRoot(root))
        return values;
    const QString normPath = splitPath(keyPath).norm;
    Store& s = store();
    values.m_texts = s.run<QHash<QString, QString>>(
        [&] { return readKeyValues(s, root, normPath).value_or(QHash<QString, QString>()); },
        QHash<QString, QString>());
    return values;
}

namespace {
// What a kept read compares: the connection it was read on and SQLite's count of other
// connections' commits. Connection 0: the store could not tell.
struct StoreState {
    quint64 connection = 0;
    qint64 dataVersion = 0;
};

StoreState storeState()
{
    Store& s = store();
    return s.run<StoreState>(
        [&] {
            QSqlQuery& q = s.query(qDataVersion, "PRAGMA data_version");
            StoreState state;
            if (s.exec(q) && q.next())
                state = {s.connectionId(), q.value(0).toLongLong()};
            q.finish();
            return state;
        },
        StoreState());
}

thread_local int t_checkScopes = 0;
thread_local StoreState t_checked; // the check of the open scope or of an earlier one
thread_local QElapsedTimer t_checkedAt;
} // namespace

RegistryCheckOnce::RegistryCheckOnce(std::chrono::milliseconds reuseFor)
{
    if (t_checkScopes++ > 0)
        return;
    const bool reuse = reuseFor.count() > 0 && t_checkedAt.isValid()
                       && !t_checkedAt.hasExpired(reuseFor.count())
                       && store().stillOn(t_checked.connection);
    if (!reuse)
        t_checked = StoreState();
}

RegistryCheckOnce::~RegistryCheckOnce()
{
    --t_checkScopes;
}

RegistryKeyCache::RegistryKeyCache(const QString& keyPath, quint32 root)
    : m_normPath(splitPath(keyPath).norm), m_root(root)
{
}

bool RegistryKeyCache::refresh()
{
    if (!isRoot(m_root))
        return false;
    // Taken before the check and the read: a write after them makes the next refresh read again.
    const quint64 writes = g_writes.load();
    StoreState now = t_checked;
    if (t_checkScopes == 0 || now.connection == 0) {
        now = storeState();
        if (t_checkScopes > 0) {
            t_checked = now;
            t_checkedAt.start();
        }
    }
    if (now.connection != 0 && now.connection == m_connection && now.dataVersion == m_dataVersion
        && writes == m_writes)
        return false;
    Store& s = store();
    std::optional<QHash<QString, QString>> texts = s.run<std::optional<QHash<QString, QString>>>(
        [&] { return readKeyValues(s, m_root, m_normPath); }, std::nullopt);
    if (!texts) {
        // A busy store keeps the last values rather than turning every switch back on.
        m_connection = 0;
        return false;
    }
    m_values.m_texts = std::move(*texts);
    m_connection = now.connection;
    m_dataVersion = now.dataVersion;
    m_writes = writes;
    return true;
}

QString DeleteRegistryValue(const QString& keyPath, const QString& valueName, quint32 root)
{
    if (!isRoot(root))
        return kNoKeyValue;
    int rows = 0;
    const bool committed = writeKey(root, splitPath(keyPath), [&](Store& s, qint64 key) {
        QSqlQuery& q = s.query(qDeleteValue, "DELETE FROM RegValues WHERE key = ? AND norm = ?");
        q.bindValue(0, key);
        q.bindValue(1, foldName(valueName));
        const bool ok = s.exec(q);
        rows = ok ? q.numRowsAffected() : 0;
        q.finish();
        // The key stays created even when there was no value to delete.
        return true;
    });
    return committed && rows > 0 ? QStringLiteral("0") : kNoKeyValue;
}

bool DeleteRegistryKey(const QString& keyPath, const QString& subKeyName, quint32 root)
{
    if (!isRoot(root))
        return false;
    const KeyPath parentPath = splitPath(keyPath);
    const KeyPath subPath = splitPath(subKeyName);
    if (subPath.names.isEmpty())
        return false; // the key itself is never deleted through an empty sub-key name
    const QString normSub = parentPath.norm.isEmpty()
                                ? subPath.norm
                                : parentPath.norm + QLatin1Char('\\') + subPath.norm;
    return writeStore([&](Store& s) {
        if (!parentPath.names.isEmpty() && !findKey(s, root, parentPath.norm))
            return false;
        const std::optional<qint64> sub = findKey(s, root, normSub);
        if (!sub)
            return false;
        QSqlQuery& count = s.query(qCountChildren, "SELECT COUNT(*) FROM RegKeys WHERE parent = ?");
        count.bindValue(0, *sub);
        const bool counted = s.exec(count) && count.next();
        const qint64 children = counted ? count.value(0).toLongLong() : -1;
        count.finish();
        if (children != 0)
            return false;
        QSqlQuery& values = s.query(qDeleteKeyValues, "DELETE FROM RegValues WHERE key = ?");
        values.bindValue(0, *sub);
        const bool valuesGone = s.exec(values);
        values.finish();
        QSqlQuery& key = s.query(qDeleteKey, "DELETE FROM RegKeys WHERE id = ?");
        key.bindValue(0, *sub);
        const bool keyGone = valuesGone && s.exec(key) && key.numRowsAffected() == 1;
        key.finish();
        return keyGone;
    });
}

bool GetRegistrySubKeys(const QString& keyPath, QStringList& names, quint32 root)
{
    if (!isRoot(root))
        return false;
    const KeyPath path = splitPath(keyPath);
    Store& s = store();
    std::optional<QStringList> found = s.run<std::optional<QStringList>>(
        [&]() -> std::optional<QStringList> {
            Transaction t(s, false);
            if (!t.isOpen())
                return std::nullopt;
            const std::optional<qint64> key = findKey(s, root, path.norm);
            if (!key)
                // A root always exists, even before anything was written under it.
                return path.names.isEmpty() ? std::optional<QStringList>(QStringList())
                                            : std::nullopt;
            QSqlQuery& q =
                s.query(qListChildren, "SELECT name FROM RegKeys WHERE parent = ? ORDER BY id");
            q.bindValue(0, *key);
            QStringList list;
            const bool ok = s.exec(q);
            while (ok && q.next())
                list << q.value(0).toString();
            q.finish();
            if (!ok)
                return std::nullopt;
            t.commit();
            return list;
        },
        std::nullopt);
    if (!found)
        return false;
    names << *found;
    return true;
}

bool GetRegistryValueNames(const QString& keyPath, QStringList& names, int& valueType, quint32 root)
{
    if (!isRoot(root))
        return false;
    const QString normPath = splitPath(keyPath).norm;
    Store& s = store();
    using Listing = std::pair<QStringList, int>;
    const Listing found = s.run<Listing>(
        [&] {
            QSqlQuery& q = s.query(
                qListValues, "SELECT v.name, v.type FROM RegValues v JOIN RegKeys k ON v.key = k.id"
                             " WHERE k.root = ? AND k.path = ? ORDER BY v.id");
            q.bindValue(0, qint64(root));
            q.bindValue(1, notNull(normPath));
            Listing listing{QStringList(), valueType};
            const bool ok = s.exec(q);
            while (ok && q.next()) {
                listing.first << q.value(0).toString();
                listing.second = q.value(1).toInt();
            }
            q.finish();
            return listing;
        },
        Listing{QStringList(), valueType});
    if (found.first.isEmpty())
        return false;
    names << found.first;
    valueType = found.second;
    return true;
}
