#pragma once
// File dialogs go through here so that a test can choose a file without a person.
#include <QString>
#include <functional>

class QWidget;

struct FileDialogRequest {
    bool save = false; // a save dialog: a new name in an existing folder is accepted
    QString title;
    QString folder;   // initial folder
    QString fileName; // offered file name
    QString filter;   // "Name (*.ext) |*.ext|" pairs, as the program's texts give them
};

// The chosen full path, or an empty text on Cancel. An open dialog accepts only an existing
// file; a save dialog asks nothing before overwriting and adds no extension.
QString chooseFile(QWidget* parent, const FileDialogRequest& request);

// While a handler is set no dialog appears: the handler answers (an empty text is Cancel).
using FileDialogHandler = std::function<QString(const FileDialogRequest&)>;
void setFileDialogHandler(FileDialogHandler handler);

// "Name (*.ext) |*.ext|All Files (*.*) |*.*|" as a Qt filter list.
QString qtFileFilter(const QString& filter);
