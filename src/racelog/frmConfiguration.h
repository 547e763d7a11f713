#pragma once
// The configuration dialog: the spreadsheet template, the race tracks, the named defaults of
// new race logs (race log types) and the pager interval.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmConfiguration : public QDialog {
    Q_OBJECT
public:
    // pager: the main window's pager, whose interval follows the list at once.
    // pagerFrequency is the pager's interval in ticks, set as the racer chooses it.
    explicit frmConfiguration(int& pagerFrequency, QWidget* parent = nullptr);

    // The default template: the program's folder and "Kestrowmotors.xls".
    static QString defaultTemplate();
    // A name that would address another key of the settings store, or none: the reason, said
    // to the user; empty when the name can be stored.
    static QString refusedName(const QString& name);

    QTabWidget* tabConfig;
    QRadioButton* optTemplateDefault;
    QRadioButton* optFolder;
    QLineEdit* txtTemplateFile;
    QPushButton* cmdFolder;
    QComboBox* cboRaceTrack;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QComboBox* cboPageIdentifier;
    QPushButton* cmdSaveSetting;
    QPushButton* cmdRemoveSetting;
    QLineEdit* txtCarNumber;
    QLineEdit* txtPF;
    QLineEdit* txtTSR;
    QComboBox* cboPagerFrequency;
    QLineEdit* txtTargetET;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void FillSettingNames();
    bool IsNewSettingName() const;
    void SaveConfiguration();
    void LoadSetting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void load();
    void saveSetting();
    void removeSetting();
    void addTrack();
    void removeTrack();
    void fillTracks();
    void browseTemplate();
    void pagerFrequencyChosen(int index);
    QString settingKey() const;

    int& m_pagerFrequency;
};
