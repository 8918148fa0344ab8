#pragma once

#include <string_view>

#include "line_scan.hpp"
#include "text_input.hpp"
#include "text_output.hpp"

namespace docsift {

// A line that begins with this opens a manual section; the line itself is not copied.
inline constexpr std::string_view start_marker = "/*man-start*";

// A line that begins with this closes the open section; the line itself is not copied.
inline constexpr std::string_view end_marker = "**man-end";

// Written in front of every copied piece.
inline constexpr std::string_view body_indent = "     ";

// Written after every section: three newlines, the indent, a rule of 74 hyphens, a newline.
inline constexpr std::string_view separator =
    "\n\n\n     --------------------------------------------------------------------------\n";

// Written once after the last file of a run.
inline constexpr std::string_view closing_trailer = "\n\n\n\n\n";

// Copies every manual section of `source`, read through `block` and indexed with `scan`, to
// `out`, each piece behind the body indent and each section closed by the separator. True
// once the whole file has been scanned. False if the scan stopped early: after a failed
// read, which it reports on `errors` naming `file_name`, or after a failed write, which
// `out` remembers.
bool extract_sections(byte_source& source, text_block& block, std::string_view file_name,
                      text_output& out, text_output& errors,
                      const line_scan& scan = fastest_line_scan());

}  // namespace docsift
