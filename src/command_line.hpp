#pragma once

#include <string>
#include <vector>

namespace docsift {

// The names of the source files that the command line gives, in order, as text to open and
// to print. Where a shell has expanded the command line, as on POSIX systems, these are the
// arguments as it passed them. On Windows, which leaves that to each program, wildcards and
// response files are expanded here (command_line_windows.cpp).
std::vector<std::string> source_names(int argc, char* argv[]);

}  // namespace docsift
