#pragma once

// The names of the pictures that --out DIR writes, and the list in DIR of
// those it wrote, so that a later run removes the ones that no longer
// apply and nothing else.

#include <string>
#include <vector>

#include "tools/check/report.h"

namespace check {

// `text` as a file name stem: lower-case ASCII letters, digits, ".", "_"
// and "-", every other run of bytes one "-", at most 60 bytes, never
// starting with "." or "-"; "case" when nothing is left.
std::string safeStem(const std::string& text);

// Sets every case's `picture`: its label as a safe stem ("line octant 2"
// -> "line-octant-2", "mine.txt:3" -> "mine.txt-3"). Cases whose stems
// would be equal get their origin added, then a number in order. Given all
// the cases before any are filtered out, a case's pictures keep their
// names whichever exercises run.
void namePictures(std::vector<Case>& cases);

// The files writePictures makes in the folder for these verdicts.
std::vector<std::string> pictureFiles(const std::vector<Verdict>& verdicts);

// The list of the pictures of the last run, in the folder.
constexpr const char* PICTURE_LIST = ".dotloom-check-pictures";

// Whether `name` has the form of a picture some run could have written:
// no folder in it, a safe stem and a kind.
bool isPictureName(const std::string& name);

// Whether a file of this name in the folder is one that --out writes or
// removes: index.html, the list, or a picture.
bool isOutFileName(const std::string& name);

// Removes from `folder` the pictures that the last run listed and that are
// not among `written`, then lists `written` for the next run. Only names
// that a run could have written are removed, and only files or links.
// False with `error` set when the list cannot be written.
bool replacePictureList(const std::string& folder,
                        const std::vector<std::string>& written,
                        std::string& error);

}  // namespace check
