// How fast the scanner turns bytes in memory into a manual, with no system calls in the way.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "line_scan.hpp"
#include "scanner.hpp"

namespace {

using namespace docsift;

// Holds a view, not a copy, so the text must outlive it. Reading consumes the view, which is why
// each pass over the input needs a new source.
struct memory_source final : byte_source {
  explicit memory_source(std::string_view bytes) : bytes(bytes) {}
  std::ptrdiff_t read_some(char* into, std::size_t size) override {
    // Once the view is empty this is 0, which the reader gets as its result at the end of the
    // input.
    const std::size_t count = std::min(size, bytes.size());
    bytes.copy(into, count);
    bytes.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string_view bytes;
};

// Accepts everything in full and keeps only the count, so neither partial writes nor errors enter
// the measurement.
struct discarding_sink final : byte_sink {
  std::ptrdiff_t write_some(const char* /*from*/, std::size_t size) override {
    written += size;
    return static_cast<std::ptrdiff_t>(size);
  }
  std::size_t written = 0;
};

constexpr std::size_t block_size = std::size_t{128} * 1024;

// 64 MiB of a shape, or its first 1 MiB, which stays in the cache from one run to the next
// and so shows the scanner's own cost without the memory's.
const std::string& corpus(bench::corpus_shape shape, bool cached = false) {
  // Each text is built on first use and kept, because the library may call a benchmark function
  // several times while it settles the iteration count. The enumerator's value is the first index,
  // so a third shape needs a larger array.
  static std::string corpora[2][2];
  std::string& text = corpora[static_cast<int>(shape)][cached ? 1 : 0];
  if (text.empty()) {
    bench::generate_corpus(shape, cached ? 1 << 20 : 64 << 20,
                           [&](std::string_view chunk) { text += chunk; });
  }
  return text;
}

void extract(benchmark::State& state, bench::corpus_shape shape, bool cached,
             const line_scan& scan) {
  const std::string& input = corpus(shape, cached);
  text_block block(block_size);
  std::vector<char> buffer(std::size_t{128} * 1024);
  for (auto _ : state) {
    memory_source source(input);
    discarding_sink out_sink;
    discarding_sink err_sink;
    text_output out(out_sink, buffer, buffering::block);
    text_output errors(err_sink, {}, buffering::none);
    benchmark::DoNotOptimize(extract_sections(source, block, "corpus", out, errors, scan));
    out.flush();
    benchmark::DoNotOptimize(out_sink.written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// The index alone, on one block of the sources corpus that stays in the cache, as a block
// just read does.
void index_text(benchmark::State& state, const line_scan& scan) {
  const std::string& input = corpus(bench::corpus_shape::sources);
  const std::string_view block = std::string_view(input).substr(input.size() / 2, block_size);
  std::vector<std::uint64_t> newline_bits(block_size / 64 + 1);
  std::vector<std::uint64_t> mark_bits(block_size / 64 + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scan.index_text(block.data(), block.size(), start_marker.data(),
                                             newline_bits.data(), mark_bits.data()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}

}  // namespace

// Registers five benchmarks for each line_scan: both shapes, each at full and at cached size, and
// the index alone. Registration has to come before the run, which picks from what is registered by
// then.
int main(int argc, char** argv) {
  for (const line_scan* scan : line_scans()) {
    const std::string name = scan->name;
    for (const bool cached : {false, true}) {
      const std::string suffix = (cached ? "_cached/" : "/") + name;
      // The library keeps copies of the extra arguments until the run; std::cref makes it keep a
      // reference to the line_scan instead.
      benchmark::RegisterBenchmark(("sources" + suffix).c_str(), extract,
                                   bench::corpus_shape::sources, cached, std::cref(*scan))
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("long_line" + suffix).c_str(), extract,
                                   bench::corpus_shape::long_line, cached, std::cref(*scan))
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("index_text/" + name).c_str(), index_text, std::cref(*scan))
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
