// Files a user can hand to Image::load and Image::save that are not what
// they seem: every one must end in the documented error, never in a crash,
// a hang, a huge allocation or a file written under another name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/image.h"
#include "external/filesystem/path.h"
#include "tests/png_files.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using TempDir = TempFolder;

// Takes a std::string instead of a C string, so that a NUL inside the name gets as far as the
// path. The POSIX convention splits at '/' only and leaves backslashes in the names.
filesystem::path posix(const std::string& text) {
  filesystem::path path("");
  path.set(text, filesystem::posix_path);
  return path;
}

// Returns the message of a std::runtime_error; the text for no error matches none of the expected
// ones. Other exceptions escape and fail the test.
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

// Writes one line of text per row, so images with the same pixels but another shape differ: 2 x 1
// gives one line, 1 x 2 gives two. An image of width 0 gives empty lines.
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

// The sizes are asserted first, so a wrong shape is reported as such and not as a long difference
// in pixels.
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

  // Which limit each is over; "" for a file that is no PNG or a broken
  // one.
  const struct {
    const char* what;
    std::string bytes;
    std::string why;
  } cases[] = {
      {"empty file", "", ""},
      {"text", "this is not an image\n", ""},
      {"cut inside the signature", good.substr(0, 5), ""},
      {"cut after the header", good.substr(0, 33), ""},
      {"cut inside the pixel data", good.substr(0, good.size() / 2), ""},
      {"damaged pixel data", badCrc, ""},
      {"zero width", png::file(png::header(0, 5, 8, 2), ""), ""},
      {"header claims 100000 x 100000",
       "\x89PNG\r\n\x1a\n" + png::header(100000, 100000, 8, 6) + tinyData +
           png::chunk("IEND", ""),
       "100000 x 100000 pixels, more than 67108864"},
      {"header claims more than the limit in one row",
       "\x89PNG\r\n\x1a\n" + png::header(1u << 29, 1, 8, 6) + tinyData +
           png::chunk("IEND", ""),
       "536870912 x 1 pixels, more than 67108864"},
      {"fully decodable, over the limit", overLimit,
       "8192 x 8193 pixels, more than 67108864"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write("bad.png", c.bytes);
    EXPECT_EQ(loadError(file),
              "unable to load " + file + (c.why.empty() ? "" : ": " + c.why));
  }
}

TEST_F(ImageFiles, OnlyRegularFilesAreRead) {
  const std::string fifo = m_dir / "fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO without a writer would block a plain open forever.
  EXPECT_EQ(loadError(fifo), "unable to load " + fifo);
  // A folder can be opened for reading on POSIX systems, so a successful open alone does not prove
  // there is a file to decode.
  EXPECT_EQ(loadError(m_dir), "unable to load " + m_dir.native());
  EXPECT_EQ(loadError(m_dir / "missing.png"),
            "unable to load " + (m_dir / "missing.png").native());
}

TEST_F(ImageFiles, NamesThatAreNotUtf8ReachTheFileSystemUnchanged) {
  // The bytes 0xff and 0xfe never occur in UTF-8, and 0xe9 is not followed by the bytes it would
  // need. A conversion to text and back would replace them, and the folder listing would then show
  // another name.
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
  // The explicit length of 6 keeps the leading NUL, which a plain C string would end at. Cut at
  // the NUL, the name is that of the existing file "a", so a save that passed it on as a C string
  // would overwrite that file.
  const std::string name = cut + std::string("\0b.png", 6);
  write("a", "keep me");

  // The message, a C string, ends where the name's NUL is.
  EXPECT_EQ(errorOf([&] { Image(2, 2).save(posix(name)); }),
            "unable to save " + cut);
  EXPECT_EQ(loadError(name), "unable to load " + cut);
  std::ifstream kept(cut);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

// A picture whose PNG is a few kilobytes: 64 x 64 of noise.
Image noiseImage() {
  // The red channel wraps modulo 256, so neighbours differ widely: pixel (1, 1) has 7919 + 104729
  // = 112648, which leaves 8. The values compress badly, which keeps the PNG well above the
  // 100-byte limits below. They depend on x and y only, so every call gives the same image, even
  // in another process.
  Image noise(64, 64);
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 64; ++x)
      noise.put(x, y,
                {std::uint8_t(x * 7919 + y * 104729), std::uint8_t(y),
                 std::uint8_t(x ^ y), 255});
  return noise;
}

