/*
 * Tests a settings store that keeps registry-style values under backslash-separated key paths in
 * an SQLite file in the user's config folder. Values read back as text, with kNoKeyValue standing
 * for anything absent or unusable. RawStore plays another program writing the RegKeys and
 * RegValues tables through its own connection. ScratchStore points the config folder at a
 * temporary directory so a test gets a store of its own; tests without it share the store of the
 * test environment's config folder. Later tests cover unreadable files being renamed aside and
 * reported once, whole-key reads, RegistryKeyCache, whose refresh() says whether it read again,
 * and RegistryCheckOnce scopes that let caches share one look at the store.
 */
#include "platform/Registry.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// GetRegistrySubKeys succeeds for any existing key, even one without sub-keys, and fails for a
// missing one, so its result serves as an existence check.
bool keyExists(const QString& key)
{
    QStringList ignored;
    return GetRegistrySubKeys(key, ignored);
}

// Fails the current test when the key is missing, since the listing then returns false.
QStringList subKeys(const QString& key)
{
    QStringList names;
    EXPECT_TRUE(GetRegistrySubKeys(key, names)) << key.toStdString();
    return names;
}

// Ignores the result: a missing key and a key without values both give an empty list.
QStringList valueNames(const QString& key)
{
    QStringList names;
    int type = 0;
    GetRegistryValueNames(key, names, type);
    return names;
}

// Another program writing the store file directly, as a foreign writer of other types would.
class RawStore {
public:
    // A named connection apart from the store's own; the busy timeout makes statements wait up to
    // 5000 ms for the store's locks instead of failing at once.
    RawStore()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw-writer");
        db.setDatabaseName(settingsStorePath());
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        EXPECT_TRUE(db.open());
    }
    // The handle from the constructor is already out of scope, so Qt can remove the connection
    // without warning of a handle still in use.
    ~RawStore() { QSqlDatabase::removeDatabase("raw-writer"); }
    // Binds the values by position. A failed ASSERT returns from this function only, so the test
    // carries on with the failure recorded.
    void exec(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q(QSqlDatabase::database("raw-writer"));
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // normPath must be the lowercase path the store keeps. The INSERT ... SELECT inserts nothing
    // unless that key row already exists, so a test writes through the store first. The norm
    // column takes the lowercase name that lookups match without regard to case.
    void putValue(const QString& normPath, const QString& name, int type, const QVariant& data)
    {
        exec("INSERT INTO RegValues (key, name, norm, type, data)"
             " SELECT id, ?, ?, ?, ? FROM RegKeys WHERE path = ?",
             {name, name.toLower(), type, data, normPath});
    }
};

