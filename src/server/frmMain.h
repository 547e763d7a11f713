#pragma once
// Nubilo's one window: the fifteen values of the last record that parsed and the connection log.
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace nubilo {

class RelayServer;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(RelayServer& server, QWidget* parent = nullptr);

    // Shows the window minimised; restored, it stands centred on the screen.
    void showAtStart();

    QLineEdit* valueField(const QString& name) const; // "txtABP" ...
    QPlainTextEdit* txtStatus() const { return m_txtStatus; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showReading();
    void showStatus();

    RelayServer& m_server;
    QPlainTextEdit* m_txtStatus = nullptr;
    bool m_errorLookShown = false;
    quint64 m_shownStatusAdded = 0; // of the log as last shown
    quint64 m_shownStatusEmptied = 0;
};

} // namespace nubilo
