# Runs docsift for docsift_add_manual, in one of three ways:
#
#   cmake -DDOCSIFT=<exe> -DOUTPUT=<file> -P this -- <sources>
#       writes the manual to <file>, but only where its bytes differ from what is there;
#   cmake -DDOCSIFT=<exe> -DUPDATE=<file> -P this -- <sources>
#       writes the manual to the committed copy <file> with LF line ends, whatever the
#       docsift (on Windows it writes CR LF), but only where its text differs from what is
#       there: line ends alone are no difference;
#   cmake -DDOCSIFT=<exe> -DCOMMITTED=<file> -DREFRESH=<command> -P this -- <sources>
#       fails, naming the first line whose text differs, unless <file> holds the manual
#       already, whatever its line ends.
#
# A checkout may give a committed manual CR LF line ends (git's core.autocrlf, the default
# of Git for Windows), and docsift drops every CR it reads, so a CR before a line's end in
# what it writes (docsift.exe writes CR LF) is part of the line end. The committed copy is
# read as its text: its lines, each with one CR before its end dropped, as git reads them
# and as the hook docsift-manual does. The same reading gives the verdict and the line
# that the message names.
#
# -DPROGRAMS=<folder> may stand for -DDOCSIFT: a folder of files that each name docsift as
# one configuration builds it, of which the newest that is built runs.
#
# Either way docsift writes to a temporary file first, and a run that fails (a source that
# does not open among the causes) fails this script, shows docsift's messages and leaves
# nothing behind.
cmake_minimum_required(VERSION 3.25)

