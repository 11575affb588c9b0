// What a Rasterizer2D reports to the record in use
// (common/record/write_record.h): the clear that starts the record, each
// primitive call by its name and arguments, and each write through plot and
// span.
//
// The primitives' bodies are compiled here, not on their own, so that each
// primitive below can run its body inlined on a copy of the rasterizer that
// keeps no record: there plot's test is known to fail and nothing is left
// of it, and the copy's image, size and colour stay in registers. While a
// record is in use, the body runs out of line on a copy that reports every
// write. So while nothing records, a primitive pays one test per call and
// nothing per pixel.
#include "common/rasterizer2d.cpp"  // NOLINT(bugprone-suspicious-include)
#include "common/record/write_record.h"

// Every call in a primitive below inlined (its body, plot and span), but
// for the recording one.
#if defined(__GNUC__)
#define DOTLOOM_INLINE_BODY __attribute__((flatten))
#define DOTLOOM_OUT_OF_LINE __attribute__((noinline))
#else
#define DOTLOOM_INLINE_BODY
#define DOTLOOM_OUT_OF_LINE
#endif

namespace {

// The record of the innermost Recording, or null.
WriteRecord* recordInUse = nullptr;

}  // namespace

Rasterizer2D::Recording::Recording(WriteRecord& record)
    : m_previous(recordInUse) {
  recordInUse = &record;
}

Rasterizer2D::Recording::~Recording() { recordInUse = m_previous; }

WriteRecord* Rasterizer2D::activeRecord() { return recordInUse; }

Rasterizer2D::Rasterizer2D(Image& image, const rgba8& color,
                           WriteRecord* record)
    : m_image(image), m_color(color), m_record(record) {}

void Rasterizer2D::clear() {
  m_image.clear();
  if (recordInUse) recordInUse->cleared(m_image);
}

// The body on a pen that reports to the record, out of line: the loops of
// the pen that does not stay as tight as if this one were not there. The
// pen is a copy of its own, with a log on this stack, so that the log's
// state stays in registers.
template <class Body>
DOTLOOM_OUT_OF_LINE DOTLOOM_INLINE_BODY void Rasterizer2D::drawRecorded(
    Body body, Rasterizer2D pen) {
  std::uint64_t pixels[PixelLog::SIZE];
  pen.m_log = PixelLog(pixels, pen.m_color, pen.m_record->calls().size());
  body(pen);
}

void Rasterizer2D::finish() {
  if (m_record) m_record->write(m_image, m_log);
}

// Runs body(pen) on the pen that fits: the recording one, after naming the
// call (as it reads in code) to the record, when a record is in use.
template <class Body>
void Rasterizer2D::draw(const char* name, std::initializer_list<int> args,
                        Body body) {
  if (!recordInUse) return body(Rasterizer2D(m_image, m_color, nullptr));
  if (m_record) return drawWithin(name, args, body);
  recordInUse->call(m_image, name, args, m_color);
  drawRecorded(body, Rasterizer2D(m_image, m_color, recordInUse));
}

// A body that calls a primitive: what it plotted goes before the call, and
// what it plots after the call, under it. Out of line, so that the loops
// of the pens that do not do this keep their registers.
template <class Body>
DOTLOOM_OUT_OF_LINE void Rasterizer2D::drawWithin(
    const char* name, std::initializer_list<int> args, Body body) {
  m_log = report(*m_record, m_image, m_log, m_color);
  recordInUse->call(m_image, name, args, m_color);
  drawRecorded(body, Rasterizer2D(m_image, m_color, recordInUse));
  m_log.calls = m_record->calls().size();
}

PixelLog Rasterizer2D::report(WriteRecord& record, const Image& image,
                              PixelLog log, rgba8 color) {
  log = record.write(image, log);
  log.color = PixelLog::word(color);
  return log;
}

PixelLog Rasterizer2D::report(WriteRecord& record, const Image& image,
                              PixelLog log, int x0, int x1, int y,
                              rgba8 color) {
  // A span in another colour than its call's starts a call of its own; the
  // log learns of it when it is next handed over, which a pixel in that
  // colour makes happen first.
  if (!log.empty()) log = record.write(image, log);
  record.write(image, unsigned(x0), unsigned(x1), unsigned(y), color);
  return log;
}

// The primitives of common/exercise/primitives.h as code calls them:
// each names its call to the record as it reads in code ("line", with its
// arguments) and runs its body on the pen that fits.
// DOTLOOM_ARGUMENTS (x0, y0) is x0, y0: the arguments as a list.
#define DOTLOOM_ARGUMENTS(...) __VA_ARGS__
#define DOTLOOM_PRIMITIVE(name, body, parameters, arguments)           \
  DOTLOOM_INLINE_BODY void Rasterizer2D::name parameters {             \
    draw(#name, {DOTLOOM_ARGUMENTS arguments}, [=](Rasterizer2D pen) { \
      pen.body arguments;                                              \
      pen.finish();                                                    \
    });                                                                \
  }
#include "common/exercise/primitives.h"
#undef DOTLOOM_ARGUMENTS
