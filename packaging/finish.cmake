# Run by CPack on the packages it has made (CPACK_POST_BUILD_SCRIPTS), so that the same
# commit gives the same bytes on any file system, whoever builds it:
#   tarball, .zip  CPack writes the members in the order the file system lists the staged
#                  folder (ext4 by a hash of each name, a tmpfs newest first): written again,
#                  sorted by name, each with the owner, mode and time CPack gave it;
#   .deb           its control file's Installed-Size counts the size of each folder, which
#                  is the file system's (4 KiB on ext4), and the modes of its three members
#                  are the builder's umask's: made again of the same data, Installed-Size
#                  counting the files alone, control.tar.gz sorted, each member 0644.
# bsdtar writes them from an mtree listing, which says each member's owner, mode and time,
# and where its bytes are.
if(NOT CPACK_DOCSIFT_BSDTAR)
  message(FATAL_ERROR "bsdtar is needed to write the packages' members in order "
    "(Debian: apt-get install libarchive-tools), then configure again")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${errors}")
  endif()
endfunction()

# The mtree listing of an archive's members, a line each: "<name> <keyword>=<value>...".
function(members_of archive out_var)
  run("${CPACK_DOCSIFT_BSDTAR}" -cf "${archive}.mtree" --format mtree
      --options "mtree:!all,type,mode,uid,gid,uname,gname,time,link,size,!use-set" "@${archive}")
  file(STRINGS "${archive}.mtree" lines REGEX "^[^#]")
  file(REMOVE "${archive}.mtree")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# write_members(<output> <format> <folder> <line>...): an archive of the members that the
# mtree lines name, in the order given, each file's bytes taken from <folder>, where its
# name leads; gzip'd where the format ends in +gzip.
function(write_members output format folder)
  set(listing "#mtree")
  foreach(line IN LISTS ARGN)
    string(REGEX MATCH "^[^ ]+" name "${line}")
    # Each file's size is its bytes'.
    string(REGEX REPLACE " size=[0-9]+" "" line "${line}")
    if(line MATCHES " type=file( |$)")
      string(APPEND line " contents=${name}")
    endif()
    string(APPEND listing "\n${line}")
  endforeach()
  file(WRITE "${output}.mtree" "${listing}\n")
  # Written to a file, not a pipe, the archive is not padded out to bsdtar's block size,
  # which an ar archive cannot take.
  if(format MATCHES "^(.*)\\+gzip$")
    execute_process(COMMAND "${CPACK_DOCSIFT_BSDTAR}" -cf - --format ${CMAKE_MATCH_1} "@${output}.mtree"
                    COMMAND "${CPACK_DOCSIFT_GZIP}" -9 -n
                    OUTPUT_FILE "${output}" WORKING_DIRECTORY "${folder}"
                    RESULTS_VARIABLE statuses ERROR_VARIABLE errors)
  else()
    execute_process(COMMAND "${CPACK_DOCSIFT_BSDTAR}" -cf "${output}" --format ${format} "@${output}.mtree"
                    WORKING_DIRECTORY "${folder}" RESULTS_VARIABLE statuses ERROR_VARIABLE errors)
  endif()
  file(REMOVE "${output}.mtree")
  if(NOT statuses MATCHES "^0(;0)?$")
    message(FATAL_ERROR "${output} could not be written: ${errors}")
  endif()
endfunction()

# sorted_members(<archive> <format>): the archive written again, its members sorted by name.
# The listing names each member "./<name>"; where CPack's names have no "./", it goes. A
# name keeps a slash, so that mtree takes none for a folder to step into.
function(sorted_members archive format)
  set(folder "${archive}.members")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  run("${CPACK_DOCSIFT_BSDTAR}" -xf "${archive}" -C "${folder}")
  execute_process(COMMAND "${CPACK_DOCSIFT_BSDTAR}" -tf "${archive}" OUTPUT_VARIABLE names)
  members_of("${archive}" members)
  if(NOT names MATCHES "^\\./")
    list(TRANSFORM members REPLACE "^\\./" "")
    foreach(member IN LISTS members)
      if(NOT member MATCHES "^[^ ]*/")
        message(FATAL_ERROR "${archive}: a member at its top, ${member}")
      endif()
    endforeach()
  endif()
  list(SORT members)
  write_members("${archive}.sorted" ${format} "${folder}" ${members})
  file(REMOVE_RECURSE "${folder}")
  file(RENAME "${archive}.sorted" "${archive}")
endfunction()

# deb_made_again(<package>): the .deb of the same data, as said above.
function(deb_made_again package)
  set(folder "${package}.members")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}/control")
  run("${CPACK_DOCSIFT_BSDTAR}" -xf "${package}" -C "${folder}")
  run("${CPACK_DOCSIFT_BSDTAR}" -xf "${folder}/control.tar.gz" -C "${folder}/control")
  members_of("${folder}/data.tar.gz" data)
  set(size 0)
  foreach(member IN LISTS data)
    if(member MATCHES " type=file( |$)" AND member MATCHES " size=([0-9]+)")
      math(EXPR size "${size} + ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  math(EXPR kibibytes "(${size} + 1023) / 1024")
  file(READ "${folder}/control/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kibibytes}\n" control "${control}")
  file(WRITE "${folder}/control/control" "${control}")
  file(STRINGS "${folder}/control/md5sums" sums)
  list(SORT sums)
  list(JOIN sums "\n" sums)
  file(WRITE "${folder}/control/md5sums" "${sums}\n")
  members_of("${folder}/control.tar.gz" control_members)
  list(SORT control_members)
  write_members("${folder}/control.tar.gz" gnutar+gzip "${folder}/control" ${control_members})
  # Debian reads the three in this order.
  members_of("${package}" outer)
  set(ordered "")
  foreach(name debian-binary control.tar.gz data.tar.gz)
    set(found "")
    foreach(member IN LISTS outer)
      if(member MATCHES "^\\./${name} ")
        string(REGEX REPLACE " mode=[0-7]+" " mode=644" found "${member}")
        string(REPLACE "./${name} " "${name} " found "${found}")
      endif()
    endforeach()
    if(found STREQUAL "")
      message(FATAL_ERROR "${package}: no ${name} in it")
    endif()
    list(APPEND ordered "${found}")
  endforeach()
  write_members("${package}.made" arbsd "${folder}" ${ordered})
  file(REMOVE_RECURSE "${folder}")
  file(RENAME "${package}.made" "${package}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    deb_made_again("${package}")
  elseif(package MATCHES "\\.tar\\.gz$")
    sorted_members("${package}" paxr+gzip)
  elseif(package MATCHES "\\.zip$")
    sorted_members("${package}" zip)
  endif()
endforeach()
