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
    return Main(app, commandLineOf(QCoreApplication::arguments()));
}
