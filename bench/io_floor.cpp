// The system calls of a docsift run without the scanning: io_floor FILE BYTES reads FILE in
// blocks of docsift's size and writes BYTES in all to standard output, an even share of each
// block, into a pipe grown as docsift grows it. What this takes, docsift cannot beat.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    static_cast<void>(std::fputs("usage: io_floor FILE BYTES\n", stderr));
    return 2;
  }
  const int file = open(argv[1], O_RDONLY);
  char* after_number = nullptr;
  const long long to_write = std::strtoll(argv[2], &after_number, 10);
  if (*after_number != '\0' || to_write < 0) {
    static_cast<void>(std::fputs("io_floor: BYTES is a count of bytes\n", stderr));
    return 2;
  }
  struct stat status {};
  if (file < 0 || fstat(file, &status) != 0) {
    std::perror("io_floor");
    return 1;
  }
  constexpr std::size_t block_size = std::size_t{128} * 1024;
  std::vector<char> block(block_size);
  const long double share =
      status.st_size > 0 ? static_cast<long double>(to_write) / status.st_size : 0;
  long long read_so_far = 0;
  long long written = 0;
  bool pipe_grown = false;
  for (;;) {
    const ssize_t count = read(file, block.data(), block.size());
    if (count < 0) {
      std::perror("io_floor");
      return 1;
    }
    if (count == 0) break;
    read_so_far += count;
    const auto due = static_cast<long long>(read_so_far * share);
    const auto size = static_cast<std::size_t>(due - written);
    if (size == 0) continue;
    if (!pipe_grown) {
      static_cast<void>(fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20));
      pipe_grown = true;
    }
    for (std::size_t done = 0; done < size;) {
      const ssize_t put = write(STDOUT_FILENO, block.data() + done, size - done);
      if (put <= 0) {
        std::perror("io_floor");
        return 1;
      }
      done += static_cast<std::size_t>(put);
    }
    written = due;
  }
  return 0;
}
