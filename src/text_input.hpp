#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "line_scan.hpp"

namespace docsift {

// Where a text_reader gets its raw bytes: an open file, or memory in tests.
struct byte_source {
  virtual ~byte_source() = default;
  // Reads up to `size` bytes into `into`: the count read, 0 at the end, -1 on failure.
  virtual std::ptrdiff_t read_some(char* into, std::size_t size) = 0;
};

// Bytes behind its text that a text_block keeps and a text_reader never fills, so that at
// least this many can be read behind every piece it hands out: enough to copy a piece in
// whole 64-byte moves.
inline constexpr std::size_t piece_slack = 64;

// The least text a text_block holds: a whole piece and room to read more.
inline constexpr std::size_t min_block = 2 * max_piece;

// The memory a text_reader reads through, allocated once and used for one file after
// another: a block of text, with the slack behind it, and an index of the block's lines.
struct text_block {
  // Room for `room` bytes of text, at least min_block. Asked of malloc, which tells a
  // failure by its result: operator new would throw, which itself takes memory that may not
  // be there. allocated() says whether there was room.
  explicit text_block(std::size_t room);

  bool allocated() const { return memory_ != nullptr; }

  std::size_t capacity;
  char* text;  // starts on a cache line, so that it is indexed with aligned loads
  // A bit for each byte of text, and two more words that are left clear, so that a walk
  // over the bits may look one word ahead.
  std::uint64_t* newline_bits;
  std::uint64_t* start_bits;  // a bit for each byte of text

 private:
  struct release {
    void operator()(void* memory) const { std::free(memory); }
  };
  std::unique_ptr<void, release> memory_;
};

// Reads a source as text, a line piece at a time, the same way on every system:
// carriage returns are dropped wherever they stand and a Ctrl-Z byte ends the text.
// A piece ends after a newline, after max_piece bytes, or where the text ends.
//
// Each block read is indexed in one pass (see line_scan): where its newlines are, and which
// piece starts may begin the marker last looked for. The pieces are then cut from the bits.
struct text_reader {
  // Reads from `source` through `block`, indexing it with `scan`.
  text_reader(byte_source& source, text_block& block, const line_scan& scan = fastest_line_scan());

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

  // Hands each piece to `each` up to the next one that begins with `marker`, and returns
  // that one; nothing where the text ends first, or where `each` returns false to stop.
  // The same as calling next_piece() until a piece begins with `marker`, only faster.
  template <typename Each>
  std::optional<std::string_view> for_each_piece_before(std::string_view marker, Each each) {
    // A piece is told from the marker by its length and its first eight bytes, in one test:
    // a branch on the length alone is hard to predict where short and long lines alternate.
    // The eight bytes are read even where the piece is shorter, from the slack behind it.
    std::uint64_t marker_word = 0;
    const bool long_marker = marker.size() >= sizeof marker_word;
    if (long_marker) std::memcpy(&marker_word, marker.data(), sizeof marker_word);
    for (;;) {
      // The common case: whole lines in the block, with no NUL among them. The walk keeps
      // its state in locals, which stay in registers while `each` writes.
      const char* const text = block_.text;
      const std::uint64_t* const newline_bits = block_.newline_bits;
      const std::size_t stop = std::min(filled_, next_nul_);
      std::size_t at = next_;
      std::size_t word = at / 64;
      std::uint64_t newlines = at < stop ? newline_bits[word] & ~std::uint64_t{0} << (at % 64) : 0;
      for (;;) {
        // Moving on to the next word is frequent and irregular: done without a branch.
        const std::uint64_t following = newline_bits[word + 1];
        // Arithmetic, as a conditional expression is compiled into a branch here.
        const std::uint64_t word_done = std::uint64_t{0} - (newlines == 0);
        word -= word_done;
        newlines |= following & word_done;
        if (newlines == 0) {
          // A line across several words, or none within reach.
          if ((word + 1) * 64 >= std::min(stop, at + max_piece)) break;
          newlines = newline_bits[++word];
          continue;
        }
        const std::size_t newline =
            word * 64 + static_cast<std::size_t>(std::countr_zero(newlines));
        if (newline >= stop || newline - at >= max_piece) break;
        newlines &= newlines - 1;
        const std::string_view piece(text + at, newline + 1 - at);
        at = newline + 1;
        std::uint64_t first_word;
        std::memcpy(&first_word, piece.data(), sizeof first_word);
        const std::uint64_t unlike_marker =
            (long_marker ? first_word ^ marker_word : 0) | (piece.size() < marker.size());
        if (unlike_marker == 0 && piece.starts_with(marker)) {
          next_ = at;
          return piece;
        }
        if (!each(piece)) {
          next_ = at;
          return std::nullopt;
        }
      }
      next_ = at;
      // Anything else, a piece at a time: a long line, a NUL, the end of the block.
      const std::optional<std::string_view> piece = next_piece();
      if (!piece || piece->starts_with(marker)) return piece;
      if (!each(*piece)) return std::nullopt;
    }
  }

  // Makes the source's first read now, before any piece is asked for, and says whether it
  // succeeded; the pieces then come from it as from any read. For a caller that must tell
  // a source whose first read fails, such as a folder, from one that opens.
  bool read_first_block();

  // Whether a read from the source has failed; once set, it stays set.
  bool failed() const { return read_failed_; }

  // Whether taking a piece has met the end of the text.
  bool at_end() const { return at_end_; }

 private:
  std::optional<std::string_view> next_piece_across_reads();

  // The length of the next piece if a newline ends it within the block, or 0.
  std::size_t line_piece_length() const {
    const std::size_t reach = std::min(filled_ - next_, max_piece);
    if (reach == 0) return 0;
    const std::uint64_t* const newline_bits = block_.newline_bits;
    std::size_t word = next_ / 64;
    std::uint64_t newlines = newline_bits[word] >> (next_ % 64);
    std::size_t length = 0;  // from next_ to the first byte that `newlines` stands for
    while (newlines == 0) {
      length = (word + 1) * 64 - next_;
      if (length >= reach) return 0;
      newlines = newline_bits[++word];
    }
    length += static_cast<std::size_t>(std::countr_zero(newlines)) + 1;
    return length <= reach ? length : 0;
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
    return {block_.text + start, text_end - start};
  }

  bool skip_to_piece_beginning_with(std::string_view marker);
  std::size_t last_piece_start() const;
  void skip_to(std::size_t position);
  void refill();
  bool index();
  std::size_t clean(char* bytes, std::size_t length);
  std::size_t find_nul(std::size_t from) const;

  byte_source& source_;
  text_block& block_;
  const line_scan& scan_;
  std::size_t next_ = 0;      // first byte not yet handed out
  std::size_t filled_ = 0;    // end of the cleaned bytes in the block
  std::size_t next_nul_ = 0;  // first NUL byte at or after next_, or filled_ if there is none
  // The marker prefix that the start bits stand for; none before the first search.
  char indexed_prefix_[max_indexed_prefix] = {};
  std::size_t indexed_prefix_size_ = 0;
  // What read_first_block() read, until the reader takes it as its first read.
  std::optional<std::ptrdiff_t> first_read_;
  bool source_done_ = false;
  bool read_failed_ = false;
  bool at_end_ = false;
};

}  // namespace docsift
