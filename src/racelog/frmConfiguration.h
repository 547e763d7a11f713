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
    QTabWidget* tabConfig = nullptr;
    QRadioButton* optTemplateDefault = nullptr;
    QRadioButton* optFolder = nullptr;
    QLineEdit* txtTemplateFile = nullptr;
    QPushButton* cmdFolder = nullptr;
    QComboBox* cboRaceTrack = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QComboBox* cboPageIdentifier = nullptr;
    QPushButton* cmdSaveSetting = nullptr;
    QPushButton* cmdRemoveSetting = nullptr;
    QLineEdit* txtCarNumber = nullptr;
    QLineEdit* txtPF = nullptr;
    QLineEdit* txtTSR = nullptr;
    QComboBox* cboPagerFrequency = nullptr;
    QLineEdit* txtTargetET = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
