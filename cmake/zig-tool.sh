#!/bin/sh
# zig-tool.sh <zig> cc|c++ <target> <argument>...
# Zig's C or C++ compiler for <target>, as the one program that CMake takes for a compiler.
# Zig 0.11 refuses the linker option -v and fails the link. CMake passes it, beside -v, when
# it first builds a test program for an Apple target, to learn what the linker adds by
# default: left in, that build fails, and with it everything CMake learns from it ("compiler
# ABI info - failed": the size of a pointer, which GNUInstallDirs then warns of). Left out,
# the test program builds; only the linker's default libraries stay unlisted, which Zig's
# own link adds in any case.
zig=$1 tool=$2 target=$3
shift 3
for argument; do
  shift
  [ "$argument" = -Wl,-v ] || set -- "$@" "$argument"
done
exec "$zig" "$tool" -target "$target" "$@"