set(sources "")
set(after_separator FALSE)
foreach(index RANGE 1 ${CMAKE_ARGC})
  if(index EQUAL CMAKE_ARGC)
    break()
  endif()
  if(after_separator)
    list(APPEND sources "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
if(DEFINED PROGRAMS)
  file(GLOB named "${PROGRAMS}/*.txt")
  foreach(file IN LISTS named)
    file(READ "${file}" program)
    if(EXISTS "${program}" AND ("${DOCSIFT}" STREQUAL "" OR "${program}" IS_NEWER_THAN "${DOCSIFT}"))
      set(DOCSIFT "${program}")
    endif()
  endforeach()
  if("${DOCSIFT}" STREQUAL "")
    message(FATAL_ERROR "docsift is not built yet: build the project, then test.")
  endif()
endif()
# Called by hand with something missing, it must not pass for a manual that was made.
if("${DOCSIFT}" STREQUAL "" OR "${sources}" STREQUAL "" OR "${OUTPUT}${UPDATE}${COMMITTED}" STREQUAL "")
  message(FATAL_ERROR "usage:\n"
    "  cmake -DDOCSIFT=<exe> -DOUTPUT=<file> -P docsiftRun.cmake -- <sources>\n"
    "  cmake -DDOCSIFT=<exe> -DUPDATE=<file> -P docsiftRun.cmake -- <sources>\n"
    "  cmake -DDOCSIFT=<exe> -DCOMMITTED=<file> -DREFRESH=<command> -P docsiftRun.cmake -- <sources>\n"
    "  (or -DPROGRAMS=<folder of files that name docsift> for -DDOCSIFT)")
endif()

if(DEFINED COMMITTED)
  # A test leaves the source tree alone: the fresh manual goes to its working folder.
  set(target "${COMMITTED}")
  cmake_path(GET COMMITTED FILENAME name)
  set(fresh "${CMAKE_CURRENT_BINARY_DIR}/${name}.fresh")
else()
  if(DEFINED UPDATE)
    set(OUTPUT "${UPDATE}")
  endif()
  set(target "${OUTPUT}")
  set(fresh "${OUTPUT}.partial")
  cmake_path(GET OUTPUT PARENT_PATH folder)
  file(MAKE_DIRECTORY "${folder}")
endif()
execute_process(
  COMMAND "${DOCSIFT}" ${sources}
  OUTPUT_FILE "${fresh}"
  ERROR_VARIABLE messages
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  file(REMOVE "${fresh}")
  # docsift's own lines, indented so that CMake prints them as they stand.
  string(STRIP "${messages}" messages)
  string(REGEX REPLACE "\n+" "\n  " messages "\nmanual: ${target}\n${messages}")
  if(status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "docsift failed (exit status ${status}).${messages}")
  else()
    message(FATAL_ERROR "docsift did not finish: ${status}.\n  program: ${DOCSIFT}${messages}")
  endif()
endif()
# The text of a manual, as the checks read it, on every system: file(READ) without HEX
# reads lines and drops one CR before each line's end, and on Windows one more, so the
# bytes are read. Each line is held as "0a;" and then its bytes, "xx;" each, with the one CR
# before its end dropped; no line is held for an empty file.
function(manual_text file out_var)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1;" text "${hex}")
  if(NOT text STREQUAL "")
    set(text "0a;${text}")
    string(REGEX REPLACE "0a;$" "" text "${text}")
    string(REPLACE "0d;0a;" "0a;" text "${text}")
    string(REGEX REPLACE "0d;$" "" text "${text}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED COMMITTED AND NOT DEFINED UPDATE)
  # The manual of the build, byte for byte. Renamed into place, never written in place: an
  # interrupted run leaves the old manual.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${fresh}" "${target}"
                  RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
  if(different)
    file(RENAME "${fresh}" "${target}")
  else()
    file(REMOVE "${fresh}")
  endif()
  return()
endif()

manual_text("${fresh}" wanted)
if(DEFINED UPDATE)
  set(have "")
  if(EXISTS "${UPDATE}")
    manual_text("${UPDATE}" have)
  endif()
  if(EXISTS "${UPDATE}" AND have STREQUAL wanted)
    file(REMOVE "${fresh}")
    return()
  endif()
  # With LF line ends on every system: file(WRITE) writes CR LF on Windows, file(CONFIGURE)
  # writes the style asked for, once no @ or # is left for it to take for its own.
  file(READ "${fresh}" text)
  file(REMOVE "${fresh}")
  string(REPLACE "@" "@docsift_at@" text "${text}")
  string(REPLACE "#" "@docsift_hash@" text "${text}")
  set(docsift_at "@")
  set(docsift_hash "#")
  file(CONFIGURE OUTPUT "${UPDATE}.partial" CONTENT "${text}" @ONLY NEWLINE_STYLE UNIX)
  file(RENAME "${UPDATE}.partial" "${UPDATE}")
  return()
endif()

file(REMOVE "${fresh}")
if(NOT EXISTS "${COMMITTED}")
  message(FATAL_ERROR
    "The committed manual is missing.\n"
    "  file: ${COMMITTED}\n"
    "  to create it: ${REFRESH}\n")
endif()
manual_text("${COMMITTED}" have)
if(have STREQUAL wanted)
  return()
endif()

# The bytes of `text` from `start` to the end of that line, as text, a CR shown as \r; a
# NUL, which a string cannot hold, left out.
function(line_from text start out_var)
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "0a;" end)
  string(SUBSTRING "${rest}" 0 ${end} rest)
  string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${rest}")
  set(codes "")
  foreach(byte IN LISTS bytes)
    math(EXPR code "0x${byte}")
    if(code)
      list(APPEND codes ${code})
    endif()
  endforeach()
  set(line "")
  if(codes)
    string(ASCII ${codes} line)
    string(REPLACE "\r" "\\r" line "${line}")
  endif()
  set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

# The bytes the two have in common at their start, found by halving.
string(LENGTH "${wanted}" wanted_length)
string(LENGTH "${have}" have_length)
set(low 0)
math(EXPR high "${wanted_length} / 3")
if(have_length LESS wanted_length)
  math(EXPR high "${have_length} / 3")
endif()
while(low LESS high)
  math(EXPR middle "(${low} + ${high} + 1) / 2")
  math(EXPR length "${middle} * 3")
  string(SUBSTRING "${wanted}" 0 ${length} wanted_start)
  string(SUBSTRING "${have}" 0 ${length} have_start)
  if(wanted_start STREQUAL have_start)
    set(low ${middle})
  else()
    math(EXPR high "${middle} - 1")
  endif()
endwhile()
math(EXPR at "${low} * 3")
string(SUBSTRING "${wanted}" 0 ${at} common)
string(SUBSTRING "${wanted}" ${at} 3 wanted_next)
string(SUBSTRING "${have}" ${at} 3 have_next)
# Each line begins with "0a;": the lines begun in common, and the one they differ in. (Each
# byte's two digits stand together, so "0a" is a whole byte.)
string(REGEX MATCHALL "0a" starts "${common}")
list(LENGTH starts number)
set(committed_line "(the end of the file)")
set(fresh_line "(the end of the file)")
if((have_next STREQUAL "" AND wanted_next STREQUAL "0a;") OR
   (wanted_next STREQUAL "" AND have_next STREQUAL "0a;"))
  # One ends where the other begins a line: the first that differs is that line.
  math(EXPR number "${number} + 1")
  math(EXPR start "${at} + 3")
  if(have_next STREQUAL "0a;")
    line_from("${have}" ${start} committed_line)
  else()
    line_from("${wanted}" ${start} fresh_line)
  endif()
else()
  string(FIND "${common}" "0a;" start REVERSE)
  math(EXPR start "${start} + 3")
  line_from("${have}" ${start} committed_line)
  line_from("${wanted}" ${start} fresh_line)
endif()
# Indented lines are printed as they stand, not reflowed.
message(FATAL_ERROR
  "The committed manual is not what the sources give.\n"
  "  file: ${COMMITTED}\n"
  "  first difference, line ${number}:\n"
  "    committed: ${committed_line}\n"
  "    sources:   ${fresh_line}\n"
  "  to refresh it: ${REFRESH}\n")
