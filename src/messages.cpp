#include "messages.hpp"

#include <algorithm>

namespace docsift {

namespace {

bool is_control(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f';
}

// Writes `name` as messages show it. Between control bytes it goes out in runs, so that no
// write cuts a character of UTF-8 in two.
void write_name(text_output& errors, std::string_view name) {
  if (std::none_of(name.begin(), name.end(), is_control)) return errors.write(name);
  // Named where the shell has a letter for it; otherwise three octal digits, which no digit
  // that follows can lengthen.
  constexpr std::string_view letters = "abtnvfr";
  errors.write("$'");
  while (!name.empty()) {
    const auto* const run = std::find_if(name.begin(), name.end(), [](char byte) {
      return is_control(byte) || byte == '\\' || byte == '\'';
    });
    errors.write(name.substr(0, static_cast<std::size_t>(run - name.begin())));
    name.remove_prefix(static_cast<std::size_t>(run - name.begin()));
    if (name.empty()) break;
    const auto code = static_cast<unsigned char>(name[0]);
    char escape[4] = {'\\', name[0]};
    std::size_t size = 2;
    if (code >= '\a' && code <= '\r') {
      escape[1] = letters[code - '\a'];
    } else if (is_control(name[0])) {
      escape[1] = static_cast<char>('0' + (code >> 6));
      escape[2] = static_cast<char>('0' + (code >> 3 & 7));
      escape[3] = static_cast<char>('0' + (code & 7));
      size = 4;
    }
    errors.write({escape, size});
    name.remove_prefix(1);
  }
  errors.write("'");
}

// A message about a file: `before`, the name, `after`, all sent in one write where they fit.
void report(text_output& errors, std::string_view before, std::string_view name,
            std::string_view after) {
  errors.write(before);
  write_name(errors, name);
  errors.write(after);
  errors.flush();
}

}  // namespace

void report_not_opened(text_output& errors, std::string_view file) {
  report(errors, "\nCould not open ", file, "\n");
}

void report_read_error(text_output& errors, std::string_view file) {
  report(errors, "*** Error reading ", file, ".  Exiting.\n");
}

void report_is_output(text_output& errors, std::string_view file) {
  report(errors, "\nStopped reading ", file, ": it is standard output\n");
}

void report_list_refused(text_output& errors, std::string_view list, std::string_view why) {
  errors.write("\nCould not read the list ");
  write_name(errors, list);
  errors.write(": ");
  errors.write(why);
  errors.write("\n");
  errors.flush();
}

void report_write_error(text_output& errors) {
  errors.write("*** Error writing standard output.  Exiting.\n");
  errors.flush();
}

void report_out_of_memory(text_output& errors) {
  errors.write("*** Out of memory.  Exiting.\n");
  errors.flush();
}

}  // namespace docsift
