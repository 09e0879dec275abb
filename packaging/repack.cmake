# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# remakes each package with dpkg-deb, as Debian's own tools make them.
#
# CPack stores the ar members and the directories it creates with the modes
# the umask gives them; here every directory is 0755 and dpkg-deb writes fixed
# member modes, so that a group-writable umask changes nothing. Packages in
# CPACK_TEXTDICE_MULTIARCH_FOREIGN get "Multi-Arch: foreign", which CPack
# cannot write.
#
# For -dbgsym packages, CPack lists the debug files in md5sums by their path in
# the build folder (so dpkg --verify checks nothing), leaves them executable,
# and gives the package no documentation; debhelper points
# usr/share/doc/<package>-dbgsym at the doc folder of the package whose
# symbols it holds, on which it depends.
set(directory_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

function(remake_dbgsym tree)
  file(STRINGS "${tree}/DEBIAN/control" package_line REGEX "^Package: ")
  string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" package "${package_line}")
  file(STRINGS "${tree}/DEBIAN/control" depends_line REGEX "^Depends: ")
  if(NOT depends_line MATCHES "^Depends: ${package} \\(= ")
    message(FATAL_ERROR "${package}-dbgsym does not depend on ${package} at its version: ${depends_line}")
  endif()

  set(docs "${tree}/usr/share/doc")
  file(MAKE_DIRECTORY "${docs}")
  file(CREATE_LINK "${package}" "${docs}/${package}-dbgsym" SYMBOLIC)

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
  list(SORT files)
  set(md5sums "")
  foreach(path IN LISTS files)
    if(IS_SYMLINK "${tree}/${path}")
      continue()
    endif()
    file(CHMOD "${tree}/${path}" FILE_PERMISSIONS ${file_mode})
    file(MD5 "${tree}/${path}" sum)
    string(APPEND md5sums "${sum}  ${path}\n")
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
  file(CHMOD "${tree}/DEBIAN/md5sums" FILE_PERMISSIONS ${file_mode})
endfunction()

foreach(package_file IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${CPACK_TEMPORARY_DIRECTORY}/repack-tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package_file}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  if(package_file MATCHES "\\.ddeb$")
    remake_dbgsym("${tree}")
  endif()

  file(STRINGS "${tree}/DEBIAN/control" package_line REGEX "^Package: ")
  string(REGEX REPLACE "^Package: " "" package "${package_line}")
  if(package IN_LIST CPACK_TEXTDICE_MULTIARCH_FOREIGN)
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: foreign\n" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
  endif()

  file(GLOB_RECURSE directories LIST_DIRECTORIES true "${tree}/*")
  foreach(path IN LISTS directories)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      file(CHMOD "${path}" PERMISSIONS ${directory_mode})
    endif()
  endforeach()
  file(CHMOD "${tree}" PERMISSIONS ${directory_mode})

  # Time stamps from SOURCE_DATE_EPOCH (cpack_options.cmake), owners root.
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${package_file}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
