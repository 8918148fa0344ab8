/*
 * Lets tests choose how many bytes each read or write moves and where it begins to fail, counting
 * calls as it goes, so that short transfers and errors can be produced at an exact byte.
 */
#include "memory_streams.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace docsift::testing {

std::ptrdiff_t memory_source::read_some(char* into, std::size_t size) {
  // Checked first, so that the subtraction from fail_at below cannot wrap round.
  if (position >= fail_at) {
    ++reads_after_end;
    return -1;
  }
  const std::size_t count = std::min({size, chunk, bytes.size() - position, fail_at - position});
  // The read that reports the end is counted as well: a reader that stops there leaves 1.
  if (count == 0) ++reads_after_end;
  std::memcpy(into, bytes.data() + position, count);
  position += count;
  return static_cast<std::ptrdiff_t>(count);
}

std::ptrdiff_t memory_sink::write_some(const char* from, std::size_t size) {
  // Refused writes count too.
  ++writes;
  if (written.size() >= fail_at) return -1;
  const std::size_t count = std::min({size, chunk, fail_at - written.size()});
  if (written.size() + count > ceiling) {
    static_cast<void>(
        std::fprintf(stderr, "memory_sink: over %zu bytes written, without end\n", ceiling));
    std::abort();
  }
  written.append(from, count);
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace docsift::testing
