#include "scanner.hpp"

#include "messages.hpp"

namespace docsift {

namespace {

bool read_failed(std::string_view file_name, text_output& errors) {
  report_read_error(errors, file_name);
  return false;
}

}  // namespace

bool extract_sections(text_reader& source, std::string_view file_name, text_output& out,
                      text_output& errors) {
  auto write_body_line = [&out](std::string_view piece) {
    out.write_padded(body_indent, piece);
    return !out.failed();
  };
  for (;;) {
    if (!source.next_piece_beginning_with(start_marker)) {
      return source.failed() ? read_failed(file_name, errors) : true;
    }
    const std::optional<std::string_view> end =
        source.for_each_piece_before(end_marker, write_body_line);
    if (out.failed()) return false;
    // The end of the file closes a section as an end marker does; a failed read does not.
    if (!end && source.failed()) return read_failed(file_name, errors);
    out.write(separator);
    if (out.failed()) return false;
    if (source.at_end()) return true;
  }
}

}  // namespace docsift
