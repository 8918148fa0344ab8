#include "text_input.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>  // boyer_moore_horspool_searcher, where there is no memmem

namespace docsift {

namespace {

constexpr char carriage_return = '\r';
constexpr char ctrl_z = '\x1a';

// The first occurrence of `needle` in [begin, end), or null.
const char* find_bytes(const char* begin, const char* end, std::string_view needle) {
#ifdef _WIN32
  const char* found =
      std::search(begin, end, std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  return found == end ? nullptr : found;
#else
  return static_cast<const char*>(
      memmem(begin, static_cast<std::size_t>(end - begin), needle.data(), needle.size()));
#endif
}

}  // namespace

text_reader::text_reader(byte_source& source, std::span<char> block)
    : source_(source), block_(block) {
  assert(block.size() >= min_block);
}

// The rest of next_piece(), once no newline has been found within reach: the piece is
// max_piece bytes of a long line, or the last of the text, or it needs more bytes read.
std::optional<std::string_view> text_reader::next_piece_across_reads() {
  for (;;) {
    const std::size_t available = std::min(filled_ - next_, max_piece);
    if (available == max_piece) return take(max_piece);
    if (source_done_) {
      // A failed read ends the text too, but it is an error, not the end of the file.
      at_end_ = !read_failed_;
      if (available == 0) return std::nullopt;
      return take(available);
    }
    refill();
    if (const std::size_t length = line_piece_length()) return take(length);
  }
}

std::optional<std::string_view> text_reader::next_piece_beginning_with(std::string_view marker) {
  assert(marker.size() <= max_piece && marker.find('\n') == std::string_view::npos);
  for (;;) {
    if (skip_to_piece_beginning_with(marker)) return next_piece();
    if (source_done_) {
      // What is left is less than a piece and holds no marker.
      skip_to(filled_);
      at_end_ = !read_failed_;
      return std::nullopt;
    }
    refill();
  }
}

// Moves past unread pieces up to the first that begins with `marker`, and says whether it
// found one. Instead of cutting every line into pieces, it searches the block for the marker
// and keeps the occurrences that stand where a piece starts: at the start of a line, or a
// whole number of max_piece bytes into a long one. Where there is none, it stops at the last
// piece start, whose piece may still turn out to begin with the marker once more is read.
bool text_reader::skip_to_piece_beginning_with(std::string_view marker) {
  const char* const block = block_.data();
  // A piece start with no newline between it and `scanned`. Only what lies between the
  // previous position looked at and the next is looked at, so a long line costs no more
  // than short ones: it holds no newline, and short lines end close behind any position.
  std::size_t line_start = next_;
  std::size_t scanned = next_;
  auto follow_lines_to = [&](std::size_t at) {
    if (std::memchr(block + scanned, '\n', at - scanned) != nullptr) {
      line_start = at;
      while (block[line_start - 1] != '\n')
        --line_start;
    }
    scanned = at;
  };
  for (std::size_t from = next_;;) {
    const char* found = find_bytes(block + from, block + filled_, marker);
    if (found == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(found - block);
    follow_lines_to(at);
    if ((at - line_start) % max_piece == 0) {
      skip_to(at);
      return true;
    }
    // No piece starts before the next newline or the next max_piece step of this line.
    const std::size_t next_step = std::min(at + max_piece - (at - line_start) % max_piece, filled_);
    const void* newline = std::memchr(found, '\n', next_step - at);
    from = newline == nullptr
               ? next_step
               : static_cast<std::size_t>(static_cast<const char*>(newline) - block) + 1;
  }
  follow_lines_to(filled_);
  skip_to(line_start + (filled_ - line_start) / max_piece * max_piece);
  return false;
}

// Moves past unread bytes without handing them out.
void text_reader::skip_to(std::size_t position) {
  next_ = position;
  if (next_nul_ < next_) next_nul_ = find_nul(next_);
}

std::size_t text_reader::find_nul(std::size_t from) const {
  const void* nul = std::memchr(block_.data() + from, '\0', filled_ - from);
  return nul == nullptr ? filled_
                        : static_cast<std::size_t>(static_cast<const char*>(nul) - block_.data());
}

// Moves the short unread tail to the front of the block and reads once behind it. One read,
// not a loop: a terminal or a pipe may hold a whole line already, and waiting for more would
// stall it.
void text_reader::refill() {
  const std::size_t tail = filled_ - next_;
  const std::size_t nul_in_tail = next_nul_ - next_;
  std::memmove(block_.data(), block_.data() + next_, tail);
  next_ = 0;
  filled_ = tail;
  char* into = block_.data() + filled_;
  const std::ptrdiff_t count = source_.read_some(into, block_.size() - filled_);
  if (count < 0) {
    read_failed_ = true;
    source_done_ = true;
  } else if (count == 0) {
    source_done_ = true;
  } else {
    filled_ += clean(into, static_cast<std::size_t>(count));
  }
  next_nul_ = nul_in_tail < tail ? nul_in_tail : find_nul(tail);
}

// Makes freshly read bytes into text: cuts them at a Ctrl-Z, which ends the text, and drops
// carriage returns. Both bytes are rare, so the common block costs two memchr scans.
std::size_t text_reader::clean(char* bytes, std::size_t length) {
  if (const void* end_of_text = std::memchr(bytes, ctrl_z, length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(end_of_text) - bytes);
    source_done_ = true;
  }
  char* first_return = static_cast<char*>(std::memchr(bytes, carriage_return, length));
  if (first_return == nullptr) return length;
  char* const end = bytes + length;
  return static_cast<std::size_t>(std::remove(first_return, end, carriage_return) - bytes);
}

}  // namespace docsift
