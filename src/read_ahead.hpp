#pragma once

#include <atomic>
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
// been taken.
//
// The thread only helps. A block that nobody is reading yet when it is asked for, because
// the thread has not been scheduled, or sleeps and is slow to wake, or there is none, is
// read by the caller, as a text_reader reads on its own; the reads of a source take turns
// and come in order either way. So a busy machine, or a file too short for the thread to
// start in time, costs little more than reading in one thread.
//
// One thread serves one source after another: between start_reading() and stop_reading(),
// it reads that source.
class read_ahead final : public block_source {
 public:
  // Blocks read ahead at most, besides the one the text_reader holds.
  static constexpr std::size_t ahead = 3;

  // Reads in reads of `read_size` bytes at most; starts the thread.
  explicit read_ahead(std::size_t read_size);
  // Ends the thread, which reads nothing by then, and waits for it.
  ~read_ahead() override;
  read_ahead(const read_ahead&) = delete;
  read_ahead& operator=(const read_ahead&) = delete;

  // Reads `source` from here on, from its first block.
  void start_reading(byte_source& source);
  // Stops reading the source, once a read of it under way has returned: it is not read
  // again, and may go.
  void stop_reading();

  block next_block(std::string_view tail) override;

 private:
  static constexpr std::size_t ring_size = ahead + 1;
  // Blocks free to read before a sleeping thread is woken: a wake-up costs a system call,
  // and the reads then come in a run.
  static constexpr std::size_t wake_batch = ring_size / 2;

  void read_blocks();
  void read_claimed(std::unique_lock<std::mutex>& lock, std::uint64_t index);
  std::uint64_t claimable() const;
  void wake_thread_if_worth_it();
  char* bytes_of(std::uint64_t index) const;

  const std::size_t read_size_;
  const std::size_t stride_;  // bytes from one block of the ring to the next
  std::unique_ptr<text_block::cache_line[]> memory_;
  std::uint64_t taken_ = 0;  // blocks handed over; next_block's own

  std::mutex mutex_;
  std::condition_variable block_read_;  // a read has returned
  std::condition_variable work_;        // the thread may have something to read, or is to end
  // Under mutex_: the source; what each block's read returned; the reads begun, one more
  // than those returned while one is under way; the reads returned (also read without the
  // lock by a caller that waits for a read under way); the blocks that may be read into
  // again (all below this); whether a read has met the end of the source or failed,
  // whether the thread sleeps, and whether it is to end.
  byte_source* source_ = nullptr;
  std::ptrdiff_t counts_[ring_size] = {};
  std::uint64_t claimed_ = 0;
  std::atomic<std::uint64_t> read_ = 0;
  std::uint64_t freed_ = 0;
  bool source_ended_ = false;
  bool thread_asleep_ = false;
  bool ending_ = false;

  std::thread thread_;  // last: started once everything above is ready
};

}  // namespace docsift
