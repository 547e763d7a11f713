// cirrodyn-settings: reads and writes the settings store that Cirrodyn and Nubilo share.
// On Linux nothing else writes this store, so this is how a user points the slip import at the
// time-slip reader's log, and how tests set values from another process.
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

namespace {

const char* const kUsage =
    "usage: cirrodyn-settings get KEY NAME\n"
    "       cirrodyn-settings set KEY NAME VALUE\n"
    "       cirrodyn-settings delete KEY NAME\n"
    "       cirrodyn-settings keys KEY\n"
    "       cirrodyn-settings values KEY\n"
    "\n"
    "KEY is a path of names separated by backslashes, such as "
    "\"SOFTWARE\\Slipreader\\LogFile\\\";\n"
    "key and value names compare without regard to case. Values are written as text.\n"
    "get and delete print \"No Key Value\" and exit with status 1 when there is no such value;\n"
    "keys and values print one name per line and exit with status 1 when there is no such key.\n"
    "A write waits for a store that other programs keep busy, for CIRRODYN_SETTINGS_WAIT seconds\n"
    "(60 when not set), and then exits with status 1 saying the store was busy.\n";

void printLine(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

// How long a write waits for a store that other programs keep busy: CIRRODYN_SETTINGS_WAIT
// seconds, 60 when it is not set.
int writeWaitSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("CIRRODYN_SETTINGS_WAIT", &ok);
    return ok && seconds >= 0 ? seconds : 60;
}

int usage(FILE* to, int status)
{
    std::fputs(kUsage, to);
    return status;
}

bool keyExists(const QString& key)
{
    QStringList ignored;
    return GetRegistrySubKeys(key, ignored);
}

int run(const QStringList& args)
{
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help" || args[0] == "help"))
        return usage(stdout, 0);
    if (args.isEmpty())
        return usage(stderr, 2);
    const QString& command = args[0];
    const qsizetype operands = args.size() - 1;

    if (command == "get" && operands == 2) {
        const QString value = GetRegistryValue(args[1], args[2]);
        printLine(stdout, value);
        return value == kNoKeyValue ? 1 : 0;
    }
    if (command == "set" && operands == 3) {
        // Writers started together take turns: a write that found the store busy tries again
        // until the wait is used up.
        const int waitSeconds = writeWaitSeconds();
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            SetRegistryValue(args[1], args[2], args[3], REG_SZ);
            const bool busy = settingsStoreWasBusy();
            // The store reports no failure; read back so that the caller learns of a lost write.
            if (GetRegistryValue(args[1], args[2]) == args[3] || args[3].isEmpty())
                return 0;
            if (busy && waited.elapsed() < waitSeconds * 1000LL)
                continue;
            if (busy)
                printLine(stderr,
                          QStringLiteral(
                              "cirrodyn-settings: the settings store %1 was busy: another "
                              "program kept it locked for %2 seconds, so the value was not written")
                              .arg(settingsStorePath())
                              .arg(waitSeconds));
            else
                printLine(stderr,
                          QStringLiteral("cirrodyn-settings: the value could not be written to %1")
                              .arg(settingsStorePath()));
            return 1;
        }
    }
    if (command == "delete" && operands == 2) {
        if (DeleteRegistryValue(args[1], args[2]) == kNoKeyValue) {
            printLine(stdout, kNoKeyValue);
            return 1;
        }
        return 0;
    }
    if ((command == "keys" || command == "values") && operands == 1) {
        if (!keyExists(args[1])) {
            printLine(stderr, QStringLiteral("cirrodyn-settings: no such key: %1").arg(args[1]));
            return 1;
        }
        QStringList names;
        if (command == "keys") {
            GetRegistrySubKeys(args[1], names);
        } else {
            int valueType = REG_SZ;
            GetRegistryValueNames(args[1], names, valueType);
        }
        for (const QString& name : names)
            printLine(stdout, name);
        return 0;
    }
    return usage(stderr, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int status = run(app.arguments().mid(1));
    const QString notice = takeSettingsStoreNotice();
    if (!notice.isEmpty())
        printLine(stderr, notice);
    return status;
}
