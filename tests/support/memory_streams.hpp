#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text_input.hpp"
#include "text_output.hpp"

namespace docsift::testing {

// Bytes from memory, handed out at most `chunk` at a time, as a pipe might; reads fail once
// `fail_at` bytes have been handed out.
struct memory_source final : docsift::byte_source {
  explicit memory_source(std::string_view bytes, std::size_t chunk = SIZE_MAX,
                         std::size_t fail_at = SIZE_MAX)
      : bytes(bytes), chunk(chunk), fail_at(fail_at) {}

  std::ptrdiff_t read_some(char* into, std::size_t size) override;

  std::string_view bytes;
  std::size_t chunk;
  std::size_t fail_at;
  std::size_t reads_after_end = 0;  // reads made after the end or a failure was reported
  std::size_t position = 0;
};

// Collects what is written, taking at most `chunk` bytes a write; writes fail once
// `fail_at` bytes have been taken. Past `ceiling` bytes the test process aborts, so that a
// scan that writes without end fails its test before it takes the machine's memory.
struct memory_sink final : docsift::byte_sink {
  static constexpr std::size_t ceiling = std::size_t{256} << 20;

  explicit memory_sink(std::size_t chunk = SIZE_MAX, std::size_t fail_at = SIZE_MAX)
      : chunk(chunk), fail_at(fail_at) {}

  std::ptrdiff_t write_some(const char* from, std::size_t size) override;

  std::string written;
  std::size_t writes = 0;
  std::size_t chunk;
  std::size_t fail_at;
};

}  // namespace docsift::testing
