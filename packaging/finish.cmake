# Run by CPack on the packages it has made (CPACK_POST_BUILD_SCRIPTS). A .deb is an ar
# archive of three members, whose modes CPack takes from files it wrote, and so from the
# builder's umask: each is set to 0644 here, so that the same commit gives the same .deb
# whoever builds it. Each member's header is 60 bytes of text, its mode at byte 40, padded
# with blanks to 8 bytes; what follows a member is padded to an even length.
find_program(DD dd)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  if(NOT DD)
    message(FATAL_ERROR "dd is needed to set the modes of the .deb's members")
  endif()
  set(mode_file "${package}.mode")
  file(WRITE "${mode_file}" "100644  ")
  file(SIZE "${package}" size)
  set(offset 8)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$" OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND "${DD}" "of=${package}" bs=1 "seek=${mode_at}" conv=notrunc status=none
                    INPUT_FILE "${mode_file}" COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
