#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow frmMain;
    frmMain.setWindowTitle("Borvenn Weather Server");
    frmMain.show();
    return app.exec();
}
