#pragma once

#include <string_view>

namespace docsift {

// What the names of the source files are handed to, one at a time, in order.
struct name_handler {
  virtual ~name_handler() = default;
  // Takes the next name, which is followed by a NUL and stays valid until this returns;
  // false stops the walk.
  virtual bool take(std::string_view name) = 0;
  // A list of names that is not read at all, and why; the walk goes on.
  virtual void list_refused(std::string_view list, std::string_view why) = 0;
  // A list whose reading failed part of the way through; the walk stops.
  virtual void list_read_failed(std::string_view list) = 0;
};

// Hands `handler` the names of the source files that the command line gives, in order, as
// text to open and to print. Where a shell has expanded the command line, as on POSIX
// systems, these are the arguments as it passed them. On Windows, which leaves that to each
// program, wildcards and response files are expanded here (command_line_windows.cpp), a
// response file's names taken as it is read, so that the longest list needs little memory.
void walk_source_names(int argc, char* argv[], name_handler& handler);

}  // namespace docsift
