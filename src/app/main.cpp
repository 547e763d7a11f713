#include "app/Startup.h"
#include "platform/MessageBoxWidgets.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Cirrodyn");
    // Every window, the child windows too, shows the program's own picture; read when first shown.
    app.setWindowIcon(QIcon(QStringLiteral(":/pictures/logo.png")));
    installWidgetMessageBoxes();
    StartOptions options;
    // How long a start with a path waits for the normal instance; shortened by tests.
    bool set = false;
    const int waitMs = qEnvironmentVariableIntValue("CIRRODYN_HANDOFF_WAIT_MS", &set);
    if (set && waitMs >= 0)
        options.handoffWaitMs = waitMs;
    options.stopWhenReady = qEnvironmentVariableIsSet("CIRRODYN_TEST_STOP_WHEN_READY");
    return Main(app, commandLineOf(QCoreApplication::arguments()), options);
}