// Points the store at a folder of its own for one test, and back again afterwards.
class ScratchStore {
public:
    // The temporary directory exists before this body runs, and the destructor restores the
    // variable before that directory is removed. Taking the pending notice here keeps an earlier
    // test's notice out of this one.
    ScratchStore()
    {
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        QDir().mkpath(m_dir.path() + "/Borvenn");
        takeSettingsStoreNotice();
    }
    ~ScratchStore() { qputenv("XDG_CONFIG_HOME", m_old); }
    QString folder() const { return m_dir.path() + "/Borvenn"; }
    // Put-aside copies of the store are the files whose names begin settings.sqlite.broken-.
    QStringList asideFiles() const
    {
        return QDir(folder()).entryList({"settings.sqlite.broken-*"}, QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A store that was written properly and then had its pages smashed, as a failing disk leaves it.
QByteArray storeWithSmashedPages()
{
    // The damaged store is built in a scratch folder of its own, which is removed on return; only
    // its bytes are kept.
    ScratchStore scratch;
    // 200 values of 100 characters over 20 keys make the file span many pages.
    for (int i = 0; i < 200; ++i)
        SetRegistryValue(QString("SOFTWARE\\Borvenn\\Key%1").arg(i % 20), QString::number(i),
                         QString(100, 'v'));
    {
        RawStore raw;
        // A truncating checkpoint copies the write-ahead log into the main file and empties the
        // log, so the file's bytes alone hold every value.
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)", {});
    }
    QByteArray bytes = readFile(settingsStorePath());
    const int pageSize = 4096;
    EXPECT_GT(bytes.size(), 4 * pageSize);
    // Overwrites the first 16 bytes of every 4096-byte page after the first, leaving the header
    // page whole so the file still starts as a database while its later pages are damaged.
    for (int page = 1; page * pageSize < bytes.size(); ++page)
        bytes.replace(page * pageSize, 16, QByteArray(16, '\xee'));
    return bytes;
}

} // namespace

TEST(Registry, StoreLivesInTheConfigFolder)
{
    EXPECT_EQ(settingsStorePath(), testenv::configDir() + "/Borvenn/settings.sqlite");
}

// A read creates neither the key nor its parent, and the failed listings leave their output
// arguments as they were.
TEST(Registry, ReadingAMissingKeyReturnsTheMarkerAndCreatesNothing)
{
    const QString key = "SOFTWARE\\ReadOnly\\Never\\Written";
    EXPECT_EQ(GetRegistryValue(key, "Anything"), kNoKeyValue);
    EXPECT_EQ(GetRegistryValue(key + "\\", ""), kNoKeyValue);
    EXPECT_FALSE(keyExists(key));
    EXPECT_FALSE(keyExists("SOFTWARE\\ReadOnly"));
    QStringList names{"kept"};
    int type = 99;
    EXPECT_FALSE(GetRegistryValueNames(key, names, type));
    EXPECT_FALSE(GetRegistrySubKeys(key, names));
    EXPECT_EQ(names, QStringList{"kept"});
    EXPECT_EQ(type, 99);
}

TEST(Registry, ValuesReadBackAsTextByType)
{
    const QDate day(2026, 12, 12);
    // The expected date uses the same locale's short format, so the test holds in any locale.
    const QString shortDay = QLocale::system().toString(day, QLocale::ShortFormat);
    struct Case {
        const char* name;
        QVariant value;
        int type;
        QString expected;
    } cases[] = {
        {"text", QString("29.92"), REG_SZ, "29.92"},
        {"text with blanks", QString("  a b  "), REG_SZ, "  a b  "},
        {"text, not latin", QString::fromUtf8("Zürich – Ōsaka"), REG_SZ,
         QString::fromUtf8("Zürich – Ōsaka")},
        {"number as text", 75, REG_SZ, "75"},
        {"empty text", QString(""), REG_SZ, kNoKeyValue},
        {"null text", QVariant(), REG_SZ, kNoKeyValue},
        {"the marker itself", QString("No Key Value"), REG_SZ, kNoKeyValue},
        {"integer 0", 0, REG_DWORD, "0"},
        {"integer 135", 135, REG_DWORD, "135"},
        {"negative integer", -42, REG_DWORD, "-42"},
        {"integer from text", QString("135"), REG_DWORD, "135"},
        {"integer half to even", 2.5, REG_DWORD, "2"},
        {"integer half to even up", 3.5, REG_DWORD, "4"},
        {"integer out of range writes nothing", qint64(1) << 40, REG_DWORD, kNoKeyValue},
        {"integer from letters writes nothing", QString("abc"), REG_DWORD, kNoKeyValue},
        {"date", day, REG_DATE, shortDay},
        {"date with time", QDateTime(day, QTime(10, 15)), REG_DATE, shortDay},
        {"date as day number", 46368.5, REG_DATE, shortDay},
        {"binary type writes nothing", QByteArray("\x01\x02", 2), 3, kNoKeyValue},
        {"multi-text type writes nothing", QString("a"), 7, kNoKeyValue},
    };
    // All cases share one key, each writing then reading its own name. Empty text, a null value
    // and the marker text itself all read as the marker, like an absent value. Integers round half
    // to even (2.5 to 2, 3.5 to 4); 1 << 40, letters and the unsupported type codes write nothing.
    // Dates read back in short format with the time of day dropped.
    for (const Case& c : cases) {
        SetRegistryValue("SOFTWARE\\Test\\Types", c.name, c.value, c.type);
        EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Types", c.name), c.expected) << c.name;
    }
}

TEST(Registry, WritingAnotherTypeCodeLeavesAnExistingValue)
{
    SetRegistryValue("SOFTWARE\\Test\\Keep", "PF", "1.5");
    // An unsupported type code writes nothing, so the text 1.5 stays.
    SetRegistryValue("SOFTWARE\\Test\\Keep", "PF", "x", 3);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Keep", "PF"), "1.5");
    // A REG_DWORD write replaces the text value and reads back as text.
    SetRegistryValue("SOFTWARE\\Test\\Keep", "PF", 7, REG_DWORD);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Keep", "PF"), "7");
    // After an empty text write the name reads as the marker, like an absent one.
    SetRegistryValue("SOFTWARE\\Test\\Keep", "PF", "", REG_SZ);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Keep", "PF"), kNoKeyValue);
}

TEST(Registry, ForeignTypesReadAsTheMarkerButAreListed)
{
    ScratchStore scratch; // creation order needs keys that no earlier run made
    const QString key = "SOFTWARE\\Test\\Foreign";
    // Writing through the store first creates the key row that RawStore's insert needs.
    SetRegistryValue(key, "Text", "yes");
    {
        RawStore raw;
        // These rows carry type codes the store does not read back as text.
        raw.putValue("software\\test\\foreign", "Binary", 3, QByteArray("\x00\x01\xff", 3));
        raw.putValue("software\\test\\foreign", "Multi", 7, QByteArray("a\0b\0\0", 5));
        raw.putValue("software\\test\\foreign", "Expand", 2, QString("%HOME%"));
    }
    EXPECT_EQ(GetRegistryValue(key, "Text"), "yes");
    for (const char* name : {"Binary", "Multi", "Expand"})
        EXPECT_EQ(GetRegistryValue(key, name), kNoKeyValue) << name;
    QStringList names;
    int type = 0;
    // Every name is listed in insertion order whatever its type.
    EXPECT_TRUE(GetRegistryValueNames(key, names, type));
    EXPECT_EQ(names, (QStringList{"Text", "Binary", "Multi", "Expand"}));
    EXPECT_EQ(type, 2); // the type of the last value read
}

TEST(Registry, ChangesByAnotherWriterAreSeenAtOnce)
{
    const QString key = "SOFTWARE\\Test\\Shared";
    SetRegistryValue(key, "7", "5555");
    EXPECT_EQ(GetRegistryValue(key, "7"), "5555");
    RawStore raw;
    // The UPDATE through another connection shows at the very next read, so no value is held
    // between reads.
    for (const char* port : {"6000", "6001", "6002"}) {
        // The path column holds the lowercased key path with single backslashes, as the C++
        // escapes give.
        raw.exec("UPDATE RegValues SET data = ? WHERE norm = '7' AND key ="
                 " (SELECT id FROM RegKeys WHERE path = 'software\\test\\shared')",
                 {QString(port)});
        EXPECT_EQ(GetRegistryValue(key, "7"), port);
    }
}

TEST(Registry, CaseAndTrailingBackslashNameTheSameValue)
{
    // The value is written with a trailing backslash; every spelling below, with none, one or two
    // trailing backslashes and in any case, must reach it.
    SetRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\", "PagerFrequency", "75");
    struct Case {
        const char* key;
        const char* name;
    } spellings[] = {
        {"SOFTWARE\\Borvenn\\Main\\Defaults\\", "PagerFrequency"},
        {"SOFTWARE\\Borvenn\\Main\\Defaults", "PagerFrequency"},
        {"software\\borvenn\\main\\defaults", "pagerfrequency"},
        {"SOFTWARE\\BORVENN\\MAIN\\DEFAULTS\\", "PAGERFREQUENCY"},
        {"Software\\Borvenn\\Main\\Defaults\\\\", "pagerFrequency"},
    };
    for (const Case& c : spellings)
        EXPECT_EQ(GetRegistryValue(c.key, c.name), "75") << c.key << " " << c.name;

    // A write in other spelling replaces the value; the listing keeps the first spelling.
    SetRegistryValue("software\\borvenn\\main\\defaults", "PAGERFREQUENCY", "30");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Main\\Defaults\\", "PagerFrequency"), "30");
    EXPECT_EQ(valueNames("SOFTWARE\\Borvenn\\Main\\Defaults"), QStringList{"PagerFrequency"});
    // The sub-key listing, asked in mixed case, returns the key in the spelling it was first
    // written with.
    EXPECT_EQ(subKeys("software\\BORVENN\\main"), QStringList{"Defaults"});
}

TEST(Registry, ListingsFollowCreationOrder)
{
    ScratchStore scratch; // creation order needs keys that no earlier run made
    const QString key = "SOFTWARE\\Test\\Order\\";
    // Values list in insertion order, not sorted.
    for (const char* track : {"Zeta Raceway", "alpha strip", "Mid-Ohio", "Bristol"})
        SetRegistryValue(key + "Tracks", track, "0");
    SetRegistryValue(key + "Tracks", "ALPHA STRIP", "1"); // rewriting keeps the place
    EXPECT_EQ(valueNames(key + "Tracks"),
              (QStringList{"Zeta Raceway", "alpha strip", "Mid-Ohio", "Bristol"}));

    // Writing a value one level below Defaults creates Defaults and each type key on the way, in
    // this order.
    for (const char* type : {"Super Gas", "Bracket", "Alky"})
        SetRegistryValue(key + "Defaults\\" + type, "PF", "1");
    EXPECT_EQ(subKeys(key + "Defaults"), (QStringList{"Super Gas", "Bracket", "Alky"}));
    // Tracks was created first, so it lists before Defaults; the trailing backslash of key is
    // ignored.
    EXPECT_EQ(subKeys(key), (QStringList{"Tracks", "Defaults"}));

    // A deleted and recreated key goes to the end.
    EXPECT_TRUE(DeleteRegistryKey(key + "Defaults", "super gas"));
    SetRegistryValue(key + "Defaults\\Super Gas", "PF", "1");
    EXPECT_EQ(subKeys(key + "Defaults"), (QStringList{"Bracket", "Alky", "Super Gas"}));

    // Names are appended to what the caller passes.
    QStringList names{"first"};
    EXPECT_TRUE(GetRegistrySubKeys(key + "Defaults", names));
    EXPECT_EQ(names, (QStringList{"first", "Bracket", "Alky", "Super Gas"}));
}

TEST(Registry, ListingsOfEmptyKeys)
{
    const QString key = "SOFTWARE\\Test\\Empty";
    SetRegistryValue(key, "x", "1");
    // Deleting the only value returns 0 and leaves the key in place without values or sub-keys.
    EXPECT_EQ(DeleteRegistryValue(key, "x"), "0");

    QStringList names;
    int type = 0;
    EXPECT_TRUE(GetRegistrySubKeys(key, names)) << "an existing key without sub-keys";
    EXPECT_TRUE(names.isEmpty());
    // A value listing fails for a key with no values, unlike the sub-key listing above.
    EXPECT_FALSE(GetRegistryValueNames(key, names, type)) << "an existing key without values";
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(GetRegistryValueNames(key + "\\Missing", names, type));
    EXPECT_FALSE(GetRegistrySubKeys(key + "\\Missing", names));
    // Failed listings add nothing to names.
    EXPECT_TRUE(names.isEmpty());
}

TEST(Registry, ListingIsNotCutByLongDataOrNames)
{
    const QString key = "SOFTWARE\\Test\\Long";
    // A 2500-character name and 300 characters of data check that names and data come back whole
    // and the listing goes on past them.
    const QString longName(2500, QChar('n'));
    SetRegistryValue(key, "before", "0");
    SetRegistryValue(key, "long data", QString(300, QChar('d')));
    SetRegistryValue(key, longName, "0");
    SetRegistryValue(key, "after", "0");
    EXPECT_EQ(valueNames(key), (QStringList{"before", "long data", longName, "after"}));
    EXPECT_EQ(GetRegistryValue(key, "long data"), QString(300, QChar('d')));
}

TEST(Registry, DeletingValues)
{
    const QString key = "SOFTWARE\\Test\\DeleteValue";
    // The marker says nothing was deleted; the trailing backslash does not become part of the
    // sub-key name, as the listing below shows.
    EXPECT_EQ(DeleteRegistryValue(key + "\\Fresh\\", "Nothing"), kNoKeyValue);
    EXPECT_TRUE(keyExists(key + "\\Fresh")) << "the delete creates the key";
    EXPECT_EQ(subKeys(key), QStringList{"Fresh"});

    SetRegistryValue(key, "Width", "4800");
    SetRegistryValue(key, "Height", "3600");
    // A successful delete returns 0; the name and key path match without regard to case or
    // trailing backslash.
    EXPECT_EQ(DeleteRegistryValue(key + "\\", "WIDTH"), "0");
    EXPECT_EQ(GetRegistryValue(key, "Width"), kNoKeyValue);
    EXPECT_EQ(GetRegistryValue(key, "Height"), "3600");
    // Deleting again, or with root 0, finds nothing and returns the marker.
    EXPECT_EQ(DeleteRegistryValue(key, "Width"), kNoKeyValue);
    EXPECT_EQ(DeleteRegistryValue(key, "Width", 0), kNoKeyValue);
}

TEST(Registry, DeletingKeys)
{
    const QString key = "SOFTWARE\\Test\\DeleteKey";
    SetRegistryValue(key + "\\Leaf", "PF", "1.2");
    SetRegistryValue(key + "\\Sibling", "PF", "1.3");
    SetRegistryValue(key + "\\Parent\\Child", "PF", "1.4");

    // Cases run in order and build on each other: Leaf is gone by the already-gone case, and
    // Parent can only be deleted after its Child went through a sub-key path. A key with sub-keys,
    // an empty name, root 0, or a missing key or sub-key is not deleted.
    struct Case {
        const char* what;
        QString keyPath;
        QString subKey;
        quint32 root;
        bool deleted;
    } cases[] = {
        {"root 0", key, "Leaf", 0, false},
        {"missing key path", key + "\\Nowhere", "Leaf", HKEY_CURRENT_USER, false},
        {"missing sub-key", key, "Nothing", HKEY_CURRENT_USER, false},
        {"empty sub-key name", key, "", HKEY_CURRENT_USER, false},
        {"sub-key with sub-keys", key, "Parent", HKEY_CURRENT_USER, false},
        {"leaf in other case", key.toLower() + "\\", "LEAF", HKEY_CURRENT_USER, true},
        {"leaf already gone", key, "Leaf", HKEY_CURRENT_USER, false},
        {"sub-key path", key, "Parent\\Child\\", HKEY_CURRENT_USER, true},
        {"parent, now without sub-keys", key, "Parent", HKEY_CURRENT_USER, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeleteRegistryKey(c.keyPath, c.subKey, c.root), c.deleted) << c.what;

    // Only Sibling survives, with its value.
    EXPECT_EQ(subKeys(key), QStringList{"Sibling"});
    EXPECT_EQ(GetRegistryValue(key + "\\Sibling", "PF"), "1.3");
    // The deleted key's values went with it.
    SetRegistryValue(key + "\\Leaf", "Other", "x");
    EXPECT_EQ(GetRegistryValue(key + "\\Leaf", "PF"), kNoKeyValue);
    // The recreated Leaf lists only the value written after recreation.
    EXPECT_EQ(valueNames(key + "\\Leaf"), QStringList{"Other"});
}

TEST(Registry, RootsOtherThanTheUsersAreSeparateAndZeroFails)
{
    SetRegistryValue("SOFTWARE\\Test\\Roots", "v", "user");
    // A write to root 0 has no effect, so the user's value stays.
    SetRegistryValue("SOFTWARE\\Test\\Roots", "v", "zero", REG_SZ, 0);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Roots", "v"), "user");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Roots", "v", 0), kNoKeyValue);
    // Another root is a separate tree without the key written under the user's root.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Roots", "v", 0x80000002u), kNoKeyValue);
    QStringList names;
    // Listing under root 0 fails even for a key that exists under the user's root.
    EXPECT_FALSE(GetRegistrySubKeys("SOFTWARE", names, 0));
}

