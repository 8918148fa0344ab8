#include "scanner.hpp"

#include <cstring>
#include <string>

namespace docsift {

namespace {

bool begins_with(std::string_view piece, std::string_view marker) {
  return piece.size() >= marker.size() &&
         std::memcmp(piece.data(), marker.data(), marker.size()) == 0;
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
    std::optional<std::string_view> piece = source.next_piece_beginning_with(start_marker);
    if (!piece) return source.failed() ? report_read_error(file_name, errors) : true;

    while ((piece = source.next_piece()) && !begins_with(*piece, end_marker)) {
      out.write(body_indent);
      out.write(*piece);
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
