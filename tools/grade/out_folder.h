#pragma once

// The grader's writing in its --out folder, which it must own whatever was
// left there: no name below it is followed as a link, and no FIFO or
// device is opened. A folder on the way that is anything but a folder (a
// link, a file) is removed, the link itself and never what it leads to,
// and made again; a file is written complete and put in place of whatever
// has its name, a link included. Nothing outside the folder is written or
// removed, and one bad name costs only what lies below it.

#include <string>

namespace grade {

// Makes `relative` ("students/alice/report") below `out` a chain of real
// folders; false with `error` set when one cannot be made.
bool ownFolder(const std::string& out, const std::string& relative,
               std::string& error);

// `relative` below `out` as a new, empty folder of the grader's: whatever
// had the name goes first.
bool freshFolder(const std::string& out, const std::string& relative,
                 std::string& error);

// Writes `bytes` as the file `relative` below `out`, its folders made by
// ownFolder; false with `error` set when it cannot.
bool ownFile(const std::string& out, const std::string& relative,
             const std::string& bytes, std::string& error);

}  // namespace grade
