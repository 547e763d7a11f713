#include "LeftSaves.h"

#include "platform/FileReplace.h"
#include "platform/Registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>

#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {
// The noted folders, the latest first, as one value: a save reads and writes no more than that.
const QString kRaceLogKey = QStringLiteral("SOFTWARE\\Borvenn\\RaceLog");
const QString kSaveFoldersValue = QStringLiteral("RecentSaveFolders");
// Where earlier builds noted every folder a save ever built in, one value each.
const QString kEarlierSaveFoldersKey = QStringLiteral("SaveFolders");

std::function<void(const std::string&)> g_sweepHook;

// The folder this process noted last, so that saves in one folder read nothing.
std::mutex g_notedMutex;
QString g_notedLast;

void writeSaveFolders(const QStringList& folders)
{
    SetRegistryValue(
        kRaceLogKey, kSaveFoldersValue,
        QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(folders)).toJson(QJsonDocument::Compact)));
}

// Takes the list of an earlier build once: the folders it noted, the latest first. The key goes,
// so that no later start reads it again.
QStringList takeEarlierSaveFolders()
{
    QStringList keys;
    if (!GetRegistrySubKeys(kRaceLogKey, keys)
        || !keys.contains(kEarlierSaveFoldersKey, Qt::CaseInsensitive))
        return {};
    const QString key = kRaceLogKey + QLatin1Char('\\') + kEarlierSaveFoldersKey;
    QStringList names;
    int type = 0;
    GetRegistryValueNames(key, names, type);
    const RegistryValues values = GetRegistryValues(key);
    // Each was noted under a number above those before it.
    std::map<int, QString, std::greater<>> byAge;
    for (const QString& name : names)
        byAge.emplace(name.toInt(), values.value(name));
    DeleteRegistryKey(kRaceLogKey, kEarlierSaveFoldersKey);
    QStringList folders;
    for (const auto& [number, folder] : byAge)
        if (folder != kNoKeyValue && !folders.contains(folder))
            folders << folder;
    return folders;
}
} // namespace

QStringList notedSaveFolders()
{
    const QString text = GetRegistryValue(kRaceLogKey, kSaveFoldersValue);
    const QJsonArray list = QJsonDocument::fromJson(text.toUtf8()).array();
    QStringList folders;
    for (const auto& folder : list)
        if (folder.isString() && !folder.toString().isEmpty())
            folders << folder.toString();
    return folders;
}

void noteSaveFolder(const QString& folder)
{
    const std::lock_guard lock(g_notedMutex);
    if (folder.isEmpty() || folder == g_notedLast)
        return;
    QStringList folders = notedSaveFolders();
    if (folders.value(0) != folder) {
        folders.removeAll(folder);
        folders.prepend(folder);
        writeSaveFolders(folders.mid(0, kNotedSaveFolders));
    }
    g_notedLast = folder;
}

void removeLeftSaves(const QString& folder)
{
    if (!folder.isEmpty())
        sweepBuiltFiles(QFile::encodeName(folder).toStdString(), kBuildPrefix.toStdString(),
                        kBuildSuffix.toStdString());
}

// What the sweep's thread and the window thread share. The thread touches nothing else of the
// program: it may still wait on a folder while the program ends.
struct LeftSavesSweep::Shared {
    std::mutex mutex;
    // Where reports go; cleared, under the mutex, when the sweep is dropped.
    QObject* receiver = nullptr;
    LeftSavesSweep* sweep = nullptr;
    std::function<void(const std::string&)> hook;

    // Runs said on the window thread, while the sweep lives.
    void report(std::function<void(LeftSavesSweep&)> said)
    {
        const std::lock_guard lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [sweep = sweep, said = std::move(said)] { said(*sweep); },
                Qt::QueuedConnection);
    }
};

LeftSavesSweep::LeftSavesSweep()
    : m_shared(std::make_shared<Shared>()), m_receiver(std::make_unique<QObject>())
{
    m_shared->receiver = m_receiver.get();
    m_shared->sweep = this;
    m_shared->hook = g_sweepHook;
    QStringList folders = notedSaveFolders();
    const QStringList earlier = takeEarlierSaveFolders();
    if (!earlier.isEmpty()) {
        QStringList kept = folders;
        for (const QString& folder : earlier)
            if (!kept.contains(folder))
                kept << folder;
        writeSaveFolders(kept.mid(0, kNotedSaveFolders));
        folders = kept;
    }
    std::vector<std::string> encoded;
    encoded.reserve(size_t(folders.size()));
    for (const QString& folder : folders)
        encoded.push_back(QFile::encodeName(folder).toStdString());
    auto work = [shared = m_shared, folders = std::move(encoded),
                 prefix = kBuildPrefix.toStdString(), suffix = kBuildSuffix.toStdString()] {
        for (const std::string& folder : folders) {
            if (shared->hook)
                shared->hook(folder);
            const int error = sweepBuiltFiles(folder, prefix, suffix);
            if (error == ENOENT || error == ENOTDIR)
                shared->report([folder](LeftSavesSweep&) {
                    const QString gone = QFile::decodeName(folder.c_str());
                    const std::lock_guard lock(g_notedMutex);
                    QStringList noted = notedSaveFolders();
                    if (noted.removeAll(gone) > 0)
                        writeSaveFolders(noted);
                    if (g_notedLast == gone)
                        g_notedLast.clear();
                });
        }
        shared->report([](LeftSavesSweep& sweep) { sweep.m_done = true; });
    };
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        // No thread to be had: this start leaves the folders to the next.
    }
}

LeftSavesSweep::~LeftSavesSweep()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
    // Reports already on their way go with their receiver.
    m_receiver.reset();
}

void setLeftSavesSweepHook(std::function<void(const std::string& folder)> hook)
{
    g_sweepHook = std::move(hook);
}
