#include "frmMain.h"

#include "Nubilo.h"
#include "RelayRecord.h"
#include "RelayServer.h"
#include "shared/TextRules.h"
#include "shared/WeatherFields.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace nubilo {

namespace {
constexpr int kLabelLeft[3] = {120, 3240, 6360};
constexpr int kFieldLeft[3] = {1560, 4680, 7800};
constexpr int kFieldTop[5] = {30, 750, 1470, 2190, 2910};

constexpr int kFieldWidth = 1575;
constexpr int kFieldHeight = 675;

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// Pixels a value field lacks for the widest value in its font; 0 when it is wide enough.
int missingFieldWidth(const QLineEdit& field)
{
    // The frame and the line edit's own margins on both sides.
    constexpr int kChrome = 2 * (2 + 2) + 2;
    const int needed =
        field.fontMetrics().horizontalAdvance(QLatin1String(kWidestValueText)) + kChrome;
    return std::max(0, needed - twipsToPixels(kFieldWidth));
}
} // namespace

frmMain::frmMain(RelayServer& server, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_server(server)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kServerCaption);

    // Tahoma is narrow; where it is missing, a narrow face keeps "TEMP:" and "0.4355" in their
    // boxes.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Liberation Sans Narrow"),
                                                          QStringLiteral("DejaVu Sans Condensed"),
                                                          QStringLiteral("Liberation Sans")});
    const QFont valueFont(QStringLiteral("Tahoma"), 24);
    // Every field is wide enough for the widest value, also where the face is wider than Tahoma;
    // the columns move over and the window grows by what the fields gained.
    QLineEdit probe;
    probe.setFont(valueFont);
    const int extra = missingFieldWidth(probe);
    setFixedSize(twipsToPixels(9456) + 3 * extra, twipsToPixels(5028));
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Five rows of three; the relay's order runs down the columns.
            const WeatherField& cell = *relayFields()[size_t(column) * 5 + size_t(row)];
            auto* label = new QLabel(QString::fromLatin1(cell.label), this);
            label->setObjectName(QStringLiteral("lbl") + QLatin1String(cell.name));
            label->setFont(valueFont);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setToolTip(QString::fromLatin1(cell.relayToolTip));
            label->setGeometry(twipsRect(kLabelLeft[column], kFieldTop[row] + 30, 1335, 615)
                                   .translated(column * extra, 0));

            auto* field = new QLineEdit(this);
            field->setObjectName(cell.boxName());
            field->setFont(valueFont);
            field->setAlignment(Qt::AlignCenter);
            field->setTextMargins(0, 0, 0, 0);
            field->setGeometry(
                twipsRect(kFieldLeft[column], kFieldTop[row], kFieldWidth, kFieldHeight)
                    .adjusted(column * extra, 0, (column + 1) * extra, 0));
        }
    }

    m_txtStatus = new QPlainTextEdit(this);
    m_txtStatus->setObjectName(QStringLiteral("txtStatus"));
    m_txtStatus->setReadOnly(true);
    // Lines come and go for as long as Nubilo runs: a history of them would grow without end.
    m_txtStatus->setUndoRedoEnabled(false);
    m_txtStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtStatus->setGeometry(twipsRect(60, 3660, 9375, 1272).adjusted(0, 0, 3 * extra, 0));

    connect(&m_server, &RelayServer::readingShown, this, &frmMain::showReading);
    connect(&m_server, &RelayServer::statusChanged, this, &frmMain::showStatus);
    showStatus();
    if (m_server.hasShownReading())
        showReading();
}

void frmMain::showAtStart()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    setWindowState(Qt::WindowMinimized);
    show();
}

QLineEdit* frmMain::valueField(const QString& name) const
{
    return findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
}

void frmMain::showReading()
{
    for (const RelayFieldText& field : relayFieldTexts(m_server.shownReading()))
        if (QLineEdit* edit = valueField(field.field)) {
            edit->setText(field.text);
            // A value shows from its start: never its tail, even if one were wider than the field.
            edit->setCursorPosition(0);
        }
}

void frmMain::showStatus()
{
    // Until the log is emptied it only grows at its front and loses lines at its end: only those
    // changes are made, so a busy log costs no more than its bound.
    const QString& status = m_server.statusText();
    const quint64 added = m_server.statusAdded() - m_shownStatusAdded;
    const bool onlyChanged =
        m_server.statusEmptied() == m_shownStatusEmptied && added <= quint64(status.size());
    if (!onlyChanged) {
        m_txtStatus->setPlainText(
            QString(status).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    } else if (added > 0) {
        QTextDocument* document = m_txtStatus->document();
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(
            status.left(qsizetype(added)).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        const QTextBlock firstGone =
            document->findBlockByNumber(int(status.count(QLatin1Char('\n'))));
        if (firstGone.isValid()) {
            cursor.setPosition(firstGone.position());
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    m_shownStatusAdded = m_server.statusAdded();
    m_shownStatusEmptied = m_server.statusEmptied();
    if (m_server.errorLook() && !m_errorLookShown) {
        m_errorLookShown = true;
        QFont bold = m_txtStatus->font();
        bold.setBold(true);
        m_txtStatus->setFont(bold);
        QPalette palette = m_txtStatus->palette();
        palette.setColor(QPalette::Base, QColor(255, 0, 0));
        m_txtStatus->setPalette(palette);
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    m_server.stopListening();
    QCoreApplication::processEvents();
    event->accept();
}

} // namespace nubilo
