// How fast the scanner turns bytes in memory into a manual, with no system calls in the way.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corpus.hpp"
#include "scanner.hpp"

namespace {

using namespace docsift;

struct memory_source final : byte_source {
  explicit memory_source(std::string_view bytes) : bytes(bytes) {}
  std::ptrdiff_t read_some(char* into, std::size_t size) override {
    const std::size_t count = std::min(size, bytes.size());
    bytes.copy(into, count);
    bytes.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string_view bytes;
};

struct discarding_sink final : byte_sink {
  std::ptrdiff_t write_some(const char* /*from*/, std::size_t size) override {
    written += size;
    return static_cast<std::ptrdiff_t>(size);
  }
  std::size_t written = 0;
};

const std::string& corpus(bench::corpus_shape shape) {
  static std::string corpora[2];
  std::string& text = corpora[static_cast<int>(shape)];
  if (text.empty()) {
    bench::generate_corpus(shape, 64 << 20, [&](std::string_view chunk) { text += chunk; });
  }
  return text;
}

void extract(benchmark::State& state, bench::corpus_shape shape) {
  const std::string& input = corpus(shape);
  std::vector<char> block(std::size_t{128} * 1024);
  std::vector<char> buffer(std::size_t{128} * 1024);
  for (auto _ : state) {
    memory_source source(input);
    text_reader reader(source, block);
    discarding_sink out_sink;
    discarding_sink err_sink;
    text_output out(out_sink, buffer, buffering::block);
    text_output errors(err_sink, {}, buffering::none);
    benchmark::DoNotOptimize(extract_sections(reader, "corpus", out, errors));
    out.flush();
    benchmark::DoNotOptimize(out_sink.written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void sources(benchmark::State& state) {
  extract(state, bench::corpus_shape::sources);
}
void long_line(benchmark::State& state) {
  extract(state, bench::corpus_shape::long_line);
}

}  // namespace

BENCHMARK(sources)->Unit(benchmark::kMillisecond);
BENCHMARK(long_line)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
