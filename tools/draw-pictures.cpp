// Draws the program's pictures into a folder at build time: the program then shows them
// instead of drawing them while it starts.
#include "app/Pictures.h"
//   draw-pictures FOLDER                  the splash (its bare pixels) and the logo
//   draw-pictures --icons FOLDER SIZE...  the desktop icon, cirrodyn-SIZE.png for each size

#include <QDir>
#include <QFile>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && args[0] == "--icons") {
        const QDir folder(args[1]);
        QDir().mkpath(folder.path());
        for (const QString& size : args.mid(2)) {
            const int pixels = size.toInt();
            if (pixels < 16
                || !drawLogoPicture(pixels).save(folder.filePath("cirrodyn-" + size + ".png")))
                return 1;
        }
        return 0;
    }
    if (args.size() != 1)
        return 2;
    const QDir folder(args[0]);
    QDir().mkpath(folder.path());
    QFile splash(folder.filePath("splash.rgb32"));
    const QByteArray pixels = splashPixels(drawSplashPicture());
    const bool written = splash.open(QIODevice::WriteOnly) && splash.write(pixels) == pixels.size()
                         && splash.flush() && drawLogoPicture(72).save(folder.filePath("logo.png"));
    return written ? 0 : 1;
}
