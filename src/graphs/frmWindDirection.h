#pragma once
// The wind direction dial: seventeen positions over one turn, "Head Wind" at the top and "Tail
// Wind" at the bottom, a pointer at the last reading's position and its direction in degrees as
// the dial's caption.
#include "graphs/WeatherWindows.h"
#include "shared/ChildWindow.h"

#include <QFont>
#include <QRectF>
#include <QWidget>
#include <vector>

class QMdiArea;

class WindDialWidget : public QWidget {
    Q_OBJECT
public:
    explicit WindDialWidget(QWidget* parent = nullptr);
    // Any whole position is taken; one outside 1..17 is shown as the nearest end of the scale.
    // Only what changes is painted again.
    void setValue(int value);
    int value() const { return m_value; }
    void setCaption(const QString& text);
    QString caption() const { return m_caption; }
    // Label of a position ("45", "Tail Wind", "Head Wind"; empty for the nine in between).
    static QString label(int position);
    // Where the pointer stands, in compass degrees clockwise from the top.
    static double pointerDegrees(int value);
    struct Label {
        QString text;
        QRectF box; // where its text is drawn
    };
    struct FaceText {
        std::vector<Label> labels; // the compass labels shown
        QRectF caption;            // where the caption goes; empty when it has no room
        QFont captionFont;         // and its font
    };
    // The texts the dial shows at this size.
    FaceText faceText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawFace(QPainter& p, const FaceText& text) const;
    QFont labelFont() const;
    // The caption's fonts, the first one preferred.
    std::vector<QFont> captionFonts() const;
    // The room a caption in that font takes inside the ticks; empty when it does not fit there.
    QRectF captionRoom(const QFont& font) const;
    // What the pointer at a position and the caption cover.
    QRect pointerArea(int value) const;
    QRect captionArea() const;
    int m_value = 1;
    QString m_caption = "0";
    QPixmap m_face;       // ring, ticks and labels: they change only with the size
    QRectF m_captionRoom; // where the caption goes at the face's size; empty: left out
    QFont m_captionFont;
};

class frmWindDirection : public QWidget, public WindDirectionView {
    Q_OBJECT
public:
    explicit frmWindDirection(WeatherViews& views, QWidget* parent = nullptr);
    ~frmWindDirection() override;

    static frmWindDirection* open(WeatherViews& views, QMdiArea* area);
    static frmWindDirection* instance();

    void setCaption(const QString& caption) override;
    void setDialCaption(const QString& text) override;
    void setDialValue(int value) override;

    void load();
    void unload();
    WindDialWidget* dial() const { return m_dial; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WeatherViews& m_views;
    WindDialWidget* m_dial;
    ChildWindowLoad m_load;
};
