// The splash window cut to its picture, and the about box.
#include "app/Pictures.h"
#include "app/frmAbout.h"
#include "app/frmSplash.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResource>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A picture from rows of characters: '.' the background, anything else another colour.
QImage pictureOf(const QStringList& rows, QColor background = Qt::magenta)
{
    // The width comes from the first row and the height from the number of rows, so every row
    // should be as long as the first. Each character picks one pixel: '.' gives the background,
    // 'b' gives blue and any other character gives white, so a case can set two colours that are
    // not the background side by side.
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y,
                                rows[y][x] == '.'   ? background
                                : rows[y][x] == 'b' ? QColor(Qt::blue)
                                                    : QColor(Qt::white));
    return image;
}

// The region as rows of characters: '#' inside, '.' outside.
QStringList rowsOf(const QRegion& region, QSize size)
{
    // Each pixel of size is tested on its own with QRegion::contains. For example, the rectangle
    // from (1,0) two pixels wide, in a size of 4 by 1, reads back as ".##.".
    QStringList rows;
    for (int y = 0; y < size.height(); ++y) {
        QString row;
        for (int x = 0; x < size.width(); ++x)
            row += region.contains(QPoint(x, y)) ? '#' : '.';
        rows << row;
    }
    return rows;
}
} // namespace

// A zero back asks the call to find the background itself, and every case expects it to come back
// as magenta. The expected region is written as rows, in the same layout as the picture.
TEST(Splash, TheRegionHoldsEveryPixelThatIsNotTheBackground)
{
    const struct {
        const char* name;
        QStringList picture;
        QStringList region;
    } cases[] = {
        {"a row of background adds nothing, a full row one rectangle",
         {"....", "wwww", "...."},
         {"....", "####", "...."}},
        {"runs in a row", {".w.ww.", "w.w..w"}, {".#.##.", "#.#..#"}},
        {"the border colour recurring inside is cut out too",
         {"......", ".wb.w.", "......"},
         {"......", ".##.#.", "......"}},
        {"nothing but background", {"...", "..."}, {"...", "..."}},
    };
    // The picture is rebuilt for each case, and the name of a failing case goes into its message.
    for (const auto& c : cases) {
        const QImage picture = pictureOf(c.picture);
        qint32 back = 0;
        const QRegion region = frmSplash::fRegionFromBitmap(picture, back);
        EXPECT_EQ(rowsOf(region, picture.size()), c.region) << c.name;
        EXPECT_EQ(back, 0xFF00FF) << c.name; // magenta as red in the low byte
    }
    // A colour given by the caller is used as given and left as it was.
    qint32 white = 0xFFFFFF;
    // White is given as the background here, so the two white ends fall outside and the magenta
    // middle counts as picture: "w..w" gives ".##.".
    const QRegion notWhite = frmSplash::fRegionFromBitmap(pictureOf({"w..w"}), white);
    EXPECT_EQ(rowsOf(notWhite, QSize(4, 1)), QStringList{".##."});
    EXPECT_EQ(white, 0xFFFFFF);
    qint32 any = 0;
    // A null image has no pixels, so nothing is inside its region.
    EXPECT_TRUE(frmSplash::fRegionFromBitmap(QImage(), any).isEmpty());
}

