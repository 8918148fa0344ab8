#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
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

  // The text of the next piece, valid until the next call: the piece up to its first NUL
  // byte, if it holds one. Nothing once the text has ended, or once a read has failed and
  // every byte read before the failure has been handed out.
  std::optional<std::string_view> next_piece() {
    // The common case, inline: a whole short line is in the block.
    if (const std::size_t length = line_piece_length()) return take(length);
    return next_piece_across_reads();
  }

  // Discards pieces up to the next one that begins with `marker`, a text of no more than
  // max_piece bytes without a newline, and returns that one; nothing where the text ends
  // first. The same as calling next_piece() until a piece begins with `marker`, only faster.
  std::optional<std::string_view> next_piece_beginning_with(std::string_view marker);

  // Whether a read from the source has failed; once set, it stays set.
  bool failed() const { return read_failed_; }

  // Whether taking a piece has met the end of the text.
  bool at_end() const { return at_end_; }

 private:
  std::optional<std::string_view> next_piece_across_reads();

  // The length of the next piece if a newline ends it within the block, or 0.
  std::size_t line_piece_length() const {
    const char* start = block_.data() + next_;
    const void* newline = std::memchr(start, '\n', std::min(filled_ - next_, max_piece));
    return newline == nullptr
               ? 0
               : static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
  }

  // Hands out the next `length` bytes as a piece. NUL bytes are rare, so the next one is
  // looked for only once the one before it has been passed.
  std::string_view take(std::size_t length) {
    const std::size_t start = next_;
    next_ += length;
    std::size_t text_end = next_;
    if (next_nul_ < next_) {
      text_end = next_nul_;
      next_nul_ = find_nul(next_);
    }
    return {block_.data() + start, text_end - start};
  }

  bool skip_to_piece_beginning_with(std::string_view marker);
  void skip_to(std::size_t position);
  void refill();
  std::size_t clean(char* bytes, std::size_t length);
  std::size_t find_nul(std::size_t from) const;

  byte_source& source_;
  std::span<char> block_;
  std::size_t next_ = 0;      // first byte not yet handed out
  std::size_t filled_ = 0;    // end of the cleaned bytes in the block
  std::size_t next_nul_ = 0;  // first NUL byte at or after next_, or filled_ if there is none
  bool source_done_ = false;
  bool read_failed_ = false;
  bool at_end_ = false;
};

}  // namespace docsift
