// A bare Qt main window, shown and ended: the floor the start benchmark measures against.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 720);
    window.show();
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return 0;
}
