#pragma once
// Handing things to the desktop: opening a page in the user's browser and starting another
// program without waiting for it. Tests set a handler and see the request instead.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// True when the desktop took the request.
bool openInBrowser(const QUrl& url);
bool startDetachedProgram(const QString& program, const QStringList& arguments = {});

struct DesktopRequest {
    QString program; // empty for a page
    QStringList arguments;
    QUrl url; // empty for a program
};
// While a handler is set nothing is started: the handler sees each request and answers it.
using DesktopHandler = std::function<bool(const DesktopRequest&)>;
void setDesktopHandler(DesktopHandler handler);

// The first of the common desktop calculators that is installed; empty when none is.
QString findCalculator();
