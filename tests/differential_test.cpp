// The real thing against a plain byte-by-byte reading of the same rules, on generated
// sources full of markers, near-markers and awkward bytes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "expected_output.hpp"
#include "memory_streams.hpp"
#include "reference_model.hpp"
#include "run_program.hpp"
#include "scanner.hpp"

namespace {

using namespace docsift::testing;
using namespace std::string_literals;

struct source_generator {
  explicit source_generator(unsigned seed) : rng(seed) {}

  std::size_t below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(rng);
  }
  bool one_in(std::size_t n) { return below(n) == 0; }

  std::string text(std::size_t length) {
    // With bytes above 0x7F, as UTF-8 and Latin-1 text has them, so that a line often ends
    // in one just before its newline.
    static const std::string alphabet =
        "abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789%%%/*-_.,;:(){}<>\t\\\"'"
        "\xc3\xa9\xe9\x80\x8a\x8d\x9a\xff";
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
      out += alphabet[below(alphabet.size())];
    return out;
  }

  std::string line() {
    static const std::vector<std::string> markers = {
        "/*man-start*",
        "/*man-start*",
        "/*man-start*************",
        "/*man-start* title",
        "**man-end",
        "**man-end",
        "**man-end*************/",
        "**man-end*/",
        " /*man-start*",
        "\t**man-end",
        "/*MAN-START*",
        "**Man-end",
        "/*man-start",
        "**man-en",
        "/*man-st\0art*"s,
        "**man\0-end"s,
        "/*man-start*\0tail"s,
        "/*man-\rstart*",
    };
    switch (below(10)) {
      case 0:
      case 1:
      case 2:
        return markers[below(markers.size())];
      case 3: {
        // Lines of every length up to 600 and some longer, often right at the piece limit,
        // with markers, real ones and false hits, at a piece start, a byte either side of
        // one, or anywhere inside a piece; several to a line, so that a false hit is often
        // followed by a real marker at the next start.
        static const std::size_t lengths[] = {254, 255, 256, 509, 510, 511, 1000};
        const std::size_t length = one_in(2) ? lengths[below(std::size(lengths))] : below(601);
        std::string long_line = text(length);
        for (std::size_t count = below(5); count > 0; --count) {
          const std::size_t piece_start = docsift::max_piece * below(long_line.size() / 255 + 1);
          std::size_t at = piece_start;
          switch (below(4)) {
            case 0:
              at = piece_start == 0 ? 0 : piece_start - 1;
              break;
            case 1:
              at = piece_start + 1;
              break;
            case 2:
              at = piece_start + below(docsift::max_piece);
              break;
            default:
              break;
          }
          // Written over the text, so that markers placed earlier keep their offsets.
          const std::string& marker = markers[below(8)];
          if (at < long_line.size()) long_line.replace(at, marker.size(), marker);
        }
        // Now and then the line ends early, so that a marker stands where a piece would
        // have started had it gone on.
        if (one_in(3) && !long_line.empty()) long_line[below(long_line.size())] = '\n';
        return long_line;
      }
      default: {
        std::string plain = text(below(60));
        if (one_in(15)) plain.insert(below(plain.size() + 1), 1, '\0');
        if (one_in(20)) plain.insert(below(plain.size() + 1), 1, '\r');
        if (one_in(150)) plain.insert(below(plain.size() + 1), 1, '\x1a');
        return plain;
      }
    }
  }

  std::string file() {
    std::string out;
    const std::size_t lines = below(40);
    for (std::size_t i = 0; i < lines; ++i) {
      out += line();
      const bool last = i + 1 == lines;
      if (last && one_in(3)) break;  // no final newline
      out += one_in(4) ? "\r\n" : "\n";
    }
    return out;
  }

  std::mt19937 rng;
};

// DOCSIFT_TEST_RUNS sets the number of runs, fewer where each is slow (under Wine).
TEST(Differential, BinaryAgreesWithThePlainReading) {
  const char* runs_wanted = std::getenv("DOCSIFT_TEST_RUNS");
  const long runs = runs_wanted != nullptr ? std::strtol(runs_wanted, nullptr, 10) : 1500;
  source_generator generate(20261213);
  temp_dir dir;
  for (long run = 0; run < runs; ++run) {
    std::vector<reference_file> files;
    std::vector<std::string> arguments;
    const std::size_t count = 1 + generate.below(3);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = "f" + std::to_string(i).append(".c");
      if (generate.one_in(8)) {
        files.push_back({"missing-" + name, std::nullopt});
      } else {
        files.push_back({name, generate.file()});
        dir.write(name, *files.back().contents);
      }
      arguments.push_back(files.back().name);
    }
    const reference_run expected = reference_docsift(files);
    const run_result actual = run_docsift(arguments, in(dir.path));
    ASSERT_EQ(actual.out, expected.out) << "run " << run << ", status " << actual.status
                                        << ", signal " << actual.signal << ", error stream:\n"
                                        << actual.err;
    ASSERT_EQ(actual.err, expected.err) << "run " << run;
    ASSERT_EQ(actual.status, expected.status) << "run " << run;
  }
}

// In memory the same inputs can also arrive in reads of any size through blocks of any
// size, which moves every piece boundary across every read boundary; and a read can fail
// anywhere. Each input goes through every version of the block index.
TEST(Differential, ScannerAgreesAtEveryReadBoundary) {
  source_generator generate(1213);
  for (int run = 0; run < 5000; ++run) {
    const std::string input = generate.file();
    const std::size_t readable = generate.one_in(4) ? generate.below(input.size() + 1) : SIZE_MAX;
    const std::size_t chunk = 1 + generate.below(600);
    const std::size_t block_size = docsift::min_block + generate.below(1500);
    const std::size_t buffer_size = 1 + generate.below(300);
    const reference_scan expected = reference_sections(input, readable);
    for (const docsift::line_scan* scan : docsift::line_scans()) {
      memory_source source(input, chunk, readable);
      docsift::text_block block(block_size);
      memory_sink out_sink;
      memory_sink err_sink;
      std::vector<char> buffer(buffer_size);
      docsift::text_output out(out_sink, buffer, docsift::buffering::block);
      docsift::text_output errors(err_sink, {}, docsift::buffering::none);
      const bool finished = docsift::extract_sections(source, block, "f.c", out, errors, *scan);
      out.flush();
      ASSERT_EQ(out_sink.written, expected.out) << "run " << run << ", " << scan->name;
      ASSERT_EQ(finished, !expected.read_failed) << "run " << run << ", " << scan->name;
      ASSERT_EQ(err_sink.written, expected.read_failed ? read_error("f.c") : "")
          << "run " << run << ", " << scan->name;
    }
  }
}

}  // namespace
