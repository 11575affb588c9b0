#pragma once

// The works the platform tests run in child processes. On Windows a child
// is the test program started again, so its main hands them all to
// platform::runChildIfAsked.

#include <string>
#include <vector>

#include "platform/child_process.h"

const std::vector<platform::ChildWork>& testWorks();
// The one of that name.
const platform::ChildWork& testWork(const char* name);

// The path this test program was started by, for a test that starts it
// again.
const std::string& selfProgram();