TEST_F(ImageFiles, SaveThatFailsHalfWayKeepsTheEarlierFile) {
  const std::string file = write("keep.png", "earlier contents");
  const Image noise = noiseImage();

  // A file size limit stands in for a full disk: writes beyond 100 bytes
  // fail (EFBIG) instead of raising SIGXFSZ.
  const auto saveUnderLimit = [&] {
    // The signal must be ignored before the limit can be hit, or the process would die instead of
    // seeing the error. Both settings last as long as the process, which is why this runs only in
    // the child of EXPECT_EXIT.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = errorOf([&] { noise.save(posix(file)); });
    // The child cannot hand a string back to the test, so the message goes to stderr, where
    // EXPECT_EXIT matches it.
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(0);
  };
  EXPECT_EXIT(saveUnderLimit(), ::testing::ExitedWithCode(0),
              "unable to save " + file);

  std::ifstream kept(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
            "earlier contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.png"});  // no leftovers

  // The limit ended with the child, so the same save now succeeds and replaces the earlier file.
  noise.save(posix(file));
  EXPECT_EQ(pixelsOf(Image::load(posix(file))), pixelsOf(noise));
}

TEST_F(ImageFiles, EmptyImageIsNotSavedAndResizesBack) {
  Image image(3, 2);
  // A width of 0 must not reset the height: both sizes are kept as given, although there are no
  // pixels.
  image.resize(0, 4);
  EXPECT_EQ(image.width(), 0u);
  EXPECT_EQ(image.height(), 4u);
  // With width 0 even column 0 is out of range. The message is matched as a regular expression,
  // hence the escaped parentheses.
  EXPECT_DEATH(image.put(0, 0, {0, 0, 0, 255}),
               "check failed: x < width\\(\\)");

  const std::string file = m_dir / "empty.png";
  EXPECT_EQ(errorOf([&] { image.save(posix(file)); }),
            "unable to save " + file);
  EXPECT_TRUE(entries().empty());

  // Growing from nothing must give real pixels again, opaque white apart from the one put at (2,
  // 1).
  image.resize(3, 2);
  image.put(2, 1, {1, 2, 3, 4});
  EXPECT_EQ(pixelsOf(image),
            "255,255,255,255 255,255,255,255 255,255,255,255 \n"
            "255,255,255,255 255,255,255,255 1,2,3,4 \n");
}

// Killed by the file size limit in the middle of its write: the earlier
// file stays as it was and no temporary file is left behind.
TEST_F(ImageFiles, SaveKilledHalfWayLeavesNoTrace) {
  const std::string file = write("keep.png", "earlier contents");
  const Image noise = noiseImage();
  // The default action of SIGXFSZ kills the process inside the write, so no destructor or error
  // path can tidy up. The exit with 0 is reached only if the limit was never hit, and then the
  // expectation fails.
  const auto killedSaving = [&] {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    noise.save(posix(file));
    std::exit(0);
  };
  EXPECT_EXIT(killedSaving(), ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(read("keep.png"), "earlier contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.png"});
}

// Uses lstat, so a link is reported as a link and not as its target. A missing file gives 0, which
// is no file type.
mode_t modeOf(const std::string& file) {
  struct stat status;
  return ::lstat(file.c_str(), &status) == 0 ? status.st_mode : 0;
}

