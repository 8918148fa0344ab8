#include "text_input.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace docsift {

namespace {
constexpr char carriage_return = '\r';
constexpr char ctrl_z = '\x1a';
}  // namespace

text_reader::text_reader(byte_source& source, std::span<char> block)
    : source_(source), block_(block) {
  assert(block.size() >= min_block);
}

std::optional<std::string_view> text_reader::next_piece() {
  for (;;) {
    const char* start = block_.data() + next_;
    const std::size_t available = std::min(filled_ - next_, max_piece);
    if (const void* newline = std::memchr(start, '\n', available)) {
      return take(static_cast<const char*>(newline) - start + 1);
    }
    if (available == max_piece) return take(max_piece);
    if (source_done_) {
      // A failed read ends the text too, but it is an error, not the end of the file.
      at_end_ = !read_failed_;
      if (available == 0) return std::nullopt;
      return take(available);
    }
    refill();
  }
}

std::string_view text_reader::take(std::size_t length) {
  std::string_view piece(block_.data() + next_, length);
  next_ += length;
  return piece;
}

// Moves the short unread tail to the front of the block and reads once behind it. One read,
// not a loop: a terminal or a pipe may hold a whole line already, and waiting for more would
// stall it.
void text_reader::refill() {
  const std::size_t tail = filled_ - next_;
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
}

// Makes freshly read bytes into text: cuts them at a Ctrl-Z, which ends the text, and drops
// carriage returns. Both bytes are rare, so the common block costs two memchr scans.
std::size_t text_reader::clean(char* bytes, std::size_t length) {
  if (const void* end_of_text = std::memchr(bytes, ctrl_z, length)) {
    length = static_cast<const char*>(end_of_text) - bytes;
    source_done_ = true;
  }
  char* first_return = static_cast<char*>(std::memchr(bytes, carriage_return, length));
  if (first_return == nullptr) return length;
  char* const end = bytes + length;
  return std::remove(first_return, end, carriage_return) - bytes;
}

}  // namespace docsift
