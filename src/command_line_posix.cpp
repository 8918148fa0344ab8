#include "command_line.hpp"

namespace docsift {

// The shell has expanded the command line: every argument is a name, `*`, `?` and `@`
// included.
std::vector<std::string> source_names(int argc, char* argv[]) {
  return {argv + 1, argv + argc};
}

}  // namespace docsift
