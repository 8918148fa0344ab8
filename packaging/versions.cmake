# docsift's version as each package system writes it. A release's version is three numbers,
# 1.2.0; between releases the version is the next release's with -dev behind, 1.2.0-dev,
# which every package must order before that release and after the one before it: dpkg and
# rpm order a ~ before anything, so 1.2.0~dev; pacman, whose versions hold no hyphen, orders
# letters right after a number before the number alone, so 1.2.0dev.
#
#   include(versions.cmake), then docsift_package_versions(<version> <deb> <rpm> <arch>)
#   cmake -DVERSION=<version> -P versions.cmake    prints "<deb> <rpm> <arch>"
function(docsift_package_versions version deb_var rpm_var arch_var)
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+(-dev)?$")
    message(FATAL_ERROR "docsift's version is three numbers, with -dev behind between "
      "releases: not ${version}")
  endif()
  string(REPLACE "-" "~" with_tilde "${version}")
  string(REPLACE "-" "" joined "${version}")
  set(${deb_var} "${with_tilde}" PARENT_SCOPE)
  set(${rpm_var} "${with_tilde}" PARENT_SCOPE)
  set(${arch_var} "${joined}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  docsift_package_versions("${VERSION}" deb rpm arch)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${deb} ${rpm} ${arch}")
endif()
