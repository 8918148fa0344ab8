// The system calls of a docsift run without the scanning: io_floor OUT IN FILE... opens each
// FILE, reads it to its end in blocks of docsift's size and closes it, and writes OUT bytes
// in all to standard output, OUT/IN of every byte read (IN: the files' bytes in all), copied
// from what it read into a buffer of docsift's size and written when it is full, into a
// pipe grown as docsift grows it. What this takes, docsift cannot beat: it must read as
// much, and copy and write as much.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t block_size = std::size_t{128} * 1024;

long long count_argument(const char* text) {
  char* after_number = nullptr;
  const long long count = std::strtoll(text, &after_number, 10);
  if (*after_number != '\0' || count < 0) {
    static_cast<void>(std::fputs("io_floor: OUT and IN are counts of bytes\n", stderr));
    std::exit(2);
  }
  return count;
}

// Writes `size` bytes of `from`, however many writes that takes.
void write_all(const char* from, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = write(STDOUT_FILENO, from + done, size - done);
    if (put <= 0) {
      std::perror("io_floor");
      std::exit(1);
    }
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    static_cast<void>(std::fputs("usage: io_floor OUT IN FILE...\n", stderr));
    return 2;
  }
  const long long to_write = count_argument(argv[1]);
  const long long input_size = count_argument(argv[2]);
  const long double share = input_size > 0 ? static_cast<long double>(to_write) / input_size : 0;
  std::vector<char> block(block_size);
  std::vector<char> output(block_size);
  long long read_so_far = 0;
  long long produced = 0;  // bytes copied into the output so far
  std::size_t held = 0;    // of those, still in the buffer
  bool pipe_grown = false;
  for (int argument = 3; argument < argc; ++argument) {
    const int file = open(argv[argument], O_RDONLY);
    if (file < 0) {
      std::perror(argv[argument]);
      return 1;
    }
    for (;;) {
      const ssize_t count = read(file, block.data(), block.size());
      if (count < 0) {
        std::perror(argv[argument]);
        return 1;
      }
      if (count == 0) break;
      read_so_far += count;
      // The output that the input read so far would give, copied from this block.
      const auto due = static_cast<long long>(read_so_far * share);
      std::size_t from = 0;
      while (produced < due) {
        const std::size_t size =
            std::min({static_cast<std::size_t>(due - produced), output.size() - held,
                      static_cast<std::size_t>(count) - from});
        std::memcpy(output.data() + held, block.data() + from, size);
        held += size;
        produced += static_cast<long long>(size);
        from = (from + size) % static_cast<std::size_t>(count);
        if (held == output.size()) {
          if (!pipe_grown) {
            static_cast<void>(fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20));
            pipe_grown = true;
          }
          write_all(output.data(), held);
          held = 0;
        }
      }
    }
    close(file);
  }
  write_all(output.data(), held);
  return 0;
}
