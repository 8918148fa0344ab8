// The block index on 64-bit words, eight bytes a step, for every processor: the same walk as
// the vector versions (line_scan_windowed.hpp) over a window of eight words, in plain C++.

#include <bit>
#include <cstdint>
#include <cstring>

#include "line_scan_windowed.hpp"

namespace docsift {

namespace {

constexpr std::uint64_t each_byte(unsigned char byte) {
  return std::uint64_t{0x0101010101010101} * byte;
}
constexpr std::uint64_t low_bits = each_byte(0x7F);
constexpr std::uint64_t high_bits = each_byte(0x80);

// The word with its bytes in the opposite order, in three rounds of swapping halves, which
// compilers make one instruction.
constexpr std::uint64_t byte_swapped(std::uint64_t word) {
  word = (word & 0x00FF00FF00FF00FF) << 8 | (word >> 8 & 0x00FF00FF00FF00FF);
  word = (word & 0x0000FFFF0000FFFF) << 16 | (word >> 16 & 0x0000FFFF0000FFFF);
  return word << 32 | word >> 32;
}
static_assert(byte_swapped(0x0102030405060708) == 0x0807060504030201);

// Eight bytes as a word, the first in its lowest byte, whatever the processor's byte order.
std::uint64_t load_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = byte_swapped(word);
  return word;
}

// Eight words' high bits as one mask: byte i of word k to bit 8k + i. Multiplied by this
// number, a word that holds only high bits moves the high bit of its byte i to bit 56 + i.
std::uint64_t gather_high_bits(const std::uint64_t (&words)[8]) {
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 8; ++k)
    mask |= ((words[k] & high_bits) * 0x0002040810204081 >> 56) << (8 * k);
  return mask;
}

// Whether 64 bytes hold a carriage return, a Ctrl-Z or a NUL, byte by byte.
bool has_special(const char* bytes) {
  bool seen = false;
  for (std::size_t i = 0; i < 64; ++i)
    seen |= bytes[i] == '\r' || bytes[i] == '\x1a' || bytes[i] == '\0';
  return seen;
}

struct swar_window {
  explicit swar_window(const char* bytes) : bytes_(bytes) {}

  // The bytes equal to `byte`, which is below 0x80. Of a word with its high bits cleared,
  // XOR-ed with the wanted byte, adding 0x7F to each byte carries into its high bit exactly
  // where a low bit differs; OR-ing the word's own high bits back in leaves a high bit clear
  // exactly where the byte is the wanted one. No byte carries into the next.
  std::uint64_t equal(char byte) const {
    const std::uint64_t wanted = each_byte(static_cast<unsigned char>(byte));
    std::uint64_t unequal[8];
    for (std::size_t k = 0; k < 8; ++k) {
      const std::uint64_t word = load_word(bytes_ + 8 * k);
      unequal[k] = (((word & low_bits) ^ wanted) + low_bits) | word;
    }
    return ~gather_high_bits(unequal);
  }

  // Piece starts are few, a line's worth: each is looked at alone.
  std::uint64_t equal_where(std::uint64_t mask, char byte) const {
    std::uint64_t found = 0;
    for (; mask != 0; mask &= mask - 1) {
      const std::uint64_t lowest = mask & (~mask + 1);
      found |= bytes_[std::countr_zero(mask)] == byte ? lowest : 0;
    }
    return found;
  }

  // A CR, Ctrl-Z or NUL is a control byte (below 0x20) that is not 0x08 to 0x0A, which
  // takes in the tab and the newline, both common. Both tests run on every byte at once;
  // the rare window where they meet, as another control byte would, is looked at closely.
  struct specials_seen {
    void add(const swar_window& window) {
      std::uint64_t maybe = 0;
      for (std::size_t k = 0; k < 8; ++k) {
        const std::uint64_t word = load_word(window.bytes_ + 8 * k);
        const std::uint64_t low = word & low_bits;
        const std::uint64_t not_control = (low + each_byte(0x60)) | word;
        const std::uint64_t not_tab_or_newline = (low ^ each_byte(0x08)) + each_byte(0x7D);
        maybe |= not_tab_or_newline & ~not_control;
      }
      if ((maybe & high_bits) != 0) seen = seen || has_special(window.bytes_);
    }
    bool any() const { return seen; }

    bool seen = false;
  };

 private:
  const char* bytes_;
};

}  // namespace

extern constinit const line_scan swar_line_scan = windowed::scan_with<swar_window>("swar");

}  // namespace docsift
