#include "read_ahead.hpp"

#include <cassert>
#include <cstring>
#include <system_error>

namespace docsift {

namespace {

// Waits this many turns, some tens of microseconds, for a read under way before sleeping:
// a read of a file in memory takes a few, and a sleep and a wake-up cost more than that.
constexpr int spin_limit = 4096;

// Tells the processor that this is a wait: it slows the loop and spares the other thread.
void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

read_ahead::read_ahead(std::size_t read_size)
    : read_size_(read_size),
      stride_((tail_room + read_size + piece_slack + 63) / 64 * 64),
      // Not filled in advance: a block's pages are touched by the read into it.
      memory_(std::make_unique_for_overwrite<text_block::cache_line[]>(ring_size * stride_ / 64)) {
  try {
    thread_ = std::thread(&read_ahead::read_blocks, this);
  } catch (const std::system_error&) {
    // No thread to be had, for want of memory or under a process limit: next_block() reads
    // every block itself.
  }
}

read_ahead::~read_ahead() {
  assert(source_ == nullptr && "stop_reading() first: the thread may be reading the source");
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void read_ahead::start_reading(byte_source& source) {
  {
    const std::lock_guard lock(mutex_);
    source_ = &source;
    claimed_ = 0;
    read_.store(0, std::memory_order_relaxed);
    freed_ = 0;
    source_ended_ = false;
    thread_asleep_ = false;
  }
  taken_ = 0;
  work_.notify_one();
}

void read_ahead::stop_reading() {
  std::unique_lock lock(mutex_);
  // A read under way is the thread's, and the source must outlive it.
  block_read_.wait(lock, [&] { return claimed_ == read_.load(std::memory_order_relaxed); });
  source_ = nullptr;
}

char* read_ahead::bytes_of(std::uint64_t index) const {
  char* const first = memory_[0].bytes;
  return first + index % ring_size * stride_ + tail_room;
}

// Under the lock: how many blocks may be read now, one after another. None while a read is
// under way, as reads take turns; and a block is read into only once the one it held has
// been freed.
std::uint64_t read_ahead::claimable() const {
  if (source_ == nullptr || source_ended_ || claimed_ != read_.load(std::memory_order_relaxed)) {
    return 0;
  }
  return freed_ + ring_size - claimed_;
}

// Reads block `index`, claimed under the lock, without it.
void read_ahead::read_claimed(std::unique_lock<std::mutex>& lock, std::uint64_t index) {
  byte_source& source = *source_;
  lock.unlock();
  const std::ptrdiff_t count = source.read_some(bytes_of(index), read_size_);
  lock.lock();
  counts_[index % ring_size] = count;
  if (count <= 0) source_ended_ = true;
  read_.store(index + 1, std::memory_order_release);
}

// Under the lock: wakes the thread where it sleeps and there are blocks enough to read.
void read_ahead::wake_thread_if_worth_it() {
  if (thread_asleep_ && claimable() >= wake_batch) {
    thread_asleep_ = false;
    work_.notify_one();
  }
}

// The thread: reads each block it may, and sleeps when it may not, until it is to end.
void read_ahead::read_blocks() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (claimable() > 0) {
      read_claimed(lock, claimed_++);
      block_read_.notify_one();
      continue;
    }
    thread_asleep_ = true;
    work_.wait(lock);
    thread_asleep_ = false;
  }
}

block_source::block read_ahead::next_block(std::string_view tail) {
  assert(tail.size() <= tail_room);
  const std::uint64_t index = taken_++;
  std::unique_lock lock(mutex_);
  while (read_.load(std::memory_order_relaxed) <= index) {
    if (claimed_ == index) {
      // Nobody is reading it: read here, rather than wait for the thread to wake.
      read_claimed(lock, claimed_++);
      wake_thread_if_worth_it();
      break;
    }
    // The thread is reading it, and will be done in a moment.
    lock.unlock();
    for (int spins = 0; spins < spin_limit && read_.load(std::memory_order_acquire) <= index;
         ++spins) {
      pause();
    }
    lock.lock();
    block_read_.wait(lock, [&] { return read_.load(std::memory_order_relaxed) > index; });
  }
  const std::ptrdiff_t count = counts_[index % ring_size];
  char* const text = bytes_of(index) - tail.size();
  std::memcpy(text, tail.data(), tail.size());
  // The tail was the last of the block before: that block may be read into again.
  if (index > 0) {
    freed_ = index;
    wake_thread_if_worth_it();
  }
  return {text, count};
}

}  // namespace docsift