// The window takes its size and shape from the splash picture: it has no frame, and its mask
// leaves out the background around the drawing.
TEST(Splash, TheWindowIsItsPictureCutToItsOutline)
{
    frmSplash splash;
    EXPECT_EQ(splash.size(), QSize(537, 101));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    const QImage& picture = splash.picture();
    // The top-left pixel is the background colour, so the corners fall outside the mask.
    EXPECT_EQ(picture.pixelColor(0, 0), kSplashBackColor);
    const QRegion mask = splash.mask();
    ASSERT_FALSE(mask.isEmpty());
    // The corners are see-through, the middle of the band is not.
    for (QPoint corner : {QPoint(0, 0), QPoint(536, 0), QPoint(0, 100), QPoint(536, 100)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(mask.contains(QPoint(300, 50)));
    // The wait cursor shows over the splash while the program starts.
    EXPECT_EQ(splash.cursor().shape(), Qt::WaitCursor);
}

TEST(Splash, TheCarriedPictureIsTheDrawnOne)
{
    // The program carries the picture as bare pixels; read back, they are the picture drawn.
    ASSERT_TRUE(QResource(QStringLiteral(":/pictures/splash.rgb32")).isValid());
    // One image is read from the carried bare pixels and the other is drawn by code. Comparing
    // them shows whether the carried resource matches the current drawing.
    const QImage carried = splashPicture();
    const QImage drawn = drawSplashPicture();
    EXPECT_EQ(carried.size(), kSplashSize);
    EXPECT_EQ(carried.format(), QImage::Format_RGB32);
    EXPECT_TRUE(carried == drawn);
    EXPECT_EQ(carried.pixelColor(0, 0), kSplashBackColor);
    // A picture round-trips through its bare pixels, whatever format it was drawn in.
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(QColor(10, 20, 30));
    argb.setPixelColor(2, 1, Qt::white);
    const QByteArray bytes = splashPixels(argb);
    // At 4 bytes a pixel, a 3 by 2 picture takes 24 bytes, with no padding: a line of 3 pixels is
    // 12 bytes, already a multiple of 4.
    ASSERT_EQ(bytes.size(), 3 * 2 * 4);
    // This QImage constructor uses the byte buffer in place, so bytes must stay alive while back
    // is in use.
    const QImage back(reinterpret_cast<const uchar*>(bytes.constData()), 3, 2,
                      QImage::Format_RGB32);
    EXPECT_TRUE(back == argb.convertToFormat(QImage::Format_RGB32));
}

// The desktop handler records every URL the box asks to open instead of opening it, so each click
// can be checked.
TEST(About, ItShowsTheVersionAndOpensTheLicenceHelpAndWebSite)
{
    std::vector<QUrl> opened;
    setDesktopHandler([&](const DesktopRequest& r) {
        opened.push_back(r.url);
        return true;
    });
    // The help index passed in also sets where the licence page is looked for: license.html in the
    // same folder.
    frmAbout about("/opt/cirrodyn/help/index.html");
    EXPECT_EQ(about.windowTitle(), "About Cirrodyn");
    EXPECT_EQ(about.lblVersion->text(), "Cirrodyn  v2.9.2");
    EXPECT_TRUE(about.lblLicense->text().startsWith("GPL-3.0-or-later"));
    EXPECT_EQ(about.cmdEula->text(), "EULA...");
    EXPECT_EQ(about.cmdEula->toolTip(), "End User License Agreement");
    EXPECT_EQ(about.cmdHep->toolTip(), "Integrated Help System");
    EXPECT_TRUE(about.cmdOK->isDefault());
    about.cmdEula->click();
    about.cmdHep->click();
    // A left click on the label opens the maker's web address, like a link.
    QTest::mouseClick(about.lblBorvennInstrument, Qt::LeftButton);
    // The handler holds opened by reference, so it is cleared before any ASSERT can leave the test
    // early and leave later code calling into a dead local.
    setDesktopHandler(nullptr);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/opt/cirrodyn/help/license.html"));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile("/opt/cirrodyn/help/index.html"));
    EXPECT_EQ(opened[2], QUrl(kMakerWebAddress));
}

TEST(About, TheCreditsPassTheFocusOnAndEscapeOrEnterClose)
{
    // A fresh box for each key, since the first key closes its box.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        frmAbout about("/opt/cirrodyn/help/index.html");
        about.show();
        // The box is made the active window so that focus and the key click below reach it.
        QApplication::setActiveWindow(&about);
        // When Tab brings focus to the credits text, the text hands it on to the Cancel button.
        about.txtSpecialThanks->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(about.cmdCancel->hasFocus());
        about.cmdCancel->clearFocus();
        // Focus goes to OK, the default button, so Return presses it and Escape rejects the box;
        // either way the box must be hidden.
        about.cmdOK->setFocus();
        QTest::keyClick(&about, Qt::Key(key));
        EXPECT_FALSE(about.isVisible()) << key;
    }
}
