#pragma once

#include <optional>

#include "text_input.hpp"
#ifdef DOCSIFT_READER_THREAD
#include "read_ahead.hpp"
#endif

namespace docsift::testing {

// Whether this build can read ahead on a second thread.
#ifdef DOCSIFT_READER_THREAD
inline constexpr bool can_read_ahead = true;
#else
inline constexpr bool can_read_ahead = false;
#endif

// A text_reader of `source` through `block`, reading in the caller's thread, or where
// `ahead` (and the build can) on a second thread, as the program reads a large file.
class source_reading {
 public:
  source_reading(byte_source& source, text_block& block, const line_scan& scan,
                 [[maybe_unused]] bool ahead) {
#ifdef DOCSIFT_READER_THREAD
    if (ahead) {
      ahead_.emplace(block.capacity - block_source::tail_room);
      ahead_->start_reading(source);
      reader_.emplace(*ahead_, block, scan);
      return;
    }
#endif
    reader_.emplace(source, block, scan);
  }
  ~source_reading() {
#ifdef DOCSIFT_READER_THREAD
    if (ahead_) ahead_->stop_reading();
#endif
  }
  source_reading(const source_reading&) = delete;
  source_reading& operator=(const source_reading&) = delete;

  text_reader& reader() {
    return *reader_;
  }

 private:
#ifdef DOCSIFT_READER_THREAD
  std::optional<read_ahead> ahead_;
#endif
  std::optional<text_reader> reader_;
};

}  // namespace docsift::testing