TEST_F(ImageFiles, SaveFollowsLinksAndKeepsPermissions) {
  Image image(3, 2);
  image.put(1, 1, {1, 2, 3, 255});
  write("target.png", "old");
  // Link targets are relative and so count from the folder of the link, not from the working
  // directory. chain.png needs two steps to reach target.png, and dangling.png names a file that
  // the save has to create.
  fs::create_symlink("target.png", m_dir / "link.png");
  fs::create_symlink("link.png", m_dir / "chain.png");
  fs::create_symlink("absent.png", m_dir / "dangling.png");
  for (const char* link : {"link.png", "chain.png", "dangling.png"}) {
    SCOPED_TRACE(link);
    image.save(posix(m_dir / link));
    // A save that renamed its new file over the link would leave a regular file here.
    EXPECT_TRUE(S_ISLNK(modeOf(m_dir / link)));
  }
  EXPECT_EQ(fs::read_symlink(m_dir / "chain.png"), "link.png");
  for (const char* file : {"target.png", "absent.png"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(S_ISREG(modeOf(m_dir / file)));
    EXPECT_EQ(pixelsOf(Image::load(posix(m_dir / file))), pixelsOf(image));
  }

  // chmod sets the mode whatever the umask is. A new file made in place of the old one has to be
  // given the mode explicitly: under a umask of 022, one created with 0660 would end up with 0640.
  for (const mode_t mode : {0600, 0640, 0604, 0660}) {
    SCOPED_TRACE(mode);
    const std::string file = write("mode.png", "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    image.save(posix(file));
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(modeOf(file) & 07777, mode);
    EXPECT_EQ(pixelsOf(Image::load(posix(file))), pixelsOf(image));
  }
}

// Whatever has the name and is no regular file the caller may write is
// refused and left exactly as it was, with nothing beside it.
TEST_F(ImageFiles, SaveRefusesWhatIsNoWritableRegularFile) {
  const std::string name = m_dir / "refused.png";
  const auto socketAt = [](const std::string& file) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, file.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                              sizeof address) == 0;
    ::close(fd);
    return bound;
  };
  const struct {
    const char* what;
    std::function<bool()> make;
    // The reason the message gives.
    const char* why = "not a regular file (a device, FIFO or socket)";
  } cases[] = {
      {"FIFO", [&] { return ::mkfifo(name.c_str(), 0666) == 0; }},
      {"socket", [&] { return socketAt(name); }},
      {"folder", [&] { return fs::create_directory(name); },
       "a folder, not a file"},
      // The numbers of /dev/null: a save here as root would have replaced
      // the system's.
      {"device",
       [&] {
         return ::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       }},
      {"read-only file",
       [&] {
         write("refused.png", "keep me");
         return ::chmod(name.c_str(), 0444) == 0;
       },
       "read-only"},
      {"link to a FIFO",
       [&] {
         fs::create_symlink("fifo", name);
         return ::mkfifo((m_dir / "fifo").c_str(), 0666) == 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.make()) {
      std::printf("skipped the %s: cannot make one here (%s)\n", c.what,
                  std::strerror(errno));
      continue;
    }
    const std::vector<std::string> before = entries();
    const mode_t mode = modeOf(name);
    EXPECT_EQ(errorOf([&] { noiseImage().save(posix(name)); }),
              "unable to save " + name + ": " + c.why);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(modeOf(name), mode);
    if (S_ISREG(mode)) {
      EXPECT_EQ(read("refused.png"), "keep me");
    }
    for (const std::string& entry : before) fs::remove_all(m_dir / entry);
  }
}

// As a user without the right to write a file, save must not replace it,
// even where the folder would let the user rename over it.
TEST_F(ImageFiles, SaveAsAnotherUserLeavesFilesItMayNotWriteAlone) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root, to make a file of root's and save as nobody";
  const uid_t NOBODY = 65534;
  // Everyone may create and rename files in the folder, so a refusal can only come from the
  // permissions of the file itself.
  fs::permissions(m_dir, fs::perms::all);
  const std::string roots = write("roots.png", "root's file");
  ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);
  const std::string own = m_dir / "nobodys.png";

  const auto saveAsNobody = [&] {
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
      std::fprintf(stderr, "cannot become nobody\n");
      std::exit(2);
    }
    const Image image = noiseImage();
    const std::string refused = errorOf([&] { image.save(posix(roots)); });
    // A save to a free name must work for the same user, which shows that the refusal was not a
    // general failure.
    image.save(posix(own));
    std::fprintf(stderr, "%s\n", refused.c_str());
    std::exit(0);
  };
  EXPECT_EXIT(saveAsNobody(), ::testing::ExitedWithCode(0),
              "unable to save " + roots);
  EXPECT_EQ(read("roots.png"), "root's file");
  EXPECT_EQ(entries(), (std::vector<std::string>{"nobodys.png", "roots.png"}));
  struct stat status;
  ASSERT_EQ(::stat(own.c_str(), &status), 0);
  // The owner proves that the child really saved as the other user.
  EXPECT_EQ(status.st_uid, NOBODY);
  EXPECT_EQ(pixelsOf(Image::load(posix(own))), pixelsOf(noiseImage()));
}

// PNG stores its numbers with the highest byte first: 1000 becomes 00 00 03 e8.
std::string bigEndian(std::uint32_t value) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
  return out;
}

const std::string SIGNATURE = "\x89PNG\r\n\x1a\n";

