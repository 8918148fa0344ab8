# Runs docsift for docsift_add_manual: cmake -DDOCSIFT=<exe> -DOUTPUT=<file> -P this -- <sources>
# Writes to a temporary file and moves it into place only after a clean run.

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

set(partial "${OUTPUT}.partial")
execute_process(
  COMMAND "${DOCSIFT}" ${sources}
  OUTPUT_FILE "${partial}"
  ERROR_VARIABLE messages
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
  file(REMOVE "${partial}")
  message(FATAL_ERROR "docsift failed (status ${status}):${messages}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