TEST(Registry, ValuesDirectlyUnderTheRootAndTheUnnamedValue)
{
    // An empty key path stores the value directly under the root, read back here through a lone
    // backslash and a name in other case.
    SetRegistryValue("", "AtRoot", "r");
    SetRegistryValue("SOFTWARE\\Test\\Unnamed", "", "default");
    EXPECT_EQ(GetRegistryValue("\\", "atroot"), "r");
    // An empty name and a null string name the same unnamed value.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Unnamed", QString()), "default");
    EXPECT_TRUE(subKeys("").contains("SOFTWARE"));
}

TEST(Registry, WorksFromAnotherThread)
{
    // Connection names before the thread starts, to check that none is left behind.
    const QStringList before = QSqlDatabase::connectionNames();
    QThread* worker =
        QThread::create([] { SetRegistryValue("SOFTWARE\\Test\\Thread", "v", "from worker"); });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    // The worker's connection is gone once it is waited for, not later at the thread's very
    // end, where it could meet the program's exit.
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    // The main thread's connection sees the worker's committed write.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Test\\Thread", "v"), "from worker");
}

TEST(Registry, UnreadableStoreIsPutAsideAndReportedOnce)
{
    // Three kinds of unreadable file: repeated text, the 16-byte SQLite signature padded with
    // filler to the 100-byte header size, and a real store with damaged pages.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not a database",
         QByteArray("these are not the settings you are looking for\n").repeated(40)},
        {"truncated database header", QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\xff')},
        {"smashed pages", storeWithSmashedPages()},
    };
    for (const Case& c : cases) {
        ScratchStore scratch;
        // Writes the case's bytes where the store will look for its file.
        writeFile(settingsStorePath(), c.bytes);

        // The first read finds the file unreadable, moves it aside and returns the marker.
        EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), kNoKeyValue) << c.what;
        const QStringList aside = scratch.asideFiles();
        ASSERT_EQ(aside.size(), 1) << c.what;
        EXPECT_EQ(readFile(scratch.folder() + "/" + aside[0]), c.bytes)
            << "the old file is kept whole";

        // Taking the notice clears it, so a second take is empty.
        const QString notice = takeSettingsStoreNotice();
        EXPECT_TRUE(notice.contains(aside[0])) << notice.toStdString();
        EXPECT_TRUE(notice.contains("could not be read")) << notice.toStdString();
        EXPECT_EQ(takeSettingsStoreNotice(), QString()) << "told once";

        // The store works again afterwards, with no further file moved aside and no new notice.
        SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", "5555");
        EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), "5555");
        EXPECT_EQ(scratch.asideFiles().size(), 1);
        EXPECT_EQ(takeSettingsStoreNotice(), QString());
    }
}

