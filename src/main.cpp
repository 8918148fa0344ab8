#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "command_line.hpp"
#include "file_io.hpp"
#include "messages.hpp"
#include "scanner.hpp"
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

// The walk over the named sources: each opened, scanned and closed in turn.
struct source_run final : name_handler {
  source_run(text_block& text, text_output& manual, text_output& messages)
      : block(text), out(manual), errors(messages) {}

  // A name that is passed over, as cat and wc pass over a name that does not open, is
  // reported and the run goes on, but fails at its end: a manual that lacks a source is not
  // the one asked for.
  bool take(std::string_view name) override {
    source_file file(name, {block.text, block.capacity}, output);
    if (!file.opened()) return passed_over(report_not_opened, name);
    if (!extract_sections(file, block, name, out, errors)) {
      stopped = true;
      return false;
    }
    return !file.is_output() || passed_over(report_is_output, name);
  }

  void list_refused(std::string_view list, std::string_view why) override {
    report_list_refused(errors, list, why);
    status = 1;
  }

  void list_read_failed(std::string_view list) override {
    report_read_error(errors, list);
    stopped = true;
  }

  bool passed_over(void (*report)(text_output&, std::string_view), std::string_view name) {
    report(errors, name);
    status = 1;
    return true;
  }

  text_block& block;
  text_output& out;
  text_output& errors;
  output_file output{1};
  int status = 0;
  bool stopped = false;  // a read or a write failed, which ends the run at once
};

// Ends a run: what is still held goes out, and a manual that did not all reach standard
// output is reported, whatever the run would have ended with otherwise.
int finish(descriptor_sink& stdout_sink, text_output& out, text_output& errors, int status) {
  out.flush();
  if (!stdout_sink.close() || out.failed()) {
    report_write_error(errors);
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  reserve_standard_streams();
  descriptor_sink stdout_sink(1);
  descriptor_sink stderr_sink(2, text_kind::messages);
  // Each message is sent whole once it is made: in one write where it fits.
  char message_buffer[1024];
  text_output errors(stderr_sink, message_buffer, buffering::block);

  // The help switch is the first argument exactly as typed, before anything is expanded.
  if (argc > 1 && std::strcmp(argv[1], "-h") == 0) {
    show_usage(errors);
    return 1;
  }

  // Memory that runs out ends the run as a failed read does: reported, and everything
  // written before it still delivered. The buffers are asked of malloc, which tells a
  // failure by its result: operator new, even its nothrow form, throws, and an exception
  // itself takes memory that may not be there.
  const std::unique_ptr<char, void (*)(void*)> output_buffer(
      static_cast<char*>(std::malloc(output_buffer_size)), std::free);
  text_block block(input_block_size);
  if (!output_buffer || !block.allocated()) {
    report_out_of_memory(errors);
    return 1;
  }
  text_output out(stdout_sink, {output_buffer.get(), output_buffer_size},
                  stdout_sink.is_terminal() ? buffering::line : buffering::block);
  source_run run(block, out, errors);
  try {
    walk_source_names(argc, argv, run);
  } catch (const std::bad_alloc&) {
    report_out_of_memory(errors);
    return finish(stdout_sink, out, errors, 1);
  }
  if (run.stopped) return finish(stdout_sink, out, errors, 1);
  out.write(closing_trailer);
  return finish(stdout_sink, out, errors, run.status);
}
