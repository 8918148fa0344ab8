#pragma once

#include "text_input.hpp"
#include "text_output.hpp"

namespace docsift {

// Makes sure descriptors 0, 1 and 2 are open, so that no source file opened later takes the
// place of a closed standard stream. A stream found closed is opened on the null device for
// reading only, so that writing to it fails and is reported.
void reserve_standard_streams();

// Opens the named file for reading: its descriptor, or -1 where it does not open. A
// directory opens on Linux, where reading it fails at once (file_source::is_folder() then
// tells it from a read error); elsewhere it does not open. On Windows the name is WTF-8,
// the form source_names() gives.
int open_source_file(const char* name);

// An open file read as a byte_source; closes it when it goes.
struct file_source final : byte_source {
  explicit file_source(int descriptor) : descriptor_(descriptor) {}
  ~file_source() override;
  file_source(const file_source&) = delete;
  file_source& operator=(const file_source&) = delete;

  std::ptrdiff_t read_some(char* into, std::size_t size) override;

  // Whether the file is a directory.
  bool is_folder() const;

 private:
  int descriptor_;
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
