/*
 * Builds the column chooser: one check box per entry of a fixed table, set from the log-column
 * switches in the registry and written back on OK. Each box's caption is also the name of the
 * switch it reads and writes, so a caption and its stored value name must stay identical. Cancel
 * closes the dialog without writing anything.
 */
#include "frmSelectLogColumns.h"

#include "RaceLogModel.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// One check box: its object name, its caption (which is also its switch name) and its tooltip,
// where an empty tip shows no tooltip.
struct Box {
    const char* name;
    const char* caption;
    const char* tip;
};

// In tab order.
const Box kBoxes[] = {
    {"chkLane", "Lane", ""},
    {"chkRT", "RT", ""},
    {"chkDialIn", "Dial-In", ""},
    {"chk60ft", "60 ft", ""},
    {"chk330ft", "330 ft", ""},
    {"chk660ft", "660 ft", ""},
    {"chk660mph", "660 MPH", ""},
    {"chk1000ft", "1000 ft", ""},
    {"chk1000mph", "1000 MPH", ""},
    {"chk1320ft", "1320 ft", ""},
    {"chk1320mph", "1320 MPH", ""},
    {"chkTimer1", "Timer 1", ""},
    {"chkTimer2", "Timer 2", ""},
    {"chkDelayBox", "Delay Box", ""},
    {"chkShiftTime", "Shift Time", ""},
    {"chkABP", "ABP", "Absolute Barometric Pressure"},
    {"chkTemp", "Temp", "Temperature in degrees F"},
    {"chkRH", "RH", "Relative Humidity"},
    {"chkAA", "AA", "Adjusted Altitude"},
    {"chkAH", "AH", "Absolute Humidity"},
    {"chkGR", "GR", "Grains per Lb"},
    {"chkVP", "VP", "Vapor Pressure"},
    {"chkDP", "DP", "Dew Point"},
    {"chkADR", "ADR", "Air Density Ratio"},
    {"chkDA", "DA", "Density Altitude"},
    {"chkPA", "PA", "Pressure Altitude"},
    {"chkWD", "WD", "Wind Direction"},
    {"chkWS", "WS", "Wind Speed"},
    {"chkWG", "WG", "Wind Gust"},
    {"chkAL", "AL", "Ambient Light"},
    {"chkTrackTemp", "Track Temp", "Track Temperature"},
};
} // namespace

frmSelectLogColumns::frmSelectLogColumns(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectLogColumns"));
    setWindowTitle(QStringLiteral("Select Columns"));
    auto* outer = new QVBoxLayout(this);
    auto* Frame1 = new QGroupBox(QStringLiteral("Race Log Columns"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    // Boxes fill the grid column by column, eleven to a column: index 11 ("Timer 1") starts column
    // 1 at row 0, and the last of the 31 boxes, index 30, lands at row 8 of column 2.
    constexpr int kRows = 11;
    int i = 0;
    for (const Box& box : kBoxes) {
        auto* check = new QCheckBox(QString::fromLatin1(box.caption), Frame1);
        check->setObjectName(QString::fromLatin1(box.name));
        check->setToolTip(QString::fromLatin1(box.tip));
        grid->addWidget(check, i % kRows, i / kRows);
        ++i;
    }
    outer->addWidget(Frame1);
    auto* buttons = new QHBoxLayout;
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectLogColumns::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The size is settled before centring, so that width() and height() are the laid-out size;
    // centring uses the screen's whole geometry, and with no screen the position is left to Qt.
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    // A switch counts as on unless its stored text is exactly "0", so a switch with no stored
    // value shows checked.
    const RegistryValues switches = GetRegistryValues(kLogColumnsKey);
    for (QCheckBox* check : checkBoxes())
        check->setChecked(switches.value(check->text()) != QLatin1String("0"));
}

// findChildren searches recursively, so this finds the boxes even though their parent is the group
// box rather than the dialog.
QList<QCheckBox*> frmSelectLogColumns::checkBoxes() const
{
    return findChildren<QCheckBox*>();
}

// Every box is stored as "1" or "0" under its caption before accept(), so the switches are already
// written when the dialog's exec returns.
void frmSelectLogColumns::ok()
{
    for (QCheckBox* check : checkBoxes())
        SetRegistryValue(kLogColumnsKey, check->text(),
                         check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}