TEST(Registry, AStoreThatTurnsUnreadableWhileTheProgramRunsIsToldWhenItIsPutAside)
{
    ScratchStore scratch;
    QStringList told;
    // The listener takes the notice itself, so told records each notice as it is posted.
    setSettingsStoreNoticeListener([&told] { told << takeSettingsStoreNotice(); });
    // Clears the listener when the test ends, even when an ASSERT returns early, so the captured
    // list is not used after it is gone.
    const struct Unset {
        ~Unset() { setSettingsStoreNoticeListener(nullptr); }
    } unset;
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", "6000");
    EXPECT_TRUE(told.isEmpty());
    // Another program puts garbage in its place, with no journal of the old file beside it,
    // while the store is open here.
    for (const char* side : {"-wal", "-shm"})
        QFile::remove(settingsStorePath() + side);
    const QString garbage = settingsStorePath() + ".garbage";
    writeFile(garbage, QByteArray("not a settings store\n").repeated(64));
    // POSIX rename replaces the existing file in one step; QFile::rename would refuse because the
    // target exists.
    ASSERT_TRUE(::rename(QFile::encodeName(garbage).constData(),
                         QFile::encodeName(settingsStorePath()).constData())
                == 0);
    // The next read discovers the garbage, puts it aside and calls the listener once.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), kNoKeyValue);
    ASSERT_EQ(scratch.asideFiles().size(), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("could not be read")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(scratch.asideFiles()[0])) << told[0].toStdString();
    // Once: the fresh store goes on without a word.
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", "6000");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), "6000");
    EXPECT_EQ(told.size(), 1);
}

