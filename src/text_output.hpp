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

// An output stream that remembers whether any of its writes has failed. After a failure it
// drops everything, so a caller can test failed() whenever that suits it.
struct text_output {
  // Writes to `sink` through `buffer`, which may be empty for buffering::none.
  text_output(byte_sink& sink, std::span<char> buffer, buffering mode);

  // Writes `text`, or holds it for a later flush.
  void write(std::string_view text) {
    // The common case, inline: a short text into a block buffer with room for it. After a
    // failure it only fills the buffer, which is never sent.
    if (mode_ == buffering::block && text.size() <= buffer_.size() - held_) {
      std::memcpy(buffer_.data() + held_, text.data(), text.size());
      held_ += text.size();
    } else {
      write_through(text);
    }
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
  bool failed_ = false;
};

}  // namespace docsift
