// Draws the program's pictures into a folder as PNG files, at build time: the program then
// loads them instead of drawing them while it starts.
#include "app/Pictures.h"

#include <QDir>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    const bool written = drawSplashPicture().save(folder.filePath("splash.png"))
                         && drawLogoPicture(72).save(folder.filePath("logo.png"));
    return written ? 0 : 1;
}
