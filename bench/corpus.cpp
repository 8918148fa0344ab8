/*
 * Builds repeatable benchmark text from seeded pseudo-random draws and hands it to a callback in
 * pieces of about 1 MiB. One generator alternates comment sections with runs of code-like lines,
 * the other puts a single unbroken line between two markers. Each starts its own random_source
 * from a fixed seed, and the helpers append to the caller's string while advancing that source.
 * The text therefore depends on every draw: adding, dropping or moving one changes what follows,
 * and results measured on the old text no longer compare.
 */
#include "corpus.hpp"

#include <array>
#include <string>

namespace docsift::bench {

namespace {

// splitmix64: tiny, and the same sequence everywhere, unlike the standard distributions.
struct random_source {
  std::uint64_t state;
  std::uint64_t next() {
    // Only the state carries over between calls; the mixing below works on a copy. The step is
    // odd, so the state takes all 2^64 values before it repeats.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  // Gives 0 to bound - 1, so below(3) is 0, 1 or 2. bound must not be 0.
  std::size_t below(std::size_t bound) { return next() % bound; }
  template <std::size_t n>
  const char* pick(const std::array<const char*, n>& words) {
    // The bound is the array's own length, so the index cannot run past it. Adding a word to a
    // list changes the modulus and with it the corpus.
    return words[below(n)];
  }
};

constexpr std::array<const char*, 16> names = {
    "buffer", "count",  "index",  "length", "node",  "table", "result", "flags",
    "offset", "window", "cursor", "entry",  "limit", "state", "handle", "width"};
constexpr std::array<const char*, 8> types = {"int",    "size_t",       "char *", "long",
                                              "void *", "unsigned int", "double", "struct item *"};
constexpr std::array<const char*, 12> words = {"returns", "the",     "number", "of",
                                               "bytes",   "written", "to",     "window",
                                               "or",      "-1",      "when",   "full"};

constexpr std::size_t chunk_size = 1 << 20;

void code_line(random_source& random, std::string& out) {
  // Drawn before the switch, so a blank line uses up this draw too, though it ignores the indent
  // of 0, 4 or 8 spaces.
  const std::string indent(4 * random.below(3), ' ');
  switch (random.below(6)) {
    case 0:
      out += indent + random.pick(types) + " " + random.pick(names) + " = " +
             std::to_string(random.below(1000)) + ";\n";
      break;
    case 1:
      out += indent + "if (" + random.pick(names) + " > " + random.pick(names) + ")\n";
      break;
    case 2:
      out += indent + random.pick(names) + " = " + random.pick(names) + "(" + random.pick(names) +
             ", " + random.pick(names) + ");\n";
      break;
    case 3:
      out += indent + "/* " + random.pick(words) + " " + random.pick(words) + " " +
             random.pick(words) + " */\n";
      break;
    case 4:
      out += "\n";
      break;
    default:
      out += indent + "return " + random.pick(names) + ";\n";
      break;
  }
}

void manual_section(random_source& random, std::string& out) {
  out += "/*man-start";
  out += std::string(68, '*');
  out += "\n\n  ";
  out += random.pick(names);
  out += " - ";
  out += random.pick(words);
  out += " a ";
  out += random.pick(names);
  out += "\n\n  Synopsis:\n";
  // Two to nine lines, each of two to ten words.
  const std::size_t lines = 2 + random.below(8);
  for (std::size_t i = 0; i < lines; ++i) {
    out += "        ";
    for (std::size_t w = 2 + random.below(9); w > 0; --w) {
      out += random.pick(words);
      out += ' ';
    }
    out += "\n";
  }
  out += "\n**man-end";
  out += std::string(68, '*');
  out += "/\n";
}

void generate_sources(std::uint64_t size, const std::function<void(std::string_view)>& emit) {
  random_source random{20261213};
  std::string chunk;
  std::uint64_t written = 0;
  while (written < size) {
    // A section of about ten lines to about forty lines of code.
    manual_section(random, chunk);
    for (std::size_t lines = 30 + random.below(20); lines > 0; --lines)
      code_line(random, chunk);
    // The test comes after a whole section and its code, so no section is cut, and the total may
    // pass size by less than one such round. The second condition sends the last, partly filled
    // chunk; without it a request for 1 KiB would yield over 1 MiB.
    if (chunk.size() >= chunk_size || written + chunk.size() >= size) {
      emit(chunk);
      written += chunk.size();
      // The string is reused, so emit must be done with its view when it returns.
      chunk.clear();
    }
  }
}

// The body is exactly size bytes; the two marker lines and the newline that ends the body come on
// top, 24 bytes in all.
void generate_long_line(std::uint64_t size, const std::function<void(std::string_view)>& emit) {
  random_source random{1213};
  emit("/*man-start*\n");
  std::string chunk;
  for (std::uint64_t left = size; left > 0;) {
    chunk.clear();
    while (chunk.size() < chunk_size && chunk.size() < left) {
      chunk += random.pick(words);
      chunk += ' ';
    }
    // With 10 bytes left, "returns " and "the " make 12 and are cut to 10. Without the cut, the
    // subtraction below would wrap around and the loop would go on.
    if (chunk.size() > left) chunk.resize(left);
    emit(chunk);
    left -= chunk.size();
  }
  emit("\n**man-end\n");
}

}  // namespace

void generate_corpus(corpus_shape shape, std::uint64_t size,
                     const std::function<void(std::string_view)>& emit) {
  if (shape == corpus_shape::long_line) {
    generate_long_line(size, emit);
  } else {
    generate_sources(size, emit);
  }
}

}  // namespace docsift::bench
