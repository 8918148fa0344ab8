#pragma once

#include <string_view>

#include "text_output.hpp"

namespace docsift {

// Every message docsift writes to standard error, each sent whole when it is done, in one
// write where it fits the buffer of `errors`, and without allocating memory, so that a
// message goes out even when memory has run out. A name is shown as it is, unless it holds
// a control byte (below 0x20, or DEL), which a terminal would act on: then it is shown whole
// in the $'...' quoting of POSIX shells, each control byte, backslash and quote escaped, so
// that it reads as text, no byte of it can be taken for an escape, and it pastes into a
// shell.

// "\nCould not open <name>\n"
void report_not_opened(text_output& errors, std::string_view file);

// "*** Error reading <name>.  Exiting.\n"
void report_read_error(text_output& errors, std::string_view file);

// A source that is standard output's own file, read no further once docsift could read back
// what it wrote there.
void report_is_output(text_output& errors, std::string_view file);

// A list of names (a Windows response file) that is not read, and why.
void report_list_refused(text_output& errors, std::string_view list, std::string_view why);

void report_write_error(text_output& errors);

void report_out_of_memory(text_output& errors);

}  // namespace docsift
