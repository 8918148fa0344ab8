#include "scanner.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "messages.hpp"

namespace docsift {

namespace {

static_assert(text_slack >= copy_slack, "a piece is copied in moves that read past its end");
static_assert(start_marker.size() < max_piece && end_marker.size() < max_piece);
static_assert(std::size_t{2} * 64 <= max_piece, "a newline of this word or the next ends a piece");

// Where the piece at `at` ends: behind the first newline within max_piece bytes, else
// max_piece bytes on, or at `size` where the text read so far ends first.
std::size_t piece_end(const std::uint64_t* newline_bits, std::size_t at, std::size_t size) {
  const std::size_t reach = std::min(size, at + max_piece);
  std::uint64_t newlines = newline_bits[at / 64] & ~std::uint64_t{0} << (at % 64);
  for (std::size_t word = at / 64; word * 64 < reach; newlines = newline_bits[++word]) {
    if (newlines != 0) {
      return std::min(reach, word * 64 + static_cast<std::size_t>(std::countr_zero(newlines)) + 1);
    }
  }
  return reach;
}

// Whether the piece at `at`, which ends at `end`, may go on past the text read so far.
bool may_go_on(const char* text, std::size_t at, std::size_t end, std::size_t size) {
  return end == size && end - at < max_piece && (end == at || text[end - 1] != '\n');
}

// Where the piece that holds the byte `at` begins, a piece beginning at `from`: behind the
// last newline before it, or at `from`, and every max_piece bytes from there.
std::size_t piece_holding(const char* text, std::size_t from, std::size_t at) {
  std::size_t line = at;
  while (line > from && text[line - 1] != '\n')
    --line;
  return at - (at - line) % max_piece;
}

// The eight bytes at `bytes` as a word, for comparing.
std::uint64_t word_at(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Writes the body indent and `length` bytes of `text` at `to`, which it moves on: eight bytes
// of spaces in one move, five of them kept, and the text in whole 64-byte moves.
void copy_body_line(char*& to, const char* text, std::size_t length) {
  std::memcpy(to, "        ", 8);
  copy_padded(to + body_indent.size(), text, length);
  to += body_indent.size() + length;
}

bool read_failed(std::string_view file_name, text_output& errors) {
  report_read_error(errors, file_name);
  return false;
}

}  // namespace

// One walk over the pieces of each block, in either state. Seeking, it passes from one mark
// (where the start marker's first three bytes stand) to the next and looks closer only at
// those; copying, from one newline to the next. A piece that may go on past the block, and
// only such a piece, waits for the next read.
bool extract_sections(byte_source& source, text_block& block, std::string_view file_name,
                      text_output& out, text_output& errors, const line_scan& scan) {
  text_reader reader(source, block, start_marker.data(), scan);
  reader.refill(0);
  const std::uint64_t end_word = word_at(end_marker.data());
  std::size_t at = 0;         // where the next piece starts
  bool copying = false;       // within a section
  bool marker_piece = false;  // the piece at `at` is the start marker's own, not copied
  for (;; reader.refill(std::exchange(at, 0))) {
    const char* const text = reader.text();
    const std::size_t size = reader.size();
    const std::uint64_t* const newline_bits = reader.newline_bits();
    const std::uint64_t* const mark_bits = reader.mark_bits();
    const bool ended = reader.ended();
    const bool nuls = reader.has_nul();
    // Body lines and separators go straight into the output's buffer while there is room.
    text_output::room room = out.free_room();
    const auto write = [&](std::string_view part) {
      if (part.size() <= static_cast<std::size_t>(room.end - room.at)) {
        room.at = std::copy(part.begin(), part.end(), room.at);
      } else {
        out.written_to(room.at);
        out.write(part);
        room = out.free_room();
      }
    };
    bool more = false;  // what is left of the block needs more text
    while (!more) {
      // Seeking. A mark counts where a piece starts and the whole marker follows; past the
      // last mark, the block's last piece is kept for the next read.
      const std::size_t words = (size + 63) / 64;
      std::size_t mark_word = at / 64;
      std::uint64_t marks = at < size ? mark_bits[mark_word] & ~std::uint64_t{0} << (at % 64) : 0;
      while (!copying) {
        while (marks == 0) {
          // Between sections most words hold no mark: passed four at a time.
          while (mark_word + 4 < words &&
                 (mark_bits[mark_word + 1] | mark_bits[mark_word + 2] | mark_bits[mark_word + 3] |
                  mark_bits[mark_word + 4]) == 0) {
            mark_word += 4;
          }
          if (++mark_word >= words) break;
          marks = mark_bits[mark_word];
        }
        if (marks == 0) {
          if (ended) {
            out.written_to(room.at);
            return !reader.failed() || read_failed(file_name, errors);
          }
          at = piece_holding(text, at, size);
          more = true;
          break;
        }
        const std::size_t mark = mark_word * 64 + static_cast<std::size_t>(std::countr_zero(marks));
        marks &= marks - 1;
        if (mark != at && text[mark - 1] != '\n' && piece_holding(text, at, mark) != mark) {
          continue;
        }
        const std::size_t end = piece_end(newline_bits, mark, size);
        if (end - mark < start_marker.size()) {
          // Too short to hold the marker, unless it goes on.
          if (ended || !may_go_on(text, mark, end, size)) continue;
          at = mark;
          more = true;
          break;
        }
        if (std::memcmp(text + mark, start_marker.data(), start_marker.size()) == 0) {
          // The marker's own piece is passed over, here where it is whole.
          marker_piece = !ended && may_go_on(text, mark, end, size);
          at = marker_piece ? mark : end;
          copying = true;
          break;
        }
      }
      // Copying: a piece ends after a newline within max_piece bytes of its start, or
      // max_piece bytes on in a longer line, or where the text ends.
      while (!more && copying) {
        // Whole lines within reach, the common case, in a loop of their own that tests what
        // can end it in one branch; anything else below, a piece at a time.
        std::size_t word = at / 64;
        std::uint64_t newlines =
            at < size ? newline_bits[word] & ~std::uint64_t{0} << (at % 64) : 0;
        while (!nuls && !marker_piece) {
          // Moving on to the next word is frequent and irregular: done without a branch.
          const std::uint64_t following = newline_bits[word + 1];
          const std::uint64_t word_done = std::uint64_t{0} - (newlines == 0);
          word -= word_done;
          newlines |= following & word_done;
          const std::size_t newline =
              word * 64 + static_cast<std::size_t>(std::countr_zero(newlines));
          // A newline found here, in the word that holds `at` or the next, ends a piece.
          const std::size_t length = newline + 1 - at;
          if ((newlines == 0) |
              (body_indent.size() + length > static_cast<std::size_t>(room.end - room.at))) {
            break;
          }
          // A piece that ends in a newline here and holds the end marker's first eight bytes
          // is longer than eight: the test of its ninth is enough.
          if (word_at(text + at) == end_word && text[at + 8] == end_marker[8]) {
            at = newline + 1;
            copying = false;
            break;
          }
          copy_body_line(room.at, text + at, length);
          at = newline + 1;
          newlines &= newlines - 1;
        }
        if (!copying) break;
        const std::size_t end = piece_end(newline_bits, at, size);
        if (may_go_on(text, at, end, size)) {
          if (!ended) {
            more = true;
            break;
          }
          if (end == at) {
            // The end of the file closes a section as an end marker does; a failed read
            // does not.
            if (!reader.failed()) write(separator);
            out.written_to(room.at);
            return !reader.failed() ? !out.failed() : read_failed(file_name, errors);
          }
        }
        const std::size_t start = at;
        at = end;
        if (marker_piece) {
          marker_piece = false;
        } else if (end - start >= end_marker.size() &&
                   std::memcmp(text + start, end_marker.data(), end_marker.size()) == 0) {
          copying = false;
        } else {
          // A NUL ends the text of its piece.
          std::size_t length = end - start;
          if (const void* nul = nuls ? std::memchr(text + start, '\0', length) : nullptr) {
            length = static_cast<std::size_t>(static_cast<const char*>(nul) - (text + start));
          }
          if (body_indent.size() + length <= static_cast<std::size_t>(room.end - room.at)) {
            copy_body_line(room.at, text + start, length);
          } else {
            write(body_indent);
            write({text + start, length});
          }
        }
      }
      if (!copying && !more) write(separator);
    }
    out.written_to(room.at);
    if (out.failed()) return false;
  }
}

}  // namespace docsift
