#include "reference_model.hpp"

namespace docsift::testing {

namespace {

bool starts_with(const std::string& text, const std::string& marker) {
  if (text.size() < marker.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i) {
    if (text[i] != marker[i]) return false;
  }
  return true;
}

}  // namespace

std::string reference_sections(std::string_view raw) {
  return reference_sections(raw, raw.size() + 1).out;
}

reference_scan reference_sections(std::string_view raw, std::size_t readable) {
  // Text reading: carriage returns vanish and a Ctrl-Z ends the file. A failed read ends
  // it too, unless the text has ended before.
  reference_scan scan;
  std::string text;
  scan.read_failed = readable <= raw.size();
  for (std::size_t i = 0; i < raw.size() && i < readable; ++i) {
    if (raw[i] == '\x1a') {
      scan.read_failed = false;
      break;
    }
    if (raw[i] != '\r') text += raw[i];
  }

  // Pieces: up to 255 bytes, ending after a newline.
  std::vector<std::string> pieces;
  std::string piece;
  for (char byte : text) {
    piece += byte;
    if (byte == '\n' || piece.size() == 255) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);

  const std::string rule(74, '-');
  const std::string separator = "\n\n\n     " + rule + "\n";
  std::string& out = scan.out;
  bool in_section = false;
  for (const std::string& whole : pieces) {
    std::string piece_text;
    for (char byte : whole) {
      if (byte == '\0') break;
      piece_text += byte;
    }
    if (!in_section) {
      if (starts_with(piece_text, "/*man-start*")) in_section = true;
    } else if (starts_with(piece_text, "**man-end")) {
      out += separator;
      in_section = false;
    } else {
      out += "     " + piece_text;
    }
  }
  // The end of the file closes a section; a failed read does not.
  if (in_section && !scan.read_failed) out += separator;
  return scan;
}

reference_run reference_docsift(const std::vector<reference_file>& files) {
  reference_run run;
  for (const reference_file& file : files) {
    if (file.contents) {
      run.out += reference_sections(*file.contents);
    } else {
      run.err += "\nCould not open " + file.name + "\n";
      run.status = 1;
    }
  }
  run.out += "\n\n\n\n\n";
  return run;
}

}  // namespace docsift::testing
