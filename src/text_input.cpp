#include "text_input.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace docsift {

namespace {

constexpr char carriage_return = '\r';
constexpr char ctrl_z = '\x1a';

// Whether two short texts are the same. A marker is short: compared in two words where it
// can be, which is cheaper than a call.
bool same_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::size_t size = a.size();
  if (size >= 8 && size <= 16) {
    std::uint64_t words[4];
    std::memcpy(&words[0], a.data(), 8);
    std::memcpy(&words[1], a.data() + size - 8, 8);
    std::memcpy(&words[2], b.data(), 8);
    std::memcpy(&words[3], b.data() + size - 8, 8);
    return ((words[0] ^ words[2]) | (words[1] ^ words[3])) == 0;
  }
  if (size > 16) return std::memcmp(a.data(), b.data(), size) == 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

text_block::text_block(std::size_t room) : capacity(room) {
  assert(room >= min_block);
  // Not filled in advance: a short file touches only the pages it uses.
  const std::size_t text_size = (room + piece_slack + 63) / 64 * 64;
  const std::size_t newline_words = room / 64 + 3;
  const std::size_t start_words = room / 64 + 1;
  // Aligned by hand: Windows' C runtime has no aligned_alloc.
  memory_.reset(
      std::malloc(63 + text_size + (newline_words + start_words) * sizeof(std::uint64_t)));
  const auto start = reinterpret_cast<std::uintptr_t>(memory_.get());
  char* const memory = static_cast<char*>(memory_.get()) + (64 - start % 64) % 64;
  text = memory;
  newline_bits = reinterpret_cast<std::uint64_t*>(memory + text_size);
  start_bits = newline_bits + newline_words;
}

text_reader::text_reader(byte_source& source, text_block& block, const line_scan& scan)
    : source_(source), block_(block), scan_(scan) {}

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
  assert(!marker.empty() && marker.size() <= max_piece &&
         marker.find('\n') == std::string_view::npos);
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
// found one. Only the piece starts that the index marks are looked at. Where none of them
// holds the marker, it stops at the last piece start, from which the pieces that follow are
// counted; or at a piece that begins the marker as far as the block goes, which may turn out
// to hold it once more is read.
bool text_reader::skip_to_piece_beginning_with(std::string_view marker) {
  const std::string_view prefix = marker.substr(0, max_indexed_prefix);
  if (!same_bytes(prefix, {indexed_prefix_, indexed_prefix_size_})) {
    std::copy(prefix.begin(), prefix.end(), indexed_prefix_);
    indexed_prefix_size_ = prefix.size();
    index();
  }
  const char* const text = block_.text;
  const std::uint64_t* const start_bits = block_.start_bits;
  const std::size_t words = (filled_ + 63) / 64;
  std::size_t word = next_ / 64;
  std::uint64_t starts = next_ < filled_ ? start_bits[word] & ~std::uint64_t{0} << (next_ % 64) : 0;
  for (;;) {
    while (starts == 0) {
      // Between sections most words are empty: passed four at a time.
      while (word + 4 < words && (start_bits[word + 1] | start_bits[word + 2] |
                                  start_bits[word + 3] | start_bits[word + 4]) == 0) {
        word += 4;
      }
      if (++word >= words) {
        skip_to(last_piece_start());
        return false;
      }
      starts = start_bits[word];
    }
    const std::size_t piece = word * 64 + static_cast<std::size_t>(std::countr_zero(starts));
    const std::size_t available = std::min(filled_ - piece, marker.size());
    if (same_bytes({text + piece, available}, marker.substr(0, available))) {
      skip_to(piece);
      return available == marker.size();
    }
    starts &= starts - 1;
  }
}

// The last piece start at or after next_, which is one: behind the last newline, or next_
// itself, and then every max_piece bytes.
std::size_t text_reader::last_piece_start() const {
  const std::uint64_t* const newline_bits = block_.newline_bits;
  std::size_t line_start = next_;
  for (std::size_t word = (filled_ + 63) / 64; word-- > next_ / 64;) {
    std::uint64_t newlines = newline_bits[word];
    if (word == next_ / 64) newlines &= ~std::uint64_t{0} << (next_ % 64);
    if (newlines != 0) {
      line_start = word * 64 + 64 - static_cast<std::size_t>(std::countl_zero(newlines));
      break;
    }
  }
  return line_start + (filled_ - line_start) / max_piece * max_piece;
}

// Moves past unread bytes without handing them out.
void text_reader::skip_to(std::size_t position) {
  next_ = position;
  if (next_nul_ < next_) next_nul_ = find_nul(next_);
}

std::size_t text_reader::find_nul(std::size_t from) const {
  const char* const text = block_.text;
  const void* nul = std::memchr(text + from, '\0', filled_ - from);
  return nul == nullptr ? filled_ : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
}

// Indexes the whole block; says whether it holds a CR, Ctrl-Z or NUL.
bool text_reader::index() {
  const std::size_t words = (filled_ + 63) / 64;
  block_.newline_bits[words] = 0;
  block_.newline_bits[words + 1] = 0;
  return scan_.index_text(block_.text, filled_, indexed_prefix_, indexed_prefix_size_,
                          block_.newline_bits, block_.start_bits);
}

bool text_reader::read_first_block() {
  assert(filled_ == 0 && !source_done_ && !first_read_);
  first_read_ = source_.read_some(block_.text, block_.capacity);
  return *first_read_ >= 0;
}

// Moves the short unread tail to the front of the block, reads once behind it, and indexes
// the block. One read, not a loop: a terminal or a pipe may hold a whole line already, and
// waiting for more would stall it.
void text_reader::refill() {
  char* const text = block_.text;
  const std::size_t tail = filled_ - next_;
  const std::size_t nul_in_tail = next_nul_ - next_;
  std::memmove(text, text + next_, tail);
  next_ = 0;
  filled_ = tail;
  char* const into = text + tail;
  std::ptrdiff_t count = 0;
  if (first_read_) {
    count = *first_read_;  // read already, into the empty block
    first_read_.reset();
  } else {
    count = source_.read_some(into, block_.capacity - tail);
  }
  if (count < 0) {
    read_failed_ = true;
    source_done_ = true;
  } else if (count == 0) {
    source_done_ = true;
  }
  filled_ += static_cast<std::size_t>(std::max<std::ptrdiff_t>(count, 0));
  // The index finds whether the new bytes need cleaning, which is rare; the cleaned block
  // is indexed again.
  const bool plain = !index();
  if (!plain && count > 0) {
    filled_ = tail + clean(into, static_cast<std::size_t>(count));
    index();
  }
  next_nul_ = nul_in_tail < tail ? nul_in_tail : plain ? filled_ : find_nul(tail);
}

// Makes freshly read bytes into text: cuts them at a Ctrl-Z, which ends the text, and drops
// carriage returns.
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
