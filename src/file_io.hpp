#pragma once

#include <cstdint>
#include <string_view>

#include "text_input.hpp"
#include "text_output.hpp"

namespace docsift {

// Makes sure descriptors 0, 1 and 2 are open, so that no source file opened later takes the
// place of a closed standard stream. A stream found closed is opened on the null device for
// reading only, so that writing to it fails and is reported.
void reserve_standard_streams();

// Opens the named file for reading: its descriptor, or -1 where it does not open. `name` is
// followed by a NUL, as a C string is; a name that holds a NUL names no file, and does not
// open. A directory opens on Linux, where reading it fails at once (file_source::is_folder()
// then tells it from a read error); elsewhere it does not open. On Windows the name is
// WTF-8, the form the command line's names take there.
int open_source_file(std::string_view name);

// The file that standard output writes to, where that is a regular file, so that no source
// reads back what docsift wrote there. Asked of the system once, when first needed.
struct output_file {
  explicit output_file(int descriptor) : descriptor_(descriptor) {}

  // Whether the open file `source` is that file.
  bool is(int source);

 private:
  int descriptor_;
  bool known_ = false;
  // Which file it is, in the system's own numbers; none where it is no regular file.
  bool regular_ = false;
  std::uint64_t device_ = 0;
  std::uint64_t file_ = 0;
};

// An open file read as a byte_source; closes it when it goes.
struct file_source final : byte_source {
  file_source(int descriptor, output_file& output) : descriptor_(descriptor), output_(output) {}
  ~file_source() override;
  file_source(const file_source&) = delete;
  file_source& operator=(const file_source&) = delete;

  // Reads from the file. Standard output's own file is read no further once a read could
  // return what docsift has written to it since it opened the file: anything after the
  // first read. Then the file reads as ended, and is_output() says why.
  std::ptrdiff_t read_some(char* into, std::size_t size) override {
    const std::ptrdiff_t count = read_file(into, size);
    if (count > 0 && first_read_done_ && !output_checked_) {
      output_checked_ = true;
      is_output_ = output_.is(descriptor_);
      if (is_output_) return 0;
    }
    first_read_done_ = true;
    return count;
  }

  // Whether the file is a directory.
  bool is_folder() const;

  // Whether the file was found to be standard output's, and so not read to its end.
  bool is_output() const { return is_output_; }

 private:
  std::ptrdiff_t read_file(char* into, std::size_t size) const;

  int descriptor_;
  output_file& output_;
  bool first_read_done_ = false;
  bool output_checked_ = false;
  bool is_output_ = false;
};

// What a descriptor_sink carries: the sources' own bytes, or the program's messages, which
// are UTF-8 and name files. On Windows a console is given the messages in its own wide
// characters, so that every name reads right; the bytes go out as they are everywhere.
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
  // Whether a pipe was asked to grow, which only POSIX systems do; unused elsewhere.
  [[maybe_unused]] bool pipe_sized_ = false;
  // Messages to a Windows console, written in its wide characters; unused elsewhere.
  [[maybe_unused]] bool wide_console_ = false;
};

}  // namespace docsift
