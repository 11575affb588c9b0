#pragma once

// Reads the JSON that dotloom-check --format json writes back into its
// case results. The text comes from a student's checker, so it is read as
// untrusted: bounded nesting, every value checked.

#include <string>
#include <vector>

#include "tools/check/formats.h"

namespace grade {

// False when `text` is not JSON of the checker's form.
bool readResults(const std::string& text,
                 std::vector<check::CaseResult>& results);

}  // namespace grade