TEST(Registry, StoreThatCannotBeOpenedIsSaidOnceAndLeftAlone)
{
    ScratchStore scratch;
    // A folder where the file should be: every read has nothing, nothing is written or moved.
    ASSERT_TRUE(QDir().mkpath(settingsStorePath() + "/inside"));
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), kNoKeyValue);
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", "6000");
    // Even after a write the read has nothing, as the write could not reach the store.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), kNoKeyValue);
    EXPECT_TRUE(QFileInfo(settingsStorePath()).isDir());
    EXPECT_TRUE(QFileInfo::exists(settingsStorePath() + "/inside"));
    EXPECT_TRUE(scratch.asideFiles().isEmpty());

    const QString notice = takeSettingsStoreNotice();
    // The notice names the path with native separators.
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(settingsStorePath())))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains("could not be opened")) << notice.toStdString();
    // A further failed read does not repeat the notice.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), kNoKeyValue);
    EXPECT_EQ(takeSettingsStoreNotice(), QString()) << "told once";

    // Once the folder is gone the store works as ever.
    ASSERT_TRUE(QDir(settingsStorePath()).removeRecursively());
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", "6000");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7"), "6000");
    EXPECT_EQ(takeSettingsStoreNotice(), QString());
}

TEST(Registry, StoreInAReadOnlyFolderIsSaidAndLeftAlone)
{
    if (::geteuid() == 0)
        GTEST_SKIP()
            << "the superuser writes into read-only folders; a folder at the store's place "
               "covers the same notice";
    ScratchStore scratch;
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", "6000");
    const QByteArray before = readFile(settingsStorePath());
    // Both the folder and the file lose write permission, so the store can neither change the file
    // nor create files next to it.
    QFile::setPermissions(scratch.folder(), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(settingsStorePath(), QFile::ReadOwner);
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "7", "7000");
    const QString notice = takeSettingsStoreNotice();
    // Write permission comes back so the temporary directory can be removed when the test ends.
    QFile::setPermissions(scratch.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(settingsStorePath(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(notice.contains("could not be opened")) << notice.toStdString();
    EXPECT_TRUE(scratch.asideFiles().isEmpty());
    // The file keeps its bytes: the value 7000 never reached it.
    EXPECT_EQ(readFile(settingsStorePath()), before);
}

TEST(Registry, ForeignDatabaseIsPutAsideNotChanged)
{
    ScratchStore scratch;
    {
        // A valid database of foreign layout: a RegKeys table with other columns.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(settingsStorePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE RegKeys (something TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO RegKeys VALUES ('precious')"));
    }
    // The connection is removed only after the block has closed its handle and query.
    QSqlDatabase::removeDatabase("foreign");

    // The first use puts the foreign file aside and the write goes to a new store.
    SetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog", "/tmp/log");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), "/tmp/log");
    ASSERT_EQ(scratch.asideFiles().size(), 1);
    EXPECT_FALSE(takeSettingsStoreNotice().isEmpty());
}

TEST(Registry, StoreBrokenWhileOpenIsPutAsideOnTheNextCall)
{
    ScratchStore scratch;
    SetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog", "/tmp/log");
    ASSERT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), "/tmp/log");

    // Another program replaces the file by something unreadable.
    const QString path = settingsStorePath();
    // The -wal and -shm files beside the store are removed with it, leaving only the garbage file
    // at the path.
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile::remove(path);
    writeFile(path, QByteArray("garbage").repeated(100));

    // The open store notices the replaced file on this call, puts it aside and returns the marker.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), kNoKeyValue);
    EXPECT_EQ(scratch.asideFiles().size(), 1);
    EXPECT_FALSE(takeSettingsStoreNotice().isEmpty());
    SetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog", "/tmp/other");
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), "/tmp/other");
}

