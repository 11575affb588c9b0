#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "ascii_image.h"
#include "common/image.h"
#include "external/filesystem/path.h"

using ascii::channels;
using ascii::Channels;
using ascii::pixel;

namespace {

// Every file lives in a fresh temporary folder, removed after the test.
class ImageFile : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running with a folder that could not be made.
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  std::string file(const char* name) const {
    return m_dir.filePath(name).toStdString();
  }

  // An action that throws nothing yields a text that matches no expected message, so the
  // comparison fails. Exceptions other than std::runtime_error pass through and fail the test.
  static std::string messageOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no exception";
  }

  QTemporaryDir m_dir;
};

// Reads through pixelColor, so the result does not depend on the format Qt chose for the file.
Channels qtPixel(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {c.red(), c.green(), c.blue(), c.alpha()};
}

}  // namespace

TEST_F(ImageFile, SaveThenLoadReproducesThePixels) {
  Image small(2, 1);
  small.put(0, 0, {255, 0, 0, 255});
  // An alpha of 128 shows whether the colour of a half-transparent pixel survives the file.
  small.put(1, 0, {0, 0, 255, 128});
  small.save(file("small.png").c_str());
  const Image loaded = Image::load(file("small.png").c_str());
  EXPECT_TRUE(ascii::sameImage(loaded, small));
  EXPECT_EQ(channels(pixel(loaded, 0, 0)), (Channels{255, 0, 0, 255}));

  // Distinct values everywhere in an odd size expose swapped or flipped axes.
  Image odd(7, 5);
  // No channel wraps: the largest values are 180, 200, 34 and 255. Pixel (2, 3), for example, is
  // {60, 150, 23, 234}, and x + 7 * y alone already differs for every pixel.
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 7; ++x)
      odd.put(x, y,
              {std::uint8_t(30 * x), std::uint8_t(50 * y),
               std::uint8_t(x + 7 * y), std::uint8_t(255 - 9 * x - y)});
  odd.save(file("odd.png").c_str());
  EXPECT_TRUE(ascii::sameImage(Image::load(file("odd.png").c_str()), odd));
}

// Names are UTF-8 on every platform, whatever the locale.
TEST_F(ImageFile, NonAsciiNamesAreUtf8) {
  // The name holds a two-byte and a three-byte UTF-8 sequence. The check through std::filesystem
  // is needed because save and load could agree on a wrongly converted name.
  const std::string name = file("gr\xc3\xbcn-\xe7\xbb\xbf.png");
  Image image(1, 1);
  image.put(0, 0, {0, 200, 0, 255});
  image.save(name.c_str());
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::u8path(name)));
  EXPECT_TRUE(ascii::sameImage(Image::load(name.c_str()), image));
}

// Image row 0 is the file's top row and column 0 its left column.
TEST_F(ImageFile, RowZeroIsTheTopRowOfTheFile) {
  Image image(3, 2);
  image.put(0, 0, {10, 20, 30, 255});
  image.put(2, 1, {40, 50, 60, 255});
  image.save(file("rows.png").c_str());

  QImage qt;
  ASSERT_TRUE(qt.load(QString::fromStdString(file("rows.png"))));
  ASSERT_EQ(qt.size(), QSize(3, 2));
  EXPECT_EQ(qtPixel(qt, 0, 0), (Channels{10, 20, 30, 255}));
  EXPECT_EQ(qtPixel(qt, 2, 1), (Channels{40, 50, 60, 255}));
  // This pixel was never put, so it shows the opaque white a new Image starts with.
  EXPECT_EQ(qtPixel(qt, 2, 0), (Channels{255, 255, 255, 255}));
}

TEST_F(ImageFile, GreyAndIndexedFilesLoadAsOpaqueRgba) {
  QImage grey(3, 2, QImage::Format_Grayscale8);
  grey.fill(0);
  // scanLine gives raw grey bytes, so this sets column 1 of row 0.
  grey.scanLine(0)[1] = 100;
  grey.scanLine(1)[2] = 200;
  ASSERT_TRUE(grey.save(QString::fromStdString(file("grey.png")), "PNG"));

  QImage indexed(3, 2, QImage::Format_Indexed8);
  // Index 0 is red and index 1 is blue; fill(0) makes every pixel red before two are switched to
  // blue.
  indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 128, 255)});
  indexed.fill(0);
  indexed.setPixel(1, 0, 1);
  indexed.setPixel(2, 1, 1);
  ASSERT_TRUE(indexed.save(QString::fromStdString(file("indexed.png")), "PNG"));

  const Image g = Image::load(file("grey.png").c_str());
  ASSERT_EQ(g.width(), 3u);
  ASSERT_EQ(g.height(), 2u);
  EXPECT_EQ(channels(pixel(g, 0, 0)), (Channels{0, 0, 0, 255}));
  EXPECT_EQ(channels(pixel(g, 1, 0)), (Channels{100, 100, 100, 255}));
  EXPECT_EQ(channels(pixel(g, 2, 1)), (Channels{200, 200, 200, 255}));

  const Image i = Image::load(file("indexed.png").c_str());
  ASSERT_EQ(i.width(), 3u);
  ASSERT_EQ(i.height(), 2u);
  EXPECT_EQ(channels(pixel(i, 0, 0)), (Channels{255, 0, 0, 255}));
  EXPECT_EQ(channels(pixel(i, 1, 0)), (Channels{0, 128, 255, 255}));
  EXPECT_EQ(channels(pixel(i, 2, 1)), (Channels{0, 128, 255, 255}));
  EXPECT_EQ(channels(pixel(i, 0, 1)), (Channels{255, 0, 0, 255}));
}

TEST_F(ImageFile, LoadFailureNamesThePath) {
  const std::string text = file("text.png");
  {
    // The inner scope closes the file, so its text has reached the disk before load opens it.
    QFile f(QString::fromStdString(text));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image\n");
  }
  // A file that is absent and one that is no image must give the same message, with the path in
  // the native convention.
  for (const std::string& name : {file("missing.png"), text}) {
    const filesystem::path path(name.c_str());
    EXPECT_EQ(messageOf([&] { Image::load(path); }),
              "unable to load " + path.str(filesystem::native_path));
  }
}

// A failed write must not pass for a saved file.
TEST_F(ImageFile, SaveFailureNamesThePath) {
  const filesystem::path path(file("no/such/folder/x.png").c_str());
  EXPECT_EQ(messageOf([&] { Image(2, 2).save(path); }),
            "unable to save " + path.str(filesystem::native_path) +
                ": No such file or directory");
}
