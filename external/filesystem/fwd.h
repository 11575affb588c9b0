#pragma once

namespace filesystem {

enum path_type : unsigned int;
class path;

}  // namespace filesystem
