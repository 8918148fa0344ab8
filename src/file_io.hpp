#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text_input.hpp"
#include "text_output.hpp"

namespace docsift {

// Makes sure descriptors 0, 1 and 2 are open, so that no source file opened later takes the
// place of a closed standard stream. A stream found closed is opened on the null device for
// reading only, so that writing to it fails and is reported.
void reserve_standard_streams();

// The file that standard output writes to, where that is a regular file, so that no source
// reads back what docsift wrote there: which file it is, asked of the system once, when
// first needed.
struct output_file {
  explicit output_file(int descriptor) : descriptor_(descriptor) {}

  // Whether the open file `source` is that file.
  bool is(int source);

 private:
  int descriptor_;
  bool known_ = false;
  bool regular_ = false;
  std::uint64_t device_ = 0;  // in the system's own numbers
  std::uint64_t file_ = 0;
};

// A source named on the command line, read as a byte_source and closed when it goes: the
// one place that tells a source that opened from one that did not, and from standard
// output's own file.
struct source_file final : byte_source {
  // Opens the file `name`, which is followed by a NUL as a C string is, and makes its first
  // read into `first_block`: a folder opens on Linux, and is told by that read failing,
  // before anything is scanned (elsewhere, where reading a folder may succeed, it is told as
  // it opens). A name that holds a NUL names no file. On Windows the name is WTF-8.
  source_file(std::string_view name, std::span<char> first_block, output_file& output);
  ~source_file() override;
  source_file(const source_file&) = delete;
  source_file& operator=(const source_file&) = delete;

  // Whether the file opened: not where it does not exist, cannot be read, or is a folder.
  bool opened() const { return descriptor_ >= 0; }

  // The first call hands over the read made at opening, into `first_block`, where it asks to
  // read. Standard output's own file is read no further once a read could return what
  // docsift has written to it since, any read after the first: it reads as ended.
  std::ptrdiff_t read_some(char* into, std::size_t size) override {
    if (!first_handed_) {
      first_handed_ = true;
      return into == first_block_.data() && size == first_block_.size() ? first_read_ : -1;
    }
    const std::ptrdiff_t count = read_file(into, size);
    if (count > 0 && !output_checked_) {
      output_checked_ = true;
      is_output_ = output_.is(descriptor_);
      if (is_output_) return 0;
    }
    return count;
  }

  // Whether the file was found to be standard output's, and so not read to its end.
  bool is_output() const { return is_output_; }

 private:
  std::ptrdiff_t read_file(char* into, std::size_t size) const;

  int descriptor_ = -1;
  output_file& output_;
  std::span<char> first_block_;
  std::ptrdiff_t first_read_ = -1;
  bool first_handed_ = false;
  bool output_checked_ = false;
  bool is_output_ = false;
};

// What a descriptor_sink carries: the sources' own bytes, or the messages, which are UTF-8
// and which a Windows console is given in its own wide characters, so that names read right.
enum class text_kind { bytes, messages };

// A descriptor written as a byte_sink; it stays open.
struct descriptor_sink final : byte_sink {
  explicit descriptor_sink(int descriptor, text_kind kind = text_kind::bytes);

  // Writes to the descriptor. Before the first write of a whole block into a pipe, asks for
  // a larger pipe, so that the writer does not wait on its reader after every block.
  std::ptrdiff_t write_some(const char* from, std::size_t size) override;

  // Whether the descriptor is a terminal, which wants its output a line at a time.
  bool is_terminal() const;

  // Closes the descriptor: false where that fails, which can be the first sign that data
  // written earlier never reached its file.
  bool close();

 private:
  int descriptor_;
  [[maybe_unused]] bool pipe_sized_ = false;    // POSIX: whether a pipe was asked to grow
  [[maybe_unused]] bool wide_console_ = false;  // Windows: messages to a console
};

}  // namespace docsift
