# Renders the manual page as HTML, for readers without man:
#   cmake -DMANDOC=<mandoc> -DPAGE=<page> -DOUTPUT=<file> -P this
execute_process(COMMAND "${MANDOC}" -T html "${PAGE}" OUTPUT_FILE "${OUTPUT}.partial"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.partial")
  message(FATAL_ERROR "mandoc could not render ${PAGE} (status ${status})")
endif()
file(RENAME "${OUTPUT}.partial" "${OUTPUT}")