// A 7 x 5 RGB file whose chunk `type` claims `length` bytes, of which the
// file holds only `data`.
std::string claiming(const char* type, std::uint32_t length,
                     const std::string& data) {
  // Nothing follows the data, neither a CRC nor IEND, so a reader that trusts the length runs past
  // the end of the file.
  return SIGNATURE + png::header(7, 5, 8, 2) + bigEndian(length) + type + data;
}

// The 7 x 5 RGB sample with `extra` chunks before its pixel data.
std::string sampleWith(const std::string& extra) {
  std::string raw;  // five rows of seven RGB pixels, unfiltered
  // Each row is filter byte 0 and 7 x 3 = 21 bytes of value y, so row 3 is seven pixels of grey 3.
  for (unsigned y = 0; y < 5; ++y) raw += '\0' + std::string(21, char(y));
  return png::file(png::header(7, 5, 8, 2), raw, extra);
}

// The length counts the keyword and its NUL, 8 bytes together, so it must be at least 8; anything
// less would wrap around in the subtraction.
std::string textChunk(std::size_t length) {
  return png::chunk("tEXt",
                    std::string("Comment\0", 8) + std::string(length - 8, 'x'));
}

// A compressed text chunk ("zTXt") or colour profile ("iCCP") whose data,
// `inflated` bytes, deflates to a few kilobytes.
std::string compressedChunk(const char* type, std::size_t inflated) {
  return png::chunk(type, std::string("Comment\0\0", 9) +
                              png::zlib(std::string(inflated, 'x')));
}

// An international text chunk, compressed.
std::string compressedInternationalText(std::size_t inflated) {
  return png::chunk("iTXt", std::string("Comment\0\1\0en\0\0", 14) +
                                png::zlib(std::string(inflated, 'x')));
}

// A 20 x 15 RGB file of 771 KB whose 100 compressed text chunks inflate
// to 7.9 MB each, 790 MB in all.
std::string textBomb() {
  const std::string bomb = compressedChunk("zTXt", 7900000);
  std::string chunks;
  for (int i = 0; i < 100; ++i) chunks += bomb;
  std::string raw;
  for (unsigned y = 0; y < 15; ++y) raw += '\0' + std::string(60, char(y));
  return png::file(png::header(20, 15, 8, 2), raw, chunks);
}

const std::size_t MiB = std::size_t(1) << 20;

TEST_F(ImageFiles, ChunksAreCheckedBeforeDecoding) {
  ASSERT_EQ(claiming("tEXt", 0x7fffffff, "abc").size(), 44u);
  const struct {
    std::string what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"a text chunk claims 2147483647 bytes",
       claiming("tEXt", 0x7fffffff, "abc"), false},
      {"a compressed text chunk claims 2 GiB",
       claiming("zTXt", 0x7fffffff, "abc"), false},
      {"an international text chunk claims 2 GiB",
       claiming("iTXt", 0x7fffffff, "abc"), false},
      {"a colour profile claims 2 GiB", claiming("iCCP", 0x7fffffff, "abc"),
       false},
      {"an Exif chunk claims 2 GiB", claiming("eXIf", 0x7fffffff, "abc"),
       false},
      {"a private chunk claims 2 GiB", claiming("prVt", 0x7fffffff, "abc"),
       false},
      {"a length beyond the format's limit", claiming("tEXt", 0x80000000, ""),
       false},
      {"the pixel data claims more than is left",
       claiming("IDAT", 1000, std::string(100, '\0')), false},
      {"a chunk type that is no name",
       sampleWith(png::chunk("t3Xt", "Comment")), false},
      {"no image header first",
       SIGNATURE + png::chunk("tEXt", "a") +
           sampleWith("").substr(SIGNATURE.size()),
       false},
      {"no IEND", sampleWith("").substr(0, sampleWith("").size() - 12), false},
      {"a text chunk of 8 MiB and 1 byte", sampleWith(textChunk(8 * MiB + 1)),
       false},
      {"text chunks of 5 MiB and 4 MiB",
       sampleWith(textChunk(5 * MiB) + textChunk(4 * MiB)), false},
      {"a text chunk of 8 MiB", sampleWith(textChunk(8 * MiB)), true},
      {"a text chunk of 1 MiB", sampleWith(textChunk(MiB)), true},
      {"data after IEND", sampleWith("") + std::string(100, '\xff'), true},
      // Skipped unread: whatever they hold, the pixels are the same.
      {"compressed text, an international text and a profile",
       sampleWith(compressedChunk("zTXt", 1000) +
                  compressedInternationalText(1000) +
                  compressedChunk("iCCP", 1000)),
       true},
      {"compressed text that is no zlib stream",
       sampleWith(png::chunk("zTXt", std::string("Comment\0\0garbage", 16))),
       true},
  };
  const std::string expected = pixelsOf(Image::fromPng(sampleWith("")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write("chunks.png", c.bytes);
    if (c.loads) {
      EXPECT_EQ(pixelsOf(Image::load(posix(file))), expected);
      EXPECT_EQ(pixelsOf(Image::fromPng(c.bytes)), expected);
    } else {
      EXPECT_EQ(loadError(file).rfind("unable to load " + file, 0), 0u)
          << loadError(file);
      EXPECT_EQ(errorOf([&] { Image::fromPng(c.bytes); }),
                "unable to decode PNG");
    }
  }
  const std::string text = write("text.png", sampleWith(textChunk(9 * MiB)));
  EXPECT_EQ(loadError(text), "unable to load " + text +
                                 ": more than 8388608 bytes of text and "
                                 "metadata");
}

