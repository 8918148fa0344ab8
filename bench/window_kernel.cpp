// One window of the block index, marked for llvm-mca, for window_cycles.sh, which builds it
// to assembly only, with WINDOW_FILE the file of src/ that defines the window type WINDOW:
// its newlines, its marks and its bytes that need cleaning, as every window takes them.

#include WINDOW_FILE

// llvm-mca finds the markers in comments that begin with #, on aarch64 too.
#define MCA_MARK(what) __asm__ volatile("# LLVM-MCA-" what)

namespace docsift {

template <typename Window>
bool index_windows(const char* text, std::size_t windows, std::uint64_t* newline_bits,
                   std::uint64_t* mark_bits) {
  typename Window::specials_seen specials;
  for (std::size_t k = 0; k < windows; ++k) {
    MCA_MARK("BEGIN");
    const char* const bytes = text + 64 * k;
    const Window window(bytes);
    newline_bits[k] = window.equal('\n');
    specials.add(window);
    if constexpr (requires { window.equal_three(window, window, '/', '*', 'm'); }) {
      mark_bits[k] = window.equal_three(Window(bytes + 1), Window(bytes + 2), '/', '*', 'm');
    } else {
      std::uint64_t found = window.equal('/');
      if (found != 0) found = Window(bytes + 1).equal_where(found, '*');
      if (found != 0) found = Window(bytes + 2).equal_where(found, 'm');
      mark_bits[k] = found;
    }
    MCA_MARK("END");
  }
  return specials.any();
}

// With external linkage, so that the walk on a window type of internal linkage is kept.
bool index_windows_of_this_set(const char* text, std::size_t windows, std::uint64_t* newline_bits,
                               std::uint64_t* mark_bits) {
  return index_windows<WINDOW>(text, windows, newline_bits, mark_bits);
}

}  // namespace docsift
