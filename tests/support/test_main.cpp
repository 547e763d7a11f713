#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QTemporaryDir* g_root = nullptr;
}

namespace testenv {
QString rootDir() { return g_root->path(); }
QString configDir() { return g_root->path() + "/config"; }
QString dataDir() { return g_root->path() + "/data"; }
QString dataPath(const QString& name) { return QString(TEST_DATA_DIR) + "/" + name; }
QString buildPath(const QString& name) { return QString(BUILD_DIR) + "/" + name; }
}

int main(int argc, char** argv)
{
    // Before anything reads a standard path: point config, data and runtime folders here.
    static QTemporaryDir root;
    g_root = &root;
    QDir().mkpath(testenv::configDir());
    QDir().mkpath(testenv::dataDir());
    qputenv("XDG_CONFIG_HOME", testenv::configDir().toUtf8());
    qputenv("XDG_DATA_HOME", testenv::dataDir().toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
