#include "read_ahead.hpp"

#include <cassert>
#include <cstring>
#include <system_error>

namespace docsift {

read_ahead::read_ahead(byte_source& source, std::size_t read_size)
    : source_(source),
      read_size_(read_size),
      stride_((tail_room + read_size + piece_slack + 63) / 64 * 64),
      // Not filled in advance: a block's pages are touched by the read into it.
      memory_(std::make_unique_for_overwrite<text_block::cache_line[]>(ring_size * stride_ / 64)) {
  try {
    thread_ = std::thread(&read_ahead::read_blocks, this);
  } catch (const std::system_error&) {
    // No thread to be had, for want of memory or under a process limit: next_block reads.
  }
}

read_ahead::~read_ahead() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  block_freed_.notify_one();
  thread_.join();
}

char* read_ahead::bytes_of(std::uint64_t index) const {
  char* const first = memory_[0].bytes;
  return first + index % ring_size * stride_ + tail_room;
}

// The thread: reads each block once the reader has freed it, until the end, a failure or
// a stop.
void read_ahead::read_blocks() {
  for (std::uint64_t index = 0;; ++index) {
    {
      std::unique_lock lock(mutex_);
      block_freed_.wait(lock, [&] { return stopping_ || index < freed_ + ring_size; });
      if (stopping_) return;
    }
    const std::ptrdiff_t count = source_.read_some(bytes_of(index), read_size_);
    {
      const std::lock_guard lock(mutex_);
      counts_[index % ring_size] = count;
      read_ = index + 1;
    }
    block_read_.notify_one();
    if (count <= 0) return;
  }
}

block_source::block read_ahead::next_block(std::string_view tail) {
  assert(tail.size() <= tail_room);
  const std::uint64_t index = taken_++;
  char* const bytes = bytes_of(index);
  std::ptrdiff_t count = 0;
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    block_read_.wait(lock, [&] { return read_ > index; });
    count = counts_[index % ring_size];
  } else {
    count = source_.read_some(bytes, read_size_);
  }
  char* const text = bytes - tail.size();
  std::memcpy(text, tail.data(), tail.size());
  // The tail was the last of the block before: that block may be read into again.
  if (thread_.joinable() && index > 0) {
    {
      const std::lock_guard lock(mutex_);
      freed_ = index;
    }
    block_freed_.notify_one();
  }
  return {text, count};
}

}  // namespace docsift
