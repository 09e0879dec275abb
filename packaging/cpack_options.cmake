# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# Every time stamp in the packages is the release's, unless SOURCE_DATE_EPOCH
# is set already.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TEXTDICE_RELEASE_EPOCH})
endif()

# Tells the install scripts (which see no CPack variable) that they fill a
# Debian package, which keeps the window in /usr/games.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(ENV{TEXTDICE_DEBIAN_PACKAGE} 1)
else()
  unset(ENV{TEXTDICE_DEBIAN_PACKAGE})
endif()

# The descriptions name the kinds as the build's kinds table has them.
if(EXISTS "${CPACK_TEXTDICE_KINDS_FILE}")
  file(READ "${CPACK_TEXTDICE_KINDS_FILE}" textdice_kinds)
  foreach(component ROLLER WINDOW)
    string(REPLACE "@KINDS@" "${textdice_kinds}" CPACK_DEBIAN_${component}_DESCRIPTION
                   "${CPACK_DEBIAN_${component}_DESCRIPTION}")
  endforeach()
endif()
