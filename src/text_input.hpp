#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace docsift {

// Where a text_reader gets its raw bytes: an open file, or memory in tests.
struct byte_source {
  virtual ~byte_source() = default;
  // Reads up to `size` bytes into `into`: the count read, 0 at the end, -1 on failure.
  virtual std::ptrdiff_t read_some(char* into, std::size_t size) = 0;
};

// The most bytes one line piece holds; a longer line is cut into several pieces.
inline constexpr std::size_t max_piece = 255;

// The smallest block a text_reader works with: room for a whole piece and more to read.
inline constexpr std::size_t min_block = 2 * max_piece;

// Reads a source as text, a line piece at a time, the same way on every system:
// carriage returns are dropped wherever they stand and a Ctrl-Z byte ends the text.
// A piece ends after a newline, after max_piece bytes, or where the text ends.
struct text_reader {
  // Reads from `source` through `block`, which must hold at least min_block bytes.
  text_reader(byte_source& source, std::span<char> block);

  // The next piece, valid until the next call; nothing once the text has ended or a read
  // has failed and every byte read before the failure has been handed out.
  std::optional<std::string_view> next_piece();

  // Whether a read from the source has failed; once set, it stays set.
  bool failed() const { return read_failed_; }

  // Whether taking a piece has met the end of the text.
  bool at_end() const { return at_end_; }

 private:
  std::string_view take(std::size_t length);
  void refill();
  std::size_t clean(char* bytes, std::size_t length);

  byte_source& source_;
  std::span<char> block_;
  std::size_t next_ = 0;    // first byte not yet handed out
  std::size_t filled_ = 0;  // end of the cleaned bytes in the block
  bool source_done_ = false;
  bool read_failed_ = false;
  bool at_end_ = false;
};

}  // namespace docsift
