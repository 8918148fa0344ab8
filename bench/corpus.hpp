#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace docsift::bench {

enum class corpus_shape {
  sources,    // C-like sources, about a fifth of the lines inside manual sections
  long_line,  // one section whose body is a single line of the whole size
};

// Generates about `size` bytes of the given shape, the same bytes on every run and system,
// handing them to `emit` a chunk at a time.
void generate_corpus(corpus_shape shape, std::uint64_t size,
                     const std::function<void(std::string_view)>& emit);

}  // namespace docsift::bench