TEST(Registry, StoreRemovedByAnotherProgramStartsEmpty)
{
    ScratchStore scratch;
    SetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog", "/tmp/log");
    const QString path = settingsStorePath();
    // The main file and both side files are removed, as another program deleting the store would
    // do.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + suffix);
    // A missing file reads as an empty store.
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), kNoKeyValue);
    SetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog", "/tmp/new");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), "/tmp/new");
    EXPECT_TRUE(scratch.asideFiles().isEmpty());
    EXPECT_EQ(takeSettingsStoreNotice(), QString()) << "a missing file is no fault";
}

TEST(Registry, OpeningAheadMeetsWhatTheFirstReadWouldAndKeepsNothing)
{
    {
        // A sound store opens; what another program writes afterwards is read all the same.
        ScratchStore scratch;
        SetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog", "/tmp/log");
        // openSettingsStore opens the store before any read and returns true for a sound store.
        EXPECT_TRUE(openSettingsStore());
        RawStore raw;
        // This update, made after the open, shows at the next read: the early open holds no
        // values.
        raw.exec("UPDATE RegValues SET data = '/tmp/other' WHERE norm = 'weatherlog'", {});
        EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), "/tmp/other");
        EXPECT_EQ(takeSettingsStoreNotice(), QString());
    }
    {
        // An unreadable file is put aside at the open, and said once.
        ScratchStore scratch;
        writeFile(settingsStorePath(), QByteArray("garbage").repeated(100));
        // Returns true even though the file was unreadable; it has been put aside at this call.
        EXPECT_TRUE(openSettingsStore());
        EXPECT_EQ(scratch.asideFiles().size(), 1);
        const QString notice = takeSettingsStoreNotice();
        EXPECT_TRUE(notice.contains("could not be read")) << notice.toStdString();
        // The read after the open neither moves another file aside nor repeats the notice.
        EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog"), kNoKeyValue);
        EXPECT_EQ(scratch.asideFiles().size(), 1);
        EXPECT_EQ(takeSettingsStoreNotice(), QString());
    }
    {
        // A store that cannot be opened where it stands is left alone, and said.
        ScratchStore scratch;
        ASSERT_TRUE(QDir().mkpath(settingsStorePath()));
        // A folder at the store's path cannot be opened, so the call fails.
        EXPECT_FALSE(openSettingsStore());
        const QString notice = takeSettingsStoreNotice();
        EXPECT_TRUE(notice.contains("could not be opened")) << notice.toStdString();
        EXPECT_TRUE(QFileInfo(settingsStorePath()).isDir());
        EXPECT_TRUE(scratch.asideFiles().isEmpty());
    }
}

