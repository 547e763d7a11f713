#pragma once
// The side panel of a race log window: the log's settings, its notes and the prediction inputs
// on three pages. Its fields follow into the race log as they are typed, are checked when they
// are left, and show the race log's texts when the window asks.
#include <QSet>
#include <QTabWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RaceLogModel;
struct RaceLogList;

class LogPanel : public QTabWidget {
public:
    // window: the race log window the panel stands in; raceLogs: the open race logs, whose
    // pager boxes a checked one counts.
    LogPanel(RaceLogModel& log, const RaceLogList& raceLogs, QWidget* window);
    ~LogPanel() override;

    // The race log's texts into the fields, each only where it differs.
    void pushFields();
    // The window's load: the stored tracks listed, none chosen.
    void fillTracks();
    // The track and the reference run as the lists show them.
    QString raceTrack() const;
    QString refRunText() const;
    bool pagerPredictionsChecked() const;
    // The pages keep the usual colour, so that their labels read on any background; the panel
    // around them shows color.
    void setBackColor(const QColor& color);
    // The settings page's car number takes the focus.
    void focusCarNumber();

    // From the live feed: into the race log and the field. From the charts: into the field,
    // which follows into the race log as typed text does.
    void setTxtAA(const QString& text);
    void setTxtVP(const QString& text);
    void setTxtPF(const QString& text);
    void setTxtTSR(const QString& text);

    // What the panel asks of its window: an open cell editor written back, the prediction
    // renewed (Predict), everything shown anew (a reference run chosen), the caption renewed
    // (a field left).
    std::function<void()> commitEdit;
    std::function<void()> predict;
    std::function<void()> refresh;
    std::function<void()> showCaption;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectFields();
    void fieldLeft(QLineEdit* field, bool withinWindow);
    void pagerPredictionsClicked();

    RaceLogModel& m_log;
    const RaceLogList& m_raceLogs;
    QWidget* m_window;
    // Fields whose invalid value was said since their last edit: said once, focus back once.
    QSet<QLineEdit*> m_reported;

    QLineEdit* txtDate = nullptr;
    QToolButton* imgDate = nullptr;
    QComboBox* cboRaceTrack = nullptr;
    QLineEdit* txtPF = nullptr;
    QLineEdit* txtTSR = nullptr;
    QLineEdit* txtPageIdentifier = nullptr;
    QLineEdit* txtCarNumber = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QComboBox* cboRefRun = nullptr;
    QLineEdit* txtTargetET = nullptr;
    QLineEdit* txtAA = nullptr;
    QLineEdit* txtVP = nullptr;
    QCheckBox* chkPagerPredictions = nullptr;
    QPushButton* cmdPredict = nullptr;
};
