#include "line_scan.hpp"

namespace docsift {

// A build without vector sets: the portable versions alone.

const line_scan& fastest_line_scan() {
  return swar_line_scan;
}

std::span<const line_scan* const> line_scans() {
  static const line_scan* const all[] = {&portable_line_scan, &swar_line_scan};
  return all;
}

}  // namespace docsift
