// Cirrodyn's own start, ending as soon as the main window is shown: what the start benchmark
// times. The splash's least time comes as the first argument (1000 ms in the program).
#include "app/Startup.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Cirrodyn");
    StartOptions options;
    options.splashPauseMs = argc > 1 ? std::atoi(argv[1]) : 1000;
    options.shown = [] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
    };
    return Main(app, QString(), options);
}
