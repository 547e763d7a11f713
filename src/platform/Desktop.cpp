/*
 * Sends browser and detached-program requests to a test handler when one is set, else to Qt's
 * desktop services and QProcess. It also finds an installed calculator.
 */
#include "Desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {
DesktopHandler g_handler;
}

bool openInBrowser(const QUrl& url)
{
    // A set handler stands in for the desktop; this request carries only the URL, with an empty
    // program.
    if (g_handler)
        return g_handler({QString(), {}, url});
    return QDesktopServices::openUrl(url);
}

bool startDetachedProgram(const QString& program, const QStringList& arguments)
{
    if (g_handler)
        return g_handler({program, arguments, QUrl()});
    return QProcess::startDetached(program, arguments);
}

void setDesktopHandler(DesktopHandler handler)
{
    g_handler = std::move(handler);
}

QString findCalculator()
{
    static const char* const kCalculators[] = {
        "gnome-calculator", "kcalc",         "mate-calc",
        "galculator",       "qalculate-gtk", "qalculate-qt",
        "xfce4-calculator", "speedcrunch",   "xcalc",
    };
    // The first name found on the executable search path, in list order, wins; an empty result
    // means none is installed.
    for (const char* name : kCalculators) {
        QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}
