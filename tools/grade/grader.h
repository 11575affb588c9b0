#pragma once

// dotloom-grade SUBMISSIONS --out DIR [--jobs N] [--cases FILE]...
// [--build-time S] [--student-time S] [--user NAME] [--kit DIR]: builds every
// student's rasterizer2d.cpp alone against the project's own checker, runs it
// and writes the class's grades. See class_files.h for what it writes.

#include <ostream>
#include <string>
#include <vector>

namespace grade {

// Exit status: 0 when every submission was graded (whatever its grade), 2
// for a usage error, a bad case file, no kit, or a file that cannot be
// written.
int runGrader(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

// Removes the students' scratch folders: for the end by a signal.
void removeScratch();

}  // namespace grade
