#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace docsift {

// Where a text_output's bytes go: an open file, or memory in tests.
struct byte_sink {
  virtual ~byte_sink() = default;
  // Writes up to `size` bytes from `from`: the count written, or -1 on failure.
  virtual std::ptrdiff_t write_some(const char* from, std::size_t size) = 0;
};

// When a text_output passes what it holds on to its sink.
enum class buffering {
  none,   // at once: each write reaches the sink whole
  line,   // at the end of every write that holds a newline
  block,  // when the buffer is full
};

// Bytes behind a text that copy_padded() reads, and behind what it copies that it
// overwrites: what copying in whole 64-byte moves takes.
inline constexpr std::size_t copy_slack = 64;

// Copies `size` bytes, and whatever follows them up to the next multiple of 64: lines are
// short, and one fixed-size move copies most of them without a branch on their length.
inline void copy_padded(char* to, const char* from, std::size_t size) {
  std::memcpy(to, from, copy_slack);
  for (std::size_t done = copy_slack; done < size; done += copy_slack)
    std::memcpy(to + done, from + done, copy_slack);
}

// An output stream that remembers whether any of its writes has failed. After a failure it
// drops everything, so a caller can test failed() whenever that suits it.
struct text_output {
  // Writes to `sink` through `buffer`, which may be empty for buffering::none.
  text_output(byte_sink& sink, std::span<char> buffer, buffering mode);

  // Writes `text`, or holds it for a later flush.
  void write(std::string_view text) {
    // The common case, inline: a short text into a block buffer with room for it. After a
    // failure it only fills the buffer, which is never sent.
    if (held_ + text.size() < inline_end_) {
      std::memcpy(buffer_.data() + held_, text.data(), text.size());
      held_ += text.size();
    } else {
      write_through(text);
    }
  }

  // Where a caller that writes many short texts in a loop writes them straight into the
  // buffer, in block mode: from `at` and up to `end`, behind which copy_slack bytes may be
  // overwritten. Empty (at == end) in the other modes and after a failure. A caller that
  // wrote there hands the cursor back by written_to() before any other call.
  struct room {
    char* at;
    char* end;
  };
  room free_room() {
    if (inline_end_ == 0 || failed_ || buffer_.size() < held_ + copy_slack) return {};
    return {buffer_.data() + held_, buffer_.data() + buffer_.size() - copy_slack};
  }
  void written_to(const char* at) {
    if (at != nullptr) held_ = static_cast<std::size_t>(at - buffer_.data());
  }

  // Passes everything held on to the sink.
  void flush();

  // Whether a write to the sink has failed; once set, it stays set.
  bool failed() const { return failed_; }

 private:
  void write_through(std::string_view text);
  void send(std::string_view bytes);

  byte_sink& sink_;
  std::span<char> buffer_;
  std::size_t held_ = 0;
  buffering mode_;
  // One past how far inline writes may fill the buffer: all of it when buffering by block.
  // Otherwise 0, so that no write is inline and each goes where the mode is looked at.
  std::size_t inline_end_;
  bool failed_ = false;
};

}  // namespace docsift
