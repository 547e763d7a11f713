#include "app/MainWindowParts.h"

#include <QGlyphRun>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStatusBar>
#include <QTextLayout>
#include <QToolTip>

namespace {
// The weather line is longer than a narrow window's status bar: it ends in "…" where it is cut,
// and its tip then shows the whole line, instead of losing the last values unseen.
class StatusTextLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        prepare(area.width());
        // The line laid out once for the text, placed as drawText would place it.
        const QPointF at(area.left(), area.top() + (area.height() - m_lineHeight) / 2);
        if (!m_cut) {
            m_line.draw(&painter, at);
        } else if (m_cutAt >= 0) {
            // The glyphs before the cut, then "…" after them, as elidedText gives it.
            for (const QGlyphRun& run : m_line.lineAt(0).glyphRuns(0, m_cutAt))
                painter.drawGlyphRun(at, run);
            painter.drawText(at + QPointF(m_cutX, m_lineAscent), kEllipsis);
        } else {
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                             fontMetrics().elidedText(m_laidOut, Qt::ElideRight, area.width()));
        }
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            prepare(contentsRect().width());
            if (m_cut) {
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
                return true;
            }
        }
        return QLabel::event(e);
    }

private:
    static constexpr QChar kEllipsis{0x2026};
    // The text is laid out once for each text and font, and its cut found once for each width,
    // not on every paint: a reading's line is shaped once.
    void prepare(int width)
    {
        if (m_laidOut != text() || m_lineFont != font()) {
            m_laidOut = text();
            m_lineFont = font();
            m_line.setText(m_laidOut);
            m_line.setFont(m_lineFont);
            QTextOption option(Qt::AlignLeft);
            option.setWrapMode(QTextOption::NoWrap);
            m_line.setTextOption(option);
            m_line.setCacheEnabled(true);
            m_line.beginLayout();
            QTextLine line = m_line.createLine();
            m_line.endLayout();
            m_lineHeight = line.isValid() ? line.height() : 0;
            m_lineAscent = line.isValid() ? line.ascent() : 0;
            m_lineWidth = line.isValid() ? line.naturalTextWidth() : 0;
            m_shownWidth = -1;
        }
        if (m_shownWidth == width)
            return;
        m_shownWidth = width;
        m_cut = m_lineWidth > width;
        m_cutAt = -1;
        // A font without "…" is cut by elidedText, which puts "..." instead.
        if (!m_cut || !fontMetrics().inFont(kEllipsis))
            return;
        const QTextLine line = m_line.lineAt(0);
        const qreal room = width - fontMetrics().horizontalAdvance(kEllipsis);
        int n = int(m_laidOut.size());
        while (n > 0 && (!m_line.isValidCursorPosition(n) || line.cursorToX(n) > room))
            --n;
        m_cutAt = n;
        m_cutX = line.cursorToX(n);
    }
    QString m_laidOut;
    QFont m_lineFont;
    QTextLayout m_line;
    qreal m_lineHeight = 0, m_lineAscent = 0, m_lineWidth = 0, m_cutX = 0;
    int m_shownWidth = -1;
    int m_cutAt = -1;
    bool m_cut = false;
};

// Holds the status text at the size the bar gives it. The text's own size is never asked: a
// label of fixed size does not send its text changes up as layout requests, so that a reading
// repaints the text alone rather than laying out the main window again.
class StatusTextField : public QWidget {
public:
    StatusTextField(QLabel* text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        text->setParent(this);
        text->setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {0, lineHeight()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { m_text->setFixedSize(size()); }

private:
    // A label's height for one line of its font, whatever the line says.
    int lineHeight() const
    {
        const QMargins margins = m_text->contentsMargins();
        return m_text->fontMetrics().height() + margins.top() + margins.bottom()
               + 2 * m_text->margin();
    }
    QLabel* m_text;
};
} // namespace

QLabel* addStatusTextField(QStatusBar* bar, const QString& text)
{
    auto* label = new StatusTextLabel(text, bar);
    bar->addPermanentWidget(new StatusTextField(label, bar), 1);
    return label;
}

void tileSubWindows(QMdiArea* area, Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect room = area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        if (orientation == Qt::Vertical) { // one above the other
            const int top = room.height() * i / n, bottom = room.height() * (i + 1) / n;
            w->setGeometry(0, top, room.width(), bottom - top);
        } else { // side by side
            const int left = room.width() * i / n, right = room.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, room.height());
        }
    }
}