TEST(RegistryValuesOfAKey, ReadInOneGoWithTheReadRules)
{
    SetRegistryValue("SOFTWARE\\Borvenn\\LogColumns", "ABP", "0");
    SetRegistryValue("SOFTWARE\\Borvenn\\LogColumns", "Temp", "");
    SetRegistryValue("SOFTWARE\\Borvenn\\LogColumns", "RH", 135, REG_DWORD);
    // The key is given in lower case with a trailing backslash; the name lookups on the result
    // ignore case as well.
    const RegistryValues values = GetRegistryValues("software\\borvenn\\logcolumns\\");
    EXPECT_EQ(values.value("abp"), "0");
    // Empty text reads as the marker, as with a single read.
    EXPECT_EQ(values.value("Temp"), kNoKeyValue);
    EXPECT_EQ(values.value("RH"), "135");
    EXPECT_EQ(values.value("AL"), kNoKeyValue);
    // A missing key gives a result in which every name reads as the marker.
    EXPECT_EQ(GetRegistryValues("SOFTWARE\\Nowhere").value("ABP"), kNoKeyValue);
}

// A kept key is read again after every change, and only then: refresh() says which.
TEST(RegistryKeyCache, ReadsAgainAfterEveryWriteOfThisProcessAndOnlyThen)
{
    const QString key = "SOFTWARE\\Borvenn\\LogColumns";
    SetRegistryValue(key, "AH", "0");
    // The cache is built from another spelling of the key path.
    RegistryKeyCache kept("software\\borvenn\\logcolumns\\");
    EXPECT_EQ(kept.values().value("AH"), kNoKeyValue) << "nothing is read before refresh()";
    // The first refresh reads the key and returns true; the next finds nothing changed and returns
    // false.
    EXPECT_TRUE(kept.refresh());
    EXPECT_EQ(kept.values().value("ah"), "0");
    EXPECT_FALSE(kept.refresh());

    // A write from a worker thread, run and joined before the refresh, must also count as a
    // change.
    const auto fromAnotherThread = [&] {
        QThread* worker = QThread::create([&] { SetRegistryValue(key, "AH", "7"); });
        worker->start();
        ASSERT_TRUE(worker->wait(10000));
        delete worker;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* name;
        QString expected;
    };
    // Each case makes one change, then expects one refresh to read again and show it, and the next
    // to read nothing. Deleting the key leaves every name reading as the marker.
    const Case cases[] = {
        {"a value changed", [&] { SetRegistryValue(key, "AH", "1"); }, "AH", "1"},
        {"a value added", [&] { SetRegistryValue(key, "AL", "0"); }, "AL", "0"},
        {"a value deleted", [&] { DeleteRegistryValue(key, "AH"); }, "AH", kNoKeyValue},
        {"the key deleted", [&] { DeleteRegistryKey("SOFTWARE\\Borvenn", "LogColumns"); }, "AL",
         kNoKeyValue},
        {"written by another thread", fromAnotherThread, "AH", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(kept.refresh());
        EXPECT_EQ(kept.values().value(c.name), c.expected);
        EXPECT_FALSE(kept.refresh());
    }

    // With root 0 the cache never reads, so refresh is false and every value is the marker.
    RegistryKeyCache noRoot(key, 0);
    EXPECT_FALSE(noRoot.refresh());
    EXPECT_EQ(noRoot.values().value("AH"), kNoKeyValue);
}

TEST(RegistryKeyCache, SeesEveryCommitOfAnotherWriterAtTheNextRefresh)
{
    const QString key = "SOFTWARE\\Test\\Shared";
    SetRegistryValue(key, "7", "5555");
    RegistryKeyCache kept(key);
    ASSERT_TRUE(kept.refresh());
    RawStore raw;
    // Each commit by another connection makes exactly one refresh read again.
    for (const char* port : {"6000", "6001", "6002"}) {
        raw.exec("UPDATE RegValues SET data = ? WHERE norm = '7' AND key ="
                 " (SELECT id FROM RegKeys WHERE path = 'software\\test\\shared')",
                 {QString(port)});
        EXPECT_TRUE(kept.refresh());
        EXPECT_EQ(kept.values().value("7"), port);
        EXPECT_FALSE(kept.refresh());
    }
}

TEST(RegistryKeyCache, FollowsTheStoreToAnotherFile)
{
    SetRegistryValue("SOFTWARE\\Borvenn", "WeatherLog", "/tmp/log");
    RegistryKeyCache kept("SOFTWARE\\Borvenn");
    ASSERT_TRUE(kept.refresh());
    {
        ScratchStore scratch;
        // Redirecting the config folder changes the store path, which counts as a change right
        // after a refresh; the new store has no value.
        EXPECT_TRUE(kept.refresh());
        EXPECT_EQ(kept.values().value("WeatherLog"), kNoKeyValue);
    }
    // Once the scratch folder is dropped, the old path and its value come back.
    EXPECT_TRUE(kept.refresh());
    EXPECT_EQ(kept.values().value("WeatherLog"), "/tmp/log");

    // Another program removes the store.
    const QString path = settingsStorePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + suffix);
    // A removed file counts as a change and reads as empty.
    EXPECT_TRUE(kept.refresh());
    EXPECT_EQ(kept.values().value("WeatherLog"), kNoKeyValue);
}

