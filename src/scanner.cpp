#include "scanner.hpp"

#include <cstring>
#include <string>

namespace docsift {

namespace {

bool begins_with(std::string_view piece, std::string_view marker) {
  // A marker holds no NUL, so a match on the raw piece is a match on its text.
  return piece.size() >= marker.size() &&
         std::memcmp(piece.data(), marker.data(), marker.size()) == 0;
}

// A piece is copied up to its first NUL byte: the rest of it, its newline included, is
// not part of its text.
std::string_view piece_text(std::string_view piece) {
  if (const void* nul = std::memchr(piece.data(), '\0', piece.size())) {
    piece = piece.substr(0, static_cast<const char*>(nul) - piece.data());
  }
  return piece;
}

bool report_read_error(std::string_view file_name, text_output& errors) {
  std::string message = "*** Error reading ";
  message += file_name;
  message += ".  Exiting.\n";
  errors.write(message);
  return false;
}

}  // namespace

bool extract_sections(text_reader& source, std::string_view file_name, text_output& out,
                      text_output& errors) {
  for (;;) {
    std::optional<std::string_view> piece;
    do {
      piece = source.next_piece();
    } while (piece && !begins_with(*piece, start_marker));
    if (!piece) return source.failed() ? report_read_error(file_name, errors) : true;

    while ((piece = source.next_piece()) && !begins_with(*piece, end_marker)) {
      out.write(body_indent);
      out.write(piece_text(*piece));
      if (out.failed()) return false;
    }
    // The end of the file closes a section as an end marker does; a failed read does not.
    if (!piece && source.failed()) return report_read_error(file_name, errors);
    out.write(separator);
    if (out.failed()) return false;
    if (source.at_end()) return true;
  }
}

}  // namespace docsift
