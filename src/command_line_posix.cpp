#include "command_line.hpp"

namespace docsift {

// The shell has expanded the command line: every argument is a name, `*`, `?` and `@`
// included.
void walk_source_names(int argc, char* argv[], name_handler& handler) {
  for (int i = 1; i < argc && handler.take(argv[i]); ++i) {
  }
}

}  // namespace docsift
