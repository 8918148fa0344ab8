#include <cstring>
#include <memory>
#include <string>

#include "command_line.hpp"
#include "file_io.hpp"
#include "scanner.hpp"
#include "text_input.hpp"
#include "text_output.hpp"

#ifndef DOCSIFT_VERSION
#define DOCSIFT_VERSION "unknown"
#endif

namespace {

using namespace docsift;

// Large enough that a big file costs few system calls, small enough to stay in cache.
constexpr std::size_t input_block_size = std::size_t{128} * 1024;
constexpr std::size_t output_buffer_size = std::size_t{128} * 1024;

void show_usage(text_output& errors) {
  errors.write("\nDOCSIFT " DOCSIFT_VERSION
               ": manual-section extractor, copyright (c) 2026 the docsift developers,\n");
  errors.write("free software under the MIT licence, whose text comes with docsift.\n\n");
  errors.write("Copies each section between a line that begins \"/*man-start*\"\n");
  errors.write("and a line that begins \"**man-end\" in the files named, in order,\n");
  errors.write("to standard output, five spaces in, each closed by a rule of dashes.\n");
  errors.write("\nUsage: DOCSIFT sourcefile [...]\n\n");
  errors.flush();
}

// Ends a run: what is still held goes out, and a manual that did not all reach standard
// output is reported, whatever the run would have ended with otherwise.
int finish(descriptor_sink& stdout_sink, text_output& out, text_output& errors, int status) {
  out.flush();
  if (!stdout_sink.close() || out.failed()) {
    errors.write("*** Error writing standard output.  Exiting.\n");
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  reserve_standard_streams();
  descriptor_sink stdout_sink(1);
  descriptor_sink stderr_sink(2, text_kind::messages);
  // Not filled in advance: a short run touches only the pages it uses.
  const auto output_buffer = std::make_unique_for_overwrite<char[]>(output_buffer_size);
  text_output out(stdout_sink, {output_buffer.get(), output_buffer_size},
                  stdout_sink.is_terminal() ? buffering::line : buffering::block);
  text_output errors(stderr_sink, {}, buffering::none);

  // The help switch is the first argument exactly as typed, before anything is expanded.
  if (argc > 1 && std::strcmp(argv[1], "-h") == 0) {
    show_usage(errors);
    return 1;
  }

  text_block input_block(input_block_size);
  // A name that does not open is reported and passed over, as cat and wc do, but the run
  // fails at its end: a manual that lacks a source is not the manual that was asked for.
  int status = 0;
  const auto report_not_opened = [&](const std::string& name) {
    errors.write("\nCould not open " + name + "\n");
    status = 1;
  };
  for (const std::string& name : source_names(argc, argv)) {
    const int descriptor = open_source_file(name.c_str());
    if (descriptor < 0) {
      report_not_opened(name);
      continue;
    }
    file_source file(descriptor);
    text_reader reader(file, input_block);
    // A folder that opened fails its first read, before anything is written for it: it is
    // no source file, so it did not open.
    if (!reader.read_first_block() && file.is_folder()) {
      report_not_opened(name);
      continue;
    }
    if (!extract_sections(reader, name, out, errors)) {
      return finish(stdout_sink, out, errors, 1);
    }
  }
  out.write(closing_trailer);
  return finish(stdout_sink, out, errors, status);
}
