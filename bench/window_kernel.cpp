// One window of the block index, marked for llvm-mca, for window_cycles.sh, which builds it
// to assembly only, with WINDOW_FILE the file of src/ that defines the window type WINDOW.
// It takes the path of a window that holds a newline after one that did too, which is most
// windows of source code; where a long line is cut, the walk does more.

#include WINDOW_FILE

// llvm-mca finds the markers in comments that begin with #, on aarch64 too.
#define MCA_MARK(what) __asm__ volatile("# LLVM-MCA-" what)

namespace docsift {

template <typename Window>
bool index_windows(const char* text, std::size_t windows, std::uint64_t* newline_bits,
                   std::uint64_t* start_bits) {
  std::uint64_t newlines_before = std::uint64_t{1} << 63;
  typename Window::specials_seen specials;
  for (std::size_t k = 0; k < windows; ++k) {
    MCA_MARK("BEGIN");
    const char* const bytes = text + 64 * k;
    const Window window(bytes);
    const std::uint64_t newlines = window.equal('\n');
    const std::uint64_t starts = newlines << 1 | newlines_before >> 63;
    newlines_before = newlines;
    newline_bits[k] = newlines;
    specials.add(window);
    if constexpr (requires { window.equal_three(window, window, '/', '*', 'm'); }) {
      start_bits[k] =
          window.equal_three(Window(bytes + 1), Window(bytes + 2), '/', '*', 'm') & starts;
    } else {
      std::uint64_t found = window.equal_where(starts, '/');
      found = Window(bytes + 1).equal_where(found, '*');
      found = Window(bytes + 2).equal_where(found, 'm');
      start_bits[k] = found;
    }
    MCA_MARK("END");
  }
  return specials.any();
}

// With external linkage, so that the walk on a window type of internal linkage is kept.
bool index_windows_of_this_set(const char* text, std::size_t windows, std::uint64_t* newline_bits,
                               std::uint64_t* start_bits) {
  return index_windows<WINDOW>(text, windows, newline_bits, start_bits);
}

}  // namespace docsift
