# cmake -DTEXT=<text> -P quote_for_shell.cmake: TEXT as docsift_add_manual quotes a path
# for the shell that its refresh command is pasted into, on standard error.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/docsiftManual.cmake)
_docsift_quote_for_shell("${TEXT}" quoted)
message(NOTICE "${quoted}")
