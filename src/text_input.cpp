#include "text_input.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace docsift {

text_block::text_block(std::size_t room) : capacity(room) {
  assert(room >= min_block);
  // Not filled in advance: a short file touches only the pages it uses.
  const std::size_t text_size = (room + text_slack + 63) / 64 * 64;
  const std::size_t words = room / 64 + 3;
  // Aligned by hand: Windows' C runtime has no aligned_alloc.
  memory_.reset(std::malloc(63 + text_size + 2 * words * sizeof(std::uint64_t)));
  const auto start = reinterpret_cast<std::uintptr_t>(memory_.get());
  text = static_cast<char*>(memory_.get()) + (64 - start % 64) % 64;
  newline_bits = reinterpret_cast<std::uint64_t*>(text + text_size);
  mark_bits = newline_bits + words;
}

text_reader::text_reader(byte_source& source, text_block& block, const char* mark,
                         const line_scan& scan)
    : source_(source), block_(block), mark_(mark), scan_(scan) {}

void text_reader::refill(std::size_t keep) {
  assert(keep <= size_ && size_ - keep < max_piece && !ended_);
  char* const start = block_.text;
  const std::size_t tail = size_ - keep;
  std::memmove(start, start + keep, tail);
  char* const into = start + tail;
  const std::ptrdiff_t count = source_.read_some(into, block_.capacity - tail);
  failed_ = count < 0;
  ended_ = count <= 0;
  size_ = tail + static_cast<std::size_t>(std::max<std::ptrdiff_t>(count, 0));
  // The index finds whether the text needs cleaning, which is rare; the cleaned block is
  // indexed again. Then only a NUL can be left of what it looks for, in the new bytes or in
  // the tail, which was cleaned when it was read.
  has_nul_ = index();
  if (has_nul_) {
    if (count > 0) {
      const std::size_t cleaned = tail + clean(into, static_cast<std::size_t>(count));
      if (cleaned != size_) {
        size_ = cleaned;
        index();
      }
    }
    has_nul_ = std::memchr(start, '\0', size_) != nullptr;
  }
}

// Indexes the block's text; says whether it holds a CR, Ctrl-Z or NUL.
bool text_reader::index() {
  const std::size_t words = (size_ + 63) / 64;
  for (std::size_t clear = words; clear < words + 2; ++clear) {
    block_.newline_bits[clear] = 0;
    block_.mark_bits[clear] = 0;
  }
  return scan_.index_text(block_.text, size_, mark_, block_.newline_bits, block_.mark_bits);
}

// Makes freshly read bytes into text: cuts them at a Ctrl-Z, which ends the text, and drops
// carriage returns.
std::size_t text_reader::clean(char* bytes, std::size_t length) {
  if (const void* end_of_text = std::memchr(bytes, '\x1a', length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(end_of_text) - bytes);
    ended_ = true;
  }
  char* first_return = static_cast<char*>(std::memchr(bytes, '\r', length));
  if (first_return == nullptr) return length;
  char* const end = bytes + length;
  return static_cast<std::size_t>(std::remove(first_return, end, '\r') - bytes);
}

}  // namespace docsift
