// Tests of the GIF writer: pictures written and decoded again, by giflib's
// own decoder, hold the same pixels.
#include "core/ui/gif_writer.h"

#include "core/ui/tests/gif_decode.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <fstream>

namespace {

// A decode that fails comes back as a null image of size 0 by 0, so the tests compare sizes first
// and stop there before they look at pixels.
QImage Decode(const std::string& path) { return DecodeGifFile(path); }

// A small chart-like picture: background, grid, a few coloured bars.
QImage Chart(int w, int h) {
    // At most four colours are used, few enough for a GIF palette to hold them exactly, which is
    // what lets the tests ask for equal pixels.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 240));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            if (x % 10 == 0 || y % 10 == 0) img.setPixel(x, y, qRgb(192, 192, 192));
            // Bars are drawn after the grid and cover it. At 37 by 23, x = 3 gives 39 % 23 = 16,
            // so a green bar fills rows 17 to 22; x = 10 is even and gives a red one from row 16.
            if (x % 7 == 3 && y > (x * 13) % h) img.setPixel(x, y, x % 2 ? qRgb(0, 128, 0) : qRgb(200, 0, 0));
        }
    return img;
}

class GifWriter : public ::testing::Test, protected TTestBase {
protected:
    std::string Path(const char* name) const { return (root_ / name).string(); }
};

TEST_F(GifWriter, APictureReadsBackPixelForPixel) {
    // The single pixel of the 1 by 1 picture falls on the grid, so that file has one colour only.
    const struct { int w, h; } sizes[] = {{1, 1}, {37, 23}, {200, 120}};
    for (const auto& s : sizes) {
        const QImage picture = Chart(s.w, s.h);
        ASSERT_TRUE(SaveBitmapAsGif(picture, Path("capture.gif"))) << s.w;
        const QImage back = Decode(Path("capture.gif"));
        ASSERT_EQ(back.size(), picture.size()) << s.w;
        EXPECT_EQ(back, picture) << s.w;
        // The library that shows pictures reads the same file alike.
        EXPECT_EQ(QImage(QString::fromStdString(Path("capture.gif"))).convertToFormat(QImage::Format_RGB32),
                  picture)
            << s.w;
    }
}

TEST_F(GifWriter, TheStreamHoldsTheSameBytesAsTheFile) {
    const QImage picture = Chart(40, 30);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(SaveBitmapAsGifStream(picture, buffer));
    ASSERT_TRUE(SaveBitmapAsGif(picture, Path("a.gif")));
    QFile file(QString::fromStdString(Path("a.gif")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(buffer.data(), file.readAll());
    // GIF87a and GIF89a both begin with these four bytes, so either version passes.
    EXPECT_TRUE(buffer.data().startsWith("GIF8"));
}

TEST_F(GifWriter, RicherPicturesAreReducedToAPalette) {
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));  // 4096 colours
    ASSERT_TRUE(SaveBitmapAsGif(picture, Path("rich.gif")));
    const QImage back = Decode(Path("rich.gif"));
    ASSERT_EQ(back.size(), picture.size());
    int worst = 0;
    double total = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb a = picture.pixel(x, y), b = back.pixel(x, y);
            // The error of a pixel is its worst channel: (100, 40, 70) read back as (96, 50, 70)
            // counts as 10.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            total += d;
        }
    // One pixel may be off by a quarter of the range, but the mean bound keeps such pixels rare.
    EXPECT_LE(worst, 64);
    EXPECT_LE(total / (64 * 64), 16.0);
}

TEST_F(GifWriter, FailuresAreFalseSayWhyAndLeaveTheOldFile) {
    { std::ofstream(Path("old.gif")) << "old"; }
    std::string why;
    // A null picture has to be refused before the target is opened for writing, or the old content
    // checked at the end would be lost.
    EXPECT_FALSE(SaveBitmapAsGif(QImage(), Path("old.gif"), &why));
    EXPECT_EQ(why, "there is no picture");
    EXPECT_FALSE(SaveBitmapAsGif(Chart(4, 4), Path("no_folder/x.gif"), &why));
    EXPECT_EQ(why, "No such file or directory");
    // The buffer is never opened, so it cannot take any bytes.
    QBuffer closed;
    EXPECT_FALSE(SaveBitmapAsGifStream(Chart(4, 4), closed));
    std::ifstream in(Path("old.gif"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
}

}  // namespace
