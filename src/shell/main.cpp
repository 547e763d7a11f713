#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Cirrodyn");
    return Main(app, commandLineOf(QCoreApplication::arguments()));
}
