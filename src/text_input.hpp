#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "line_scan.hpp"

namespace docsift {

// Where a text_reader gets its raw bytes: an open file, or memory in tests.
struct byte_source {
  virtual ~byte_source() = default;
  // Reads up to `size` bytes into `into`: the count read, 0 at the end, -1 on failure.
  virtual std::ptrdiff_t read_some(char* into, std::size_t size) = 0;
};

// The most bytes one line piece holds; a longer line is cut into several pieces.
inline constexpr std::size_t max_piece = 255;

// Bytes behind the text of a block that are never filled and may be read, so that a piece
// can be copied in whole 64-byte moves.
inline constexpr std::size_t text_slack = 64;

// The least text a text_block holds: a whole piece and room to read more.
inline constexpr std::size_t min_block = 2 * max_piece;

// The memory a text_reader reads through, allocated once and used for one file after
// another: a block of text, with the slack behind it, and its index.
struct text_block {
  // Room for `room` bytes of text, at least min_block. Asked of malloc, which tells a
  // failure by its result: operator new would throw, which itself takes memory that may not
  // be there. allocated() says whether there was room.
  explicit text_block(std::size_t room);

  bool allocated() const { return memory_ != nullptr; }

  std::size_t capacity;
  char* text;  // starts on a cache line, so that it is indexed with aligned loads
  // A bit for each byte of text, as line_scan sets them, and two words more, left clear, so
  // that a walk over the bits may look a word past the text, and once more from there.
  std::uint64_t* newline_bits;
  std::uint64_t* mark_bits;

 private:
  struct release {
    void operator()(void* memory) const { std::free(memory); }
  };
  std::unique_ptr<void, release> memory_;
};

// Reads a source as text, a block at a time, the same way on every system: carriage returns
// are dropped wherever they stand and a Ctrl-Z byte ends the text. Each block is indexed as
// it is read (line_scan): where its newlines are, and where a mark of three bytes stands.
struct text_reader {
  // Reads from `source` through `block`, marking where the three bytes of `mark` stand.
  text_reader(byte_source& source, text_block& block, const char* mark,
              const line_scan& scan = fastest_line_scan());

  // Keeps the text from `keep` on (less than a piece), moved to the front of the block, and
  // reads once behind it; the block is then indexed. One read, not a loop: a terminal or a
  // pipe may hold a whole line already, and waiting for more would stall it.
  void refill(std::size_t keep);

  const char* text() const { return block_.text; }
  std::size_t size() const { return size_; }
  const std::uint64_t* newline_bits() const { return block_.newline_bits; }
  const std::uint64_t* mark_bits() const { return block_.mark_bits; }

  // Whether the block's text holds a NUL byte, which ends the text of its piece.
  bool has_nul() const { return has_nul_; }

  // Whether no more text will come: the source has ended, or a read from it has failed.
  bool ended() const { return ended_; }

  // Whether a read from the source has failed; once set, it stays set.
  bool failed() const { return failed_; }

 private:
  bool index();
  std::size_t clean(char* bytes, std::size_t length);

  byte_source& source_;
  text_block& block_;
  const char* mark_;
  const line_scan& scan_;
  std::size_t size_ = 0;
  bool has_nul_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace docsift
