/*
 * Gathers short texts in a caller-supplied buffer and passes them to the sink in order. Held bytes
 * go out before a text too large to hold, and the first sink failure stops all later sending.
 */
#include "text_output.hpp"

#include <cstring>

namespace docsift {

// inline_end_ is computed from mode_, so mode_ must stay declared before it.
text_output::text_output(byte_sink& sink, std::span<char> buffer, buffering mode)
    : sink_(sink),
      buffer_(buffer),
      mode_(buffer.empty() ? buffering::none : mode),
      inline_end_(mode_ == buffering::block ? buffer.size() + 1 : 0) {}

void text_output::write_through(std::string_view text) {
  if (failed_ || text.empty()) return;
  if (text.size() > buffer_.size() - held_) {
    flush();
    // Nothing is held now, so a text that would fill the buffer skips the copy.
    if (text.size() >= buffer_.size()) {
      send(text);
      return;
    }
  }
  std::memcpy(buffer_.data() + held_, text.data(), text.size());
  held_ += text.size();
  if (mode_ == buffering::line && std::memchr(text.data(), '\n', text.size()) != nullptr) flush();
}

void text_output::flush() {
  send({buffer_.data(), held_});
  held_ = 0;
}

// Loops over partial writes; a sink that fails drops this and every later write.
void text_output::send(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    const std::ptrdiff_t count = sink_.write_some(bytes.data(), bytes.size());
    if (count <= 0) {
      failed_ = true;
    } else {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
  }
}

}  // namespace docsift
