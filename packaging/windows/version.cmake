# The version resource of a Windows program, from project() and LICENSE:
#   textdice_version_resource(TARGET DESCRIPTION)
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" TEXTDICE_COPYRIGHT REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" TEXTDICE_PUBLISHER "${TEXTDICE_COPYRIGHT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

function(textdice_version_resource target description)
  set(textdice_name "${target}")
  set(textdice_description "${description}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
