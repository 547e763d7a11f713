#include "app/Startup.h"
#include "platform/MessageBoxWidgets.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Cirrodyn");
    installWidgetMessageBoxes();
    return Main(app, commandLineOf(QCoreApplication::arguments()));
}
