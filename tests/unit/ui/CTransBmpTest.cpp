#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "image/CxImage.h"
#include "ui/CTransBmp.h"

namespace {

constexpr QRgb kTarget = 0xFF0000FFu;  // opaque blue underneath

QImage Target(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kTarget);
    return image;
}

TEST(CTransBmp, EmptyDrawsNothingAndHasNoSize) {
    ui::CTransBmp empty;
    EXPECT_EQ(empty.GetSize(), QSize(0, 0));
    QImage target = Target(4, 4);
    QPainter painter(&target);
    empty.Draw(painter, 0, 0);
    empty.StretchDraw(painter, 0, 0, 4, 4);
    painter.end();
    EXPECT_EQ(target, Target(4, 4));
}

TEST(CTransBmp, MaskMarksOnlyPureWhite) {
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    picture.setPixel(1, 0, qRgb(254, 255, 255));
    picture.setPixel(2, 0, qRgb(0, 0, 0));
    const QImage mask = ui::CTransBmp(picture).CreateMask();
    EXPECT_EQ(mask.pixelIndex(0, 0), 1);
    EXPECT_EQ(mask.pixelIndex(1, 0), 0);
    EXPECT_EQ(mask.pixelIndex(2, 0), 0);
}

TEST(CTransBmp, AllWhiteIsInvisibleAndNoWhiteIsOpaque) {
    QImage white(5, 5, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage red(5, 5, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    QImage target = Target(10, 10);
    QPainter painter(&target);
    ui::CTransBmp(white).Draw(painter, 0, 0);
    ui::CTransBmp(red).Draw(painter, 5, 5);
    painter.end();
    EXPECT_EQ(target.pixel(2, 2), kTarget);
    EXPECT_EQ(target.pixel(7, 7), qRgb(200, 0, 0));
    EXPECT_EQ(target.pixel(4, 6), kTarget);  // outside both pictures
}

// A stretched white pixel still shows the target; a near-white one, (254, 255, 255), covers
// it, at every pixel of its stretched block.
TEST(CTransBmp, StretchedWhiteShowsTargetAndNearWhiteDoesNot) {
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    picture.setPixel(1, 0, qRgb(254, 255, 255));
    QImage target = Target(8, 4);
    QPainter painter(&target);
    ui::CTransBmp(picture).StretchDraw(painter, 0, 0, 8, 4);
    painter.end();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(target.pixel(x, y), kTarget) << x << "," << y;
        }
        for (int x = 4; x < 8; ++x) {
            EXPECT_NE(target.pixel(x, y), kTarget) << x << "," << y;
            EXPECT_GE(qRed(target.pixel(x, y)), 250) << x << "," << y;
        }
    }
}

// The hint display draws the same picture on every blink, then a new capture replaces it:
// each draw, at its own size or stretched to another, shows the picture held at that moment.
TEST(CTransBmp, EveryDrawShowsThePictureHeldNow) {
    const auto solid = [](QRgb colour) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    const QRgb red = qRgb(200, 0, 0);
    const QRgb green = qRgb(0, 200, 0);
    ui::CTransBmp picture(solid(red));
    const ui::CTransBmp copyOfRed = picture;  // copies share the drawings made of a picture
    struct Step {
        QImage replacement;  // null: keep the picture
        int width;
        int height;
        QRgb expected;       // kTarget: nothing drawn
    };
    const Step steps[] = {
        {QImage(), 6, 6, red},
        {QImage(), 6, 6, red},
        {QImage(), 4, 4, red},
        {solid(green), 4, 4, green},
        {QImage(), 6, 6, green},
        {solid(qRgb(255, 255, 255)), 6, 6, kTarget},
    };
    for (const Step& step : steps) {
        if (!step.replacement.isNull()) {
            picture.Attach(step.replacement);
        }
        QImage stretched = Target(8, 8);
        QImage plain = Target(8, 8);
        QPainter stretchPainter(&stretched);
        picture.StretchDraw(stretchPainter, 1, 1, step.width, step.height);
        stretchPainter.end();
        QPainter plainPainter(&plain);
        picture.Draw(plainPainter, 1, 1);
        plainPainter.end();
        EXPECT_EQ(stretched.pixel(step.width, step.height), step.expected);
        EXPECT_EQ(stretched.pixel(step.width + 1, step.height + 1), kTarget);
        EXPECT_EQ(plain.pixel(2, 2), step.expected);
    }
    QImage fromCopy = Target(8, 8);
    QPainter copyPainter(&fromCopy);
    copyOfRed.StretchDraw(copyPainter, 0, 0, 6, 6);
    copyPainter.end();
    EXPECT_EQ(fromCopy.pixel(3, 3), red) << "a copy keeps the picture it was made from";

    picture.DeleteObject();
    QImage after = Target(8, 8);
    QPainter painter(&after);
    picture.Draw(painter, 0, 0);
    picture.StretchDraw(painter, 0, 0, 8, 8);
    painter.end();
    EXPECT_EQ(after, Target(8, 8));
}

TEST(CTransBmp, CapturedImageRowsAreTurnedTopDown) {
    screen::CxImage capture;
    ASSERT_NE(capture.Create(2, 2, 24, screen::kCxImageTypeBmp), nullptr);
    // Stored row 0 is the bottom row.
    capture.SetPixel(0, 0, 0x0000FF);  // red, bottom left
    capture.SetPixel(1, 1, 0xFF0000);  // blue, top right
    capture.SetPixel(1, 0, 0);
    capture.SetPixel(0, 1, 0);
    const QImage image = ui::ToQImage(capture);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(ui::ToQImage(screen::CxImage()).isNull());
}

}  // namespace
