#!/bin/sh
# zig-tool.sh <zig> cc|c++ <target> <argument>...
# Zig's C or C++ compiler for <target>, as the one program that CMake takes for a compiler.
# Zig 0.11 refuses the linker option -v, which CMake passes only when it asks the compiler
# what it links by default; it is left out, and CMake does without the answer.
zig=$1 tool=$2 target=$3
shift 3
for argument; do
  shift
  [ "$argument" = -Wl,-v ] || set -- "$@" "$argument"
done
exec "$zig" "$tool" -target "$target" "$@"