TEST(RegistryCheckOnce, OneCheckServesAScopeAndWritesOfThisProcessStillShowAtOnce)
{
    const QString key = "SOFTWARE\\Test\\Scope";
    SetRegistryValue(key, "a", "1");
    RegistryKeyCache first(key), second(key);
    RawStore raw;
    {
        // One look at the store serves every cache refreshed in this scope, but a write by this
        // process still makes the next refresh read again.
        const RegistryCheckOnce once;
        first.refresh();
        second.refresh();
        EXPECT_EQ(second.values().value("a"), "1");
        SetRegistryValue(key, "a", "2");
        EXPECT_TRUE(first.refresh());
        EXPECT_EQ(first.values().value("a"), "2");
        // Another program's write during the scope shows from the next scope on.
        raw.exec("UPDATE RegValues SET data = '3' WHERE norm = 'a'", {});
    }
    {
        const RegistryCheckOnce once;
        // A scope nested in another; the outer scope's new look shows the earlier outside write to
        // both caches.
        const RegistryCheckOnce nested;
        EXPECT_TRUE(first.refresh());
        EXPECT_EQ(first.values().value("a"), "3");
        EXPECT_TRUE(second.refresh());
        EXPECT_EQ(second.values().value("a"), "3");
    }
}

// A scope given an interval takes an earlier scope's look at the store while that is younger than
// the interval: another program's change shows once it is older, this process's writes and a
// store at another path at once.
TEST(RegistryCheckOnce, AnEarlierLookServesScopesForTheIntervalOnly)
{
    using namespace std::chrono_literals;
    const QString key = "SOFTWARE\\Test\\Interval";
    SetRegistryValue(key, "a", "1");
    RegistryKeyCache kept(key);
    RawStore raw;
    // Opens a scope with the given interval around a single refresh, so each call stands for a
    // separate scope.
    const auto scopedRefresh = [&](std::chrono::milliseconds reuseFor) {
        const RegistryCheckOnce once(reuseFor);
        return kept.refresh();
    };
    EXPECT_TRUE(scopedRefresh(1h));

    raw.exec("UPDATE RegValues SET data = '2' WHERE norm = 'a'", {});
    // The first scope's look is less than an hour old, so the other connection's update is not
    // seen.
    EXPECT_FALSE(scopedRefresh(1h)) << "within the interval";
    EXPECT_EQ(kept.values().value("a"), "1");
    SetRegistryValue(key, "b", "x");
    // This process's write makes the scope look again, which picks up the other connection's 2 as
    // well.
    EXPECT_TRUE(scopedRefresh(1h)) << "a write of this process";
    EXPECT_EQ(kept.values().value("a"), "2");

    raw.exec("UPDATE RegValues SET data = '3' WHERE norm = 'a'", {});
    // Sleeping 60 ms makes the last look older than the 50 ms interval.
    QThread::msleep(60);
    EXPECT_TRUE(scopedRefresh(50ms)) << "once the look is older than the interval";
    EXPECT_EQ(kept.values().value("a"), "3");
    raw.exec("UPDATE RegValues SET data = '4' WHERE norm = 'a'", {});
    EXPECT_TRUE(scopedRefresh(0ms)) << "a scope without an interval looks again";
    EXPECT_EQ(kept.values().value("a"), "4");

    {
        ScratchStore scratch;
        // A store at a new path is looked at at once despite the hour-long interval.
        EXPECT_TRUE(scopedRefresh(1h)) << "the store at another path";
        EXPECT_EQ(kept.values().value("a"), kNoKeyValue);
    }
    // Back at the first path the cache reads again and finds 4.
    EXPECT_TRUE(scopedRefresh(1h));
    EXPECT_EQ(kept.values().value("a"), "4");
}

// A store that turns unreadable under a scope of the interval is said once the interval is over.
TEST(RegistryCheckOnce, AStoreTurnedUnreadableIsToldAfterTheInterval)
{
    using namespace std::chrono_literals;
    ScratchStore scratch;
    QStringList told;
    setSettingsStoreNoticeListener([&told] { told << takeSettingsStoreNotice(); });
    const struct Unset {
        ~Unset() { setSettingsStoreNoticeListener(nullptr); }
    } unset;
    SetRegistryValue("SOFTWARE\\Borvenn\\LogColumns", "AH", "0");
    RegistryKeyCache kept("SOFTWARE\\Borvenn\\LogColumns");
    {
        // A first look under a 50 ms interval.
        const RegistryCheckOnce once(50ms);
        ASSERT_TRUE(kept.refresh());
    }
    // Replaces the store with garbage as in the earlier test, with no side files left beside it.
    for (const char* side : {"-wal", "-shm"})
        QFile::remove(settingsStorePath() + side);
    const QString garbage = settingsStorePath() + ".garbage";
    writeFile(garbage, QByteArray("not a settings store\n").repeated(64));
    ASSERT_TRUE(::rename(QFile::encodeName(garbage).constData(),
                         QFile::encodeName(settingsStorePath()).constData())
                == 0);
    // Waits past the interval so the next scope looks at the store again.
    QThread::msleep(60);
    {
        const RegistryCheckOnce once(50ms);
        // This refresh finds the garbage, puts it aside, tells the listener once and reads nothing
        // for the key.
        EXPECT_TRUE(kept.refresh());
    }
    EXPECT_EQ(kept.values().value("AH"), kNoKeyValue);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("could not be read")) << told[0].toStdString();
    EXPECT_EQ(scratch.asideFiles().size(), 1);
}