// Cutting off six characters removes a five-letter field name and its colon, as in "VmHWM:". stol
// then skips the blanks and stops before the unit. Gives -1 if no line starts with the field.
long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// How far the peak resident memory rises while `action` runs, in KiB,
// measured in a child process from the peak reset just before; -1 when
// the system cannot reset the peak.
long peakRiseKiB(const std::function<void()>& action) {
  // The child has its own copy of memory, so the result has to come back through a pipe.
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    long rise = -1;
    std::ofstream reset("/proc/self/clear_refs");
    // Writing 5 to clear_refs makes Linux reset the peak to the present resident size. If that
    // fails, rise stays -1.
    if (reset << "5" << std::flush) {
      const long before = statusKiB("VmHWM");
      // A refused file is an expected outcome here; what was allocated before the refusal still
      // counts in the peak.
      try {
        action();
      } catch (const std::runtime_error&) {
      }
      rise = statusKiB("VmHWM") - before;
    }
    (void)!::write(fds[1], &rise, sizeof rise);
    ::_exit(0);
  }
  ::close(fds[1]);
  long rise = -1;
  // A child that died before writing closes the pipe, so read returns 0 and the result is -1.
  if (::read(fds[0], &rise, sizeof rise) != sizeof rise) rise = -1;
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return rise;
}

// Loading stays within the decoded image plus a small constant, whatever
// the chunks claim or hold.
TEST_F(ImageFiles, HostileFilesLoadInLittleMemory) {
  const long LIMIT_KiB = 16 << 10;
  // The measure sees real allocations: a 2048 x 2048 picture decodes to
  // 16 MiB.
  const std::string white = Image(2048, 2048).toPng();
  const std::string whiteFile = write("white.png", white);
  const long control = peakRiseKiB([&] { Image::load(posix(whiteFile)); });
  if (control < 0) GTEST_SKIP() << "the peak memory cannot be reset here";
  EXPECT_GE(control, 16 << 10);

  const std::string huge = sampleWith(textChunk(100 * MiB));
  const struct {
    std::string what;
    std::string bytes;
  } cases[] = {
      {"text claims 2 GiB", claiming("tEXt", 0x7fffffff, "abc")},
      {"profile claims 2 GiB", claiming("iCCP", 0x7fffffff, "abc")},
      {"private chunk claims 2 GiB", claiming("prVt", 0x7fffffff, "abc")},
      {"100 MiB of text on 7 x 5", huge},
      {"790 MB of compressed text on 20 x 15", textBomb()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write("hostile.png", c.bytes);
    EXPECT_LT(peakRiseKiB([&] { Image::load(posix(file)); }), LIMIT_KiB);
    EXPECT_LT(peakRiseKiB([&] { Image::fromPng(c.bytes); }), LIMIT_KiB);
  }
}

TEST_F(ImageFiles, PngBytesRoundTrip) {
  const Image noise = noiseImage();
  const std::string png = noise.toPng();
  EXPECT_EQ(png.substr(0, 8), SIGNATURE);
  EXPECT_EQ(pixelsOf(Image::fromPng(png)), pixelsOf(noise));
  // The encoder must refuse a default-made Image and the decoder an empty string, each with an
  // error and not with an empty result.
  EXPECT_EQ(errorOf([] { Image().toPng(); }), "unable to encode PNG");
  EXPECT_EQ(errorOf([] { Image::fromPng(""); }), "unable to decode PNG");
}

}  // namespace
