// Runs the real extraction on the fuzzer's input, cut into files, in memory, through every
// version of the block index, and holds each result against the plain byte-by-byte reading
// of the same rules.
//
// Input: four bytes that set the size of reads, of the input block and of the output buffer
// and where the last file's reading fails (0: nowhere), then the files' contents, one after
// another, each ended by the two bytes FF FF.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "expected_output.hpp"
#include "memory_streams.hpp"
#include "reference_model.hpp"
#include "scanner.hpp"

namespace {

using namespace docsift;

constexpr std::string_view file_end = "\xff\xff";

void check(bool holds, const char* what) {
  if (!holds) {
    static_cast<void>(std::fprintf(stderr, "mismatch: %s\n", what));
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t chunk = data[0] == 0xff ? SIZE_MAX : 1 + std::size_t{data[0]} * 3;
  const std::size_t block_size = min_block + std::size_t{data[1]} * 11;
  const std::size_t buffer_size = 1 + data[2];
  const std::uint8_t failure = data[3];
  std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);

  std::vector<std::string_view> files;
  for (std::size_t end; (end = rest.find(file_end)) != std::string_view::npos;) {
    files.push_back(rest.substr(0, end));
    rest.remove_prefix(end + file_end.size());
  }
  files.push_back(rest);

  // The same run through every version of the block index.
  for (const line_scan* scan : line_scans()) {
    testing::memory_sink out_sink;
    testing::memory_sink err_sink;
    text_block block(block_size);
    std::vector<char> buffer(buffer_size);
    text_output out(out_sink, buffer, buffering::block);
    text_output errors(err_sink, {}, buffering::none);
    std::string expected_out;
    std::string expected_err;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string_view file = files[i];
      const bool last = i + 1 == files.size();
      const std::size_t readable =
          last && failure != 0 ? (failure - std::size_t{1}) * 7 % (file.size() + 1) : SIZE_MAX;
      const testing::reference_scan expected = testing::reference_sections(file, readable);
      expected_out += expected.out;
      if (expected.read_failed) expected_err = testing::read_error("f.c");

      testing::memory_source source(file, chunk, readable);
      const bool finished = extract_sections(source, block, "f.c", out, errors, *scan);
      check(finished == !expected.read_failed, "how the scan ended");
      check(source.reads_after_end <= 1, "read again after the end");
    }
    out.flush();
    check(out_sink.written == expected_out, "standard output");
    check(err_sink.written == expected_err, "error stream");
    check(!out.failed(), "output failed");
  }
  return 0;
}
