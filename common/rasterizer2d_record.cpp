// How a Rasterizer2D reports to the record in use (common/write_record.h):
// the clear that starts the record, each primitive call by its name and
// arguments (Rasterizer2D::draw), and each write through plot and span.
// While nothing records, all a primitive pays is one test per call and
// one per write.
#include "common/rasterizer2d.h"
#include "common/write_record.h"

Rasterizer2D::Recording::Recording(WriteRecord& record)
    : m_previous(s_recordInUse) {
  s_recordInUse = &record;
}

Rasterizer2D::Recording::~Recording() { s_recordInUse = m_previous; }

void Rasterizer2D::clear() {
  m_image.clear();
  if (s_recordInUse) s_recordInUse->cleared(m_image);
}

void Rasterizer2D::recordCall(const char* name,
                              std::initializer_list<int> args) {
  s_recordInUse->call(m_image, name, args, m_color);
}

void Rasterizer2D::recordWrite(int x0, int x1, int y) {
  s_recordInUse->write(m_image, unsigned(x0), unsigned(x1), unsigned(y),
                       m_color);
}
