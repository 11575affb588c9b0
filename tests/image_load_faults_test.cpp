// Files a user can hand to Image::load and Image::save that are not what
// they seem: every one must end in the documented error, never in a crash,
// a hang, a huge allocation or a file written under another name.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/image.h"
#include "external/filesystem/path.h"
#include "tests/png_files.h"

namespace {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dotloom-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string file = m_dir / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  // Every entry of the folder, by its name's exact bytes.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir))
      names.push_back(entry.path().filename().native());
    return names;
  }

  fs::path m_dir;
};

filesystem::path posix(const std::string& text) {
  filesystem::path path("");
  path.set(text, filesystem::posix_path);
  return path;
}

template <class Action>
std::string errorOf(Action action) {
  try {
    action();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

std::string loadError(const std::string& file) {
  return errorOf([&] { Image::load(posix(file)); });
}

std::string pixelsOf(const Image& image) {
  std::string out;
  for (unsigned y = 0; y < image.height(); ++y) {
    for (unsigned x = 0; x < image.width(); ++x) {
      const rgba8& p = image.data()[x + y * image.width()];
      out += std::to_string(p.r) + "," + std::to_string(p.g) + "," +
             std::to_string(p.b) + "," + std::to_string(p.a) + " ";
    }
    out += "\n";
  }
  return out;
}

using ImageFiles = TempDir;

TEST_F(ImageFiles, EveryColourTypeAndDepthLoadsAsRgba) {
  for (const png::Sample& sample : png::samples()) {
    SCOPED_TRACE(sample.name);
    const Image loaded = Image::load(posix(write("in.png", sample.bytes)));
    ASSERT_EQ(loaded.width(), sample.expected.width());
    ASSERT_EQ(loaded.height(), sample.expected.height());
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(sample.expected));
  }
}

TEST_F(ImageFiles, BrokenOrOversizedFilesAreRefused) {
  const std::string good = png::samples().front().bytes;
  const std::string tinyData = png::chunk("IDAT", std::string(8, '\0'));
  std::string badCrc = good;
  badCrc[good.size() - 20] ^= 0x55;  // inside the IDAT data

  // Decodable in full, one row more than the limit allows: only the size
  // check stands between this 8 KiB file and half a GiB of buffers.
  const unsigned wide = 8192, high = 8193;
  const std::string overLimit =
      png::file(png::header(wide, high, 1, 0),
                std::string(std::size_t(high) * (1 + wide / 8), '\0'));
  ASSERT_GT(std::uint64_t(wide) * high, Image::LOAD_PIXEL_LIMIT);

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"text", "this is not an image\n"},
      {"cut inside the signature", good.substr(0, 5)},
      {"cut after the header", good.substr(0, 33)},
      {"cut inside the pixel data", good.substr(0, good.size() / 2)},
      {"damaged pixel data", badCrc},
      {"zero width", png::file(png::header(0, 5, 8, 2), "")},
      {"header claims 100000 x 100000", "\x89PNG\r\n\x1a\n" +
                                            png::header(100000, 100000, 8, 6) +
                                            tinyData + png::chunk("IEND", "")},
      {"header claims more than the limit in one row",
       "\x89PNG\r\n\x1a\n" + png::header(1u << 29, 1, 8, 6) + tinyData +
           png::chunk("IEND", "")},
      {"fully decodable, over the limit", overLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write("bad.png", c.bytes);
    EXPECT_EQ(loadError(file), "unable to load " + file);
  }
}

TEST_F(ImageFiles, OnlyRegularFilesAreRead) {
  const std::string fifo = m_dir / "fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO without a writer would block a plain open forever.
  EXPECT_EQ(loadError(fifo), "unable to load " + fifo);
  EXPECT_EQ(loadError(m_dir), "unable to load " + m_dir.native());
  EXPECT_EQ(loadError(m_dir / "missing.png"),
            "unable to load " + (m_dir / "missing.png").native());
}

TEST_F(ImageFiles, NamesThatAreNotUtf8ReachTheFileSystemUnchanged) {
  const std::string name = "caf\xe9-\xff\xfe.png";
  Image image(2, 1);
  image.put(0, 0, {255, 0, 0, 255});
  image.put(1, 0, {0, 0, 255, 128});

  image.save(posix(m_dir / name));
  EXPECT_EQ(entries(), std::vector<std::string>{name});
  EXPECT_EQ(pixelsOf(Image::load(posix(m_dir / name))), pixelsOf(image));
}

TEST_F(ImageFiles, NamesWithNulAreRefusedWithoutTouchingAnyFile) {
  const std::string cut = (m_dir / "a").native();
  const std::string name = cut + std::string("\0b.png", 6);
  write("a", "keep me");

  // The message, a C string, ends where the name's NUL is.
  EXPECT_EQ(errorOf([&] { Image(2, 2).save(posix(name)); }),
            "unable to save " + cut);
  EXPECT_EQ(loadError(name), "unable to load " + cut);
  std::ifstream kept(cut);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

TEST_F(ImageFiles, SaveThatFailsHalfWayKeepsTheEarlierFile) {
  const std::string file = write("keep.png", "earlier contents");
  Image noise(64, 64);
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 64; ++x)
      noise.put(x, y,
                {std::uint8_t(x * 7919 + y * 104729), std::uint8_t(y),
                 std::uint8_t(x ^ y), 255});

  // A file size limit stands in for a full disk: writes beyond 100 bytes
  // fail (EFBIG) instead of raising SIGXFSZ.
  const auto saveUnderLimit = [&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = errorOf([&] { noise.save(posix(file)); });
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(0);
  };
  EXPECT_EXIT(saveUnderLimit(), ::testing::ExitedWithCode(0),
              "unable to save " + file);

  std::ifstream kept(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
            "earlier contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.png"});  // no leftovers

  noise.save(posix(file));
  EXPECT_EQ(pixelsOf(Image::load(posix(file))), pixelsOf(noise));
}

TEST_F(ImageFiles, EmptyImageIsNotSavedAndResizesBack) {
  Image image(3, 2);
  image.resize(0, 4);
  EXPECT_EQ(image.width(), 0u);
  EXPECT_EQ(image.height(), 4u);
  EXPECT_DEATH(image.put(0, 0, {0, 0, 0, 255}),
               "check failed: x < width\\(\\)");

  const std::string file = m_dir / "empty.png";
  EXPECT_EQ(errorOf([&] { image.save(posix(file)); }),
            "unable to save " + file);
  EXPECT_TRUE(entries().empty());

  image.resize(3, 2);
  image.put(2, 1, {1, 2, 3, 4});
  EXPECT_EQ(pixelsOf(image),
            "255,255,255,255 255,255,255,255 255,255,255,255 \n"
            "255,255,255,255 255,255,255,255 1,2,3,4 \n");
}

}  // namespace
