#include "messages.hpp"

#include <algorithm>
#include <cstring>

namespace docsift {

namespace {

bool is_control(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f';
}

// A message made in a buffer of its own and written when it is done, or as the buffer fills.
struct message {
  explicit message(text_output& errors) : errors(errors) {}
  ~message() { errors.write({text, used}); }
  message(const message&) = delete;
  message& operator=(const message&) = delete;

  message& operator<<(std::string_view part) {
    while (!part.empty()) {
      if (used == sizeof text) {
        errors.write({text, used});
        used = 0;
      }
      const std::size_t taken = std::min(part.size(), sizeof text - used);
      std::memcpy(text + used, part.data(), taken);
      used += taken;
      part.remove_prefix(taken);
    }
    return *this;
  }

  message& operator<<(char byte) { return *this << std::string_view(&byte, 1); }

  text_output& errors;
  char text[1024] = {};
  std::size_t used = 0;
};

// A file's name, as messages show it.
struct shown {
  std::string_view text;
};

message& operator<<(message& out, shown name) {
  const std::string_view text = name.text;
  if (std::none_of(text.begin(), text.end(), is_control)) return out << text;
  // Named where the shell has a letter for it; otherwise three octal digits, which no digit
  // that follows can lengthen.
  constexpr std::string_view letters = "abtnvfr";
  out << "$'";
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= '\a' && code <= '\r') {
      out << '\\' << letters[code - '\a'];
    } else if (is_control(byte)) {
      out << '\\' << static_cast<char>('0' + (code >> 6))
          << static_cast<char>('0' + (code >> 3 & 7)) << static_cast<char>('0' + (code & 7));
    } else {
      if (byte == '\\' || byte == '\'') out << '\\';
      out << byte;
    }
  }
  return out << '\'';
}

}  // namespace

void report_not_opened(text_output& errors, std::string_view file) {
  message(errors) << "\nCould not open " << shown{file} << '\n';
}

void report_read_error(text_output& errors, std::string_view file) {
  message(errors) << "*** Error reading " << shown{file} << ".  Exiting.\n";
}

void report_is_output(text_output& errors, std::string_view file) {
  message(errors) << "\nStopped reading " << shown{file} << ": it is standard output\n";
}

void report_list_refused(text_output& errors, std::string_view list, std::string_view why) {
  message(errors) << "\nCould not read the list " << shown{list} << ": " << why << '\n';
}

void report_write_error(text_output& errors) {
  errors.write("*** Error writing standard output.  Exiting.\n");
}

void report_out_of_memory(text_output& errors) {
  errors.write("*** Out of memory.  Exiting.\n");
}

}  // namespace docsift
