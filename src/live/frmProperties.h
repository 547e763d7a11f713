#pragma once
// "Port Settings": the serial port and the relay server. It stores nothing itself; OK and Apply
// reconfigure the link at once, and the main window writes the settings when it closes.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class PluvexLink;

class frmProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmProperties(PluvexLink& link, QWidget* parent = nullptr);

    QComboBox* cboComPort;
    QComboBox* cboBitsPerSecond;
    QComboBox* cboDataBits;
    QComboBox* cboParity;
    QComboBox* cboStopBits;
    QComboBox* cboFlowControl;
    QComboBox* cboHost;
    QComboBox* cboPort;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdApply;
    QPushButton* cmdRestoreDefaults;

    // The user's choices, as a click in each list makes them.
    void chooseComPort(int index);
    void chooseSerialSetting();
    void chooseHostOrPort();
    void restoreDefaults();
    void apply();
    void ok();

private:
    void fill();

    PluvexLink& m_link;
    bool m_filling = false; // the lists are being set from the settings, not chosen
};
