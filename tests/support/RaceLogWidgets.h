/*
 * Looks each widget up by type and object name once, when the holder is built, and keeps plain
 * pointers to it. A lookup that finds nothing leaves a null pointer and records a non-fatal test
 * failure, so the test goes on and fails where it first uses that widget. RaceLogUnderTest builds
 * a frmLog and looks up its widgets in one object; ConfigurationWidgets is given a dialog that
 * already exists.
 */
#pragma once
// The widgets of the race log window and of the configuration dialog, found by their object
// names as a script of the racer's clicks would find them: the windows keep their widgets to
// themselves.
#include "racelog/frmConfiguration.h"
#include "racelog/frmLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fixture {

// The child of window named name; a missing one fails the test that asked for it.
template <class T> T* named(const QWidget& window, const char* name)
{
    // findChild searches all descendants, not only direct children, and a widget with the right
    // name but another type counts as missing.
    T* child = window.findChild<T*>(QLatin1String(name));
    if (!child)
        ADD_FAILURE() << window.objectName().toStdString() << " has no " << name;
    return child;
}

struct RaceLogWidgets {
    // Members are initialized in declaration order, so gridLog must stay declared before
    // gridModel, which reads it. The braced list for ui must follow the order of that struct's
    // fields.
    explicit RaceLogWidgets(const QWidget& window)
        : gridLog(named<QTableView>(window, "gridLog")),
          gridModel(gridLog ? gridLog->model() : nullptr),
          tabLog(named<QTabWidget>(window, "tabLog")), miRow(named<QMenu>(window, "miRow")),
          miColumn(named<QMenu>(window, "miColumn")),
          miShowColumn(named<QMenu>(window, "miShowColumn")),
          ui{named<QLineEdit>(window, "txtDate"),
             named<QToolButton>(window, "imgDate"),
             named<QComboBox>(window, "cboRaceTrack"),
             named<QLineEdit>(window, "txtPF"),
             named<QLineEdit>(window, "txtTSR"),
             named<QLineEdit>(window, "txtPageIdentifier"),
             named<QLineEdit>(window, "txtCarNumber"),
             named<QLineEdit>(window, "txtFileName"),
             named<QPlainTextEdit>(window, "txtNotes"),
             named<QComboBox>(window, "cboRefRun"),
             named<QLineEdit>(window, "txtTargetET"),
             named<QLineEdit>(window, "txtAA"),
             named<QLineEdit>(window, "txtVP"),
             named<QCheckBox>(window, "chkPagerPredictions"),
             named<QPushButton>(window, "cmdPredict"),
             named<QLineEdit>(window, "txtTime"),
             named<QLineEdit>(window, "txtCtrlDate"),
             named<QLineEdit>(window, "txtEdit"),
             named<QComboBox>(window, "cboLane")}
    {
    }

    // Not owned here: the pointers stay valid only while the window lives, and each is null where
    // its lookup failed.
    QTableView* gridLog;
    // Read once at construction: null when gridLog was not found, and no longer current if the
    // view is given another model later.
    QAbstractItemModel* gridModel;
    QTabWidget* tabLog;
    QMenu* miRow;
    QMenu* miColumn;
    QMenu* miShowColumn;
    struct {
        QLineEdit* txtDate;
        QToolButton* imgDate;
        QComboBox* cboRaceTrack;
        QLineEdit* txtPF;
        QLineEdit* txtTSR;
        QLineEdit* txtPageIdentifier;
        QLineEdit* txtCarNumber;
        QLineEdit* txtFileName;
        QPlainTextEdit* txtNotes;
        QComboBox* cboRefRun;
        QLineEdit* txtTargetET;
        QLineEdit* txtAA;
        QLineEdit* txtVP;
        QCheckBox* chkPagerPredictions;
        QPushButton* cmdPredict;
        // The in-cell editors.
        QLineEdit* txtTime;
        QLineEdit* txtCtrlDate;
        QLineEdit* txtEdit;
        QComboBox* cboLane;
    } ui;
};

// A race log window with its widgets at hand: w->gridLog, w->ui.txtPF.
class RaceLogUnderTest : public frmLog, public RaceLogWidgets {
public:
    // frmLog is the first base, so the window and its children exist before RaceLogWidgets
    // searches them. The cast hands the lookup this object's QWidget side.
    RaceLogUnderTest(RaceLogList& raceLogs, const LiveReading& reading, Switches& switches)
        : frmLog(raceLogs, reading, switches), RaceLogWidgets(static_cast<QWidget&>(*this))
    {
    }
};

// Unlike the race log window, the dialog is not built here. These pointers stay valid only while
// that dialog lives.
struct ConfigurationWidgets {
    explicit ConfigurationWidgets(const QWidget& dialog)
        : tabConfig(named<QTabWidget>(dialog, "tabConfig")),
          optTemplateDefault(named<QRadioButton>(dialog, "optTemplateDefault")),
          optFolder(named<QRadioButton>(dialog, "optFolder")),
          txtTemplateFile(named<QLineEdit>(dialog, "txtTemplateFile")),
          cmdFolder(named<QPushButton>(dialog, "cmdFolder")),
          cboRaceTrack(named<QComboBox>(dialog, "cboRaceTrack")),
          cmdAdd(named<QPushButton>(dialog, "cmdAdd")),
          cmdRemove(named<QPushButton>(dialog, "cmdRemove")),
          cboPageIdentifier(named<QComboBox>(dialog, "cboPageIdentifier")),
          cmdSaveSetting(named<QPushButton>(dialog, "cmdSaveSetting")),
          cmdRemoveSetting(named<QPushButton>(dialog, "cmdRemoveSetting")),
          txtCarNumber(named<QLineEdit>(dialog, "txtCarNumber")),
          txtPF(named<QLineEdit>(dialog, "txtPF")), txtTSR(named<QLineEdit>(dialog, "txtTSR")),
          cboPagerFrequency(named<QComboBox>(dialog, "cboPagerFrequency")),
          txtTargetET(named<QLineEdit>(dialog, "txtTargetET")),
          cmdOK(named<QPushButton>(dialog, "cmdOK")),
          cmdCancel(named<QPushButton>(dialog, "cmdCancel"))
    {
    }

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
};

} // namespace fixture
