/*
 * Shows Qt's own file dialog for open or save, or hands the request to a test handler when one is
 * set. The program's bar-separated filter text is turned into Qt's ";;" filter list first.
 */
#include "FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {
FileDialogHandler& handler()
{
    static FileDialogHandler h;
    return h;
}
} // namespace

void setFileDialogHandler(FileDialogHandler h)
{
    handler() = std::move(h);
}

QString qtFileFilter(const QString& filter)
{
    // Description and pattern alternate between the bars; the description already names it.
    const QStringList parts = filter.split(u'|');
    QStringList names;
    // "Text (*.txt) |*.txt|All Files (*.*) |*.*|" yields "Text (*.txt);;All Files (*.*)". The
    // empty piece after the last bar has no pattern after it and is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i].trimmed();
    return names.join(QStringLiteral(";;"));
}

QString chooseFile(QWidget* parent, const FileDialogRequest& request)
{
    if (handler())
        return handler()(request);
    QFileDialog dialog(parent, request.title, request.folder, qtFileFilter(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // With overwrite confirmation off, a save dialog returns an existing file's name at once;
    // callers decide what to do about it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Cancel, closing the dialog and an accept with nothing selected all give the empty text that
    // callers read as Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}
