#pragma once
// The column chooser: the log-column switches of every optional race log column, which new
// race log grids and the status text follow.
#include <QDialog>

class QCheckBox;

class frmSelectLogColumns : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectLogColumns(QWidget* parent = nullptr);
    // Every check box of the window: its caption names its switch.
    QList<QCheckBox*> checkBoxes() const;
    void ok();
};
