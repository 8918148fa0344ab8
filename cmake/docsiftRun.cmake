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
# of Git for Windows), and docsift drops every CR it reads, so a CR in what it writes can
# only be part of a line end: comparing the text line by line, as compare_files
# --ignore-eol does, loses nothing.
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
# The manual of the build, byte for byte; the committed copy, as text.
set(ignore_eol "")
if(DEFINED UPDATE OR DEFINED COMMITTED)
  set(ignore_eol --ignore-eol)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files ${ignore_eol} "${fresh}" "${target}"
                RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)

# `text` with LF line ends: each line's one CR before its LF dropped, and one at the very
# end, as compare_files --ignore-eol reads lines.
function(lf_line_ends text out_var)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "\r$" "" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED COMMITTED)
  # Renamed into place, never written in place: an interrupted run leaves the old manual.
  if(different AND DEFINED UPDATE)
    file(READ "${fresh}" text)
    lf_line_ends("${text}" text)
    file(WRITE "${fresh}" "${text}")
  endif()
  if(different)
    file(RENAME "${fresh}" "${target}")
  else()
    file(REMOVE "${fresh}")
  endif()
  return()
endif()

if(NOT EXISTS "${COMMITTED}")
  file(REMOVE "${fresh}")
  message(FATAL_ERROR
    "The committed manual is missing.\n"
    "  file: ${COMMITTED}\n"
    "  to create it: ${REFRESH}\n")
endif()

# The line of `text` that holds byte `at`, and its number, counted from 1.
function(line_at text at line_var number_var)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR number "${count} + 1")
  string(FIND "${before}" "\n" start REVERSE)
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "\n" end)
  if(rest STREQUAL "")
    set(rest "(the end of the file)")
  elseif(NOT end EQUAL -1)
    string(SUBSTRING "${rest}" 0 ${end} rest)
  endif()
  set(${line_var} "${rest}" PARENT_SCOPE)
  set(${number_var} ${number} PARENT_SCOPE)
endfunction()

if(different)
  file(READ "${fresh}" wanted)
  file(REMOVE "${fresh}")
  file(READ "${COMMITTED}" have)
  # The first line whose text differs: line ends are not looked at.
  lf_line_ends("${wanted}" wanted)
  lf_line_ends("${have}" have)
  # The first byte that differs, by halving the length of the common start.
  string(LENGTH "${wanted}" wanted_length)
  string(LENGTH "${have}" have_length)
  set(low 0)
  set(high ${wanted_length})
  if(have_length LESS high)
    set(high ${have_length})
  endif()
  while(low LESS high)
    math(EXPR middle "(${low} + ${high} + 1) / 2")
    string(SUBSTRING "${wanted}" 0 ${middle} wanted_start)
    string(SUBSTRING "${have}" 0 ${middle} have_start)
    if(wanted_start STREQUAL have_start)
      set(low ${middle})
    else()
      math(EXPR high "${middle} - 1")
    endif()
  endwhile()
  line_at("${have}" ${low} committed_line number)
  line_at("${wanted}" ${low} fresh_line number)
  # Indented lines are printed as they stand, not reflowed.
  message(FATAL_ERROR
    "The committed manual is not what the sources give.\n"
    "  file: ${COMMITTED}\n"
    "  first difference, line ${number}:\n"
    "    committed: ${committed_line}\n"
    "    sources:   ${fresh_line}\n"
    "  to refresh it: ${REFRESH}\n")
endif()
file(REMOVE "${fresh}")
