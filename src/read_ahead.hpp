#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "text_input.hpp"

namespace docsift {

// Reads a source on a thread of its own, ahead of the text_reader that takes its blocks, so
// that the system's copy of the file into memory overlaps the scan and the writes. The
// blocks go round a small ring, each filled by one read and handed over whole, in order,
// with what the read returned: a failed read is seen only once every block before it has
// been taken. Where no thread starts, each block is read when it is asked for.
class read_ahead final : public block_source {
 public:
  // Blocks read ahead at most, besides the one the reader holds.
  static constexpr std::size_t ahead = 3;

  // Reads `source` in reads of `read_size` bytes at most.
  read_ahead(byte_source& source, std::size_t read_size);
  // Stops reading, once the read under way returns, and waits for the thread.
  ~read_ahead() override;
  read_ahead(const read_ahead&) = delete;
  read_ahead& operator=(const read_ahead&) = delete;

  block next_block(std::string_view tail) override;

 private:
  static constexpr std::size_t ring_size = ahead + 1;

  void read_blocks();
  char* bytes_of(std::uint64_t index) const;

  byte_source& source_;
  const std::size_t read_size_;
  const std::size_t stride_;  // bytes from one block of the ring to the next
  std::unique_ptr<text_block::cache_line[]> memory_;
  std::uint64_t taken_ = 0;  // blocks handed over; the reader's own

  std::mutex mutex_;
  std::condition_variable block_read_;
  std::condition_variable block_freed_;
  // Under mutex_: what each block's read returned, the blocks read, the blocks that may be
  // read into again (all below this), and whether reading is to stop.
  std::ptrdiff_t counts_[ring_size] = {};
  std::uint64_t read_ = 0;
  std::uint64_t freed_ = 0;
  bool stopping_ = false;

  std::thread thread_;  // last: started once everything above is ready
};

}  // namespace docsift
