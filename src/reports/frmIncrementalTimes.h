#pragma once
// The selection dialog of the ranking report of time slips: category and session, two cars to
// tag and whether only those are listed. It loads the time-slip reader's log when it opens and
// empties the table again however it closes; OK draws the report into a new report viewer.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;

class frmIncrementalTimes : public QDialog {
    Q_OBJECT
public:
    // area: where the report viewer opens (the main window's child windows).
    frmIncrementalTimes(QMdiArea* area, QWidget* parent = nullptr);
    ~frmIncrementalTimes() override;

    QComboBox* cboCategorySession;
    QLineEdit* txtCar1;
    QLineEdit* txtCar2;
    QCheckBox* chkTaggedCars;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    // However the dialog closes (OK, Cancel, Esc, the close box), the table is emptied.
    void done(int result) override;

private:
    void FillCategorySessions(QComboBox* combo);
    static void AddComboItemOnce(QComboBox* combo, const QString& text);
    void unloadTable();

    QMdiArea* m_area;
    bool m_tableHeld = false;
};

// The main window's "Slipcard Incremental Times..." command: the dialog, modal over owner,
// released once it has closed.
void showRankingReportDialog(QWidget* owner, QMdiArea* area);
