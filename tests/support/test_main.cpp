#include "TestEnv.h"

#ifdef TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
QTemporaryDir* g_root = nullptr;
QString g_current;
int g_tests = 0;

// Every test starts with its own empty settings store, data folder and runtime folder, so that
// nothing one test leaves behind (a stored value, a log file, a running program's lock) reaches
// the next, whatever the order.
void startFreshFolders()
{
    g_current = g_root->path() + "/test-" + QString::number(++g_tests);
    QDir().mkpath(g_current);
    // Tests may use the folder itself as a runtime folder, which only its owner may enter.
    QFile::setPermissions(g_current, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(testenv::configDir());
    QDir().mkpath(testenv::dataDir());
    const QString runtime = g_current + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", testenv::configDir().toUtf8());
    qputenv("XDG_DATA_HOME", testenv::dataDir().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
}

// Qt answers a pixel read outside its picture with a made-up value (and ignores such a write)
// and only warns: a check made so holds whatever is drawn. Every test program fails the test
// that makes one, however the pixel is reached.
QtMessageHandler g_qtMessages = nullptr;

void failPixelsOutsideThePicture(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message)
{
    static const QRegularExpression outside("^QImage::\\w+: coordinate .* out of range");
    if (type == QtWarningMsg && outside.match(message).hasMatch())
        ADD_FAILURE() << message.toStdString();
    if (g_qtMessages)
        g_qtMessages(type, context, message);
}

class FreshFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { startFreshFolders(); }
};
} // namespace

namespace testenv {
QString rootDir()
{
    return g_current;
}
QString configDir()
{
    return g_current + "/config";
}
QString dataDir()
{
    return g_current + "/data";
}
QString dataPath(const QString& name)
{
    return QString(TEST_DATA_DIR) + "/" + name;
}
QString buildPath(const QString& name)
{
    return QString(BUILD_DIR) + "/" + name;
}

bool dayLogWritten(const QString& dataFolder)
{
    static const QRegularExpression day("^\\d{4}-\\d{2}-\\d{2}\\.csv$");
    const QStringList files = QDir(dataFolder + "/Cirrodyn").entryList({"*.csv"}, QDir::Files);
    return std::any_of(files.begin(), files.end(),
                       [](const QString& name) { return day.match(name).hasMatch(); });
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
} // namespace testenv

int main(int argc, char** argv)
{
    // Before anything reads a standard path: point config, data and runtime folders here.
    static QTemporaryDir root;
    g_root = &root;
    startFreshFolders();
    g_qtMessages = qInstallMessageHandler(failPixelsOutsideThePicture);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders);
    return RUN_ALL_TESTS();
}
