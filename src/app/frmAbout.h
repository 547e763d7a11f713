#pragma once
// The about box: name and version, maker, credits, the licence and the help pages.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // helpFile: the help contents page the main window set when it became active.
    explicit frmAbout(const QString& helpFile, QWidget* parent = nullptr);

    QLabel* lblVersion;
    QLabel* lblSoftwareType;
    QLabel* lblBorvennInstrument;
    QLabel* lblLicense;
    QPlainTextEdit* txtSpecialThanks;
    QPushButton* cmdEula;
    QPushButton* cmdHep;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdEulaClick();
    void cmdHepClick();
    void lblBorvennInstrumentClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_helpFile;
};

// The maker's web address behind the about box's link.
inline constexpr const char* kMakerWebAddress = "https://www.borvenn.example/";
// The licence page beside the help contents page.
QString licensePageOf(const QString& helpFile);
// Opens a help page in the user's browser; with no browser to take it, a box names the page's
// path, so that the racer can open it by hand.
void openHelpPage(const QString& page);
