#pragma once

#include <string>
#include <string_view>

namespace docsift::testing {

// The texts docsift writes, spelled out here rather than taken from the program, so that
// any change to the program's own texts shows up as a failing test.

// The body indent, then `text`.
inline std::string body(std::string_view text) {
  return "     " + std::string(text);
}

// Three newlines, the indent, 74 hyphens and a newline.
inline const std::string separator = "\n\n\n     " + std::string(74, '-') + "\n";

// Five newlines, after the last file of a run.
inline const std::string trailer = "\n\n\n\n\n";

inline std::string not_opened(std::string_view name) {
  return "\nCould not open " + std::string(name) + "\n";
}

inline std::string read_error(std::string_view name) {
  return "*** Error reading " + std::string(name) + ".  Exiting.\n";
}

inline const std::string write_error = "*** Error writing standard output.  Exiting.\n";

// A source of `count` one-line sections, and the manual docsift makes of it (without the
// trailer): large inputs for buffering, pipes and memory.
struct sections_and_manual {
  std::string source;
  std::string manual;
};
inline sections_and_manual many_sections(int count) {
  sections_and_manual made;
  for (int i = 0; i < count; ++i) {
    made.source += "/*man-start*\nsome manual text\n**man-end\n";
    made.manual += body("some manual text\n") + separator;
  }
  return made;
}

}  // namespace docsift::testing
