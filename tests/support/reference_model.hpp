#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docsift::testing {

// A deliberately plain reading of what docsift writes for one file's raw bytes: its
// sections, behind the indent, each closed by the separator. Byte by byte, no cleverness,
// so that it can be trusted to judge the real thing.
std::string reference_sections(std::string_view raw);

// The same for a file whose reading fails once `readable` of its raw bytes have been read.
struct reference_scan {
  std::string out;
  bool read_failed = false;  // the failure was met: the text did not end before it
};
reference_scan reference_sections(std::string_view raw, std::size_t readable);

// A named file of a run; no contents stands for a file that does not open.
struct reference_file {
  std::string name;
  std::optional<std::string> contents;
};

// What a whole run writes, with no help switch and no failing reads or writes: every file
// that opens read in turn, and status 1 where any did not.
struct reference_run {
  std::string out;
  std::string err;
  int status = 0;
};
reference_run reference_docsift(const std::vector<reference_file>& files);

}  // namespace docsift::testing
