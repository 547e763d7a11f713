#pragma once
// The window shown while Cirrodyn starts: the splash picture alone, cut to its outline.
#include <QImage>
#include <QRegion>
#include <QWidget>

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // The pixels of picSource whose colour differs from lBackColor (0x00BBGGRR), one rectangle
    // per run of such pixels in a row. A colour below 1 is replaced, also in the caller's
    // variable, by the colour of the top-left pixel.
    static QRegion fRegionFromBitmap(const QImage& picSource, qint32& lBackColor);

    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
