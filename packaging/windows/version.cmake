# A Windows program's resources, from project() and LICENSE:
#   textdice_program_resources(TARGET DESCRIPTION [MANIFEST-PART])
# gives TARGET its version resource (what Explorer's Properties page shows
# under Details), its application manifest (supported systems, no elevation;
# MANIFEST-PART, a file of further manifest elements, is inserted) and the
# program's icon (ui/win32/icon.cmake).
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" TEXTDICE_COPYRIGHT REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" TEXTDICE_PUBLISHER "${TEXTDICE_COPYRIGHT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
include("${PROJECT_SOURCE_DIR}/ui/win32/icon.cmake")
# The window's class: the installer looks for it to tell whether ポルメナ is running.
set(TEXTDICE_WINDOW_CLASS "textdice.Form1")

function(textdice_program_resources target description)
  set(here "${PROJECT_SOURCE_DIR}/packaging/windows")
  set(textdice_name "${target}")
  set(textdice_description "${description}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc")
  configure_file("${here}/version.rc.in" "${rc}" @ONLY)

  set(textdice_manifest_part)
  if(ARGC GREATER 2)
    file(READ "${ARGV2}" textdice_manifest_part)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARGV2}")
  endif()
  set(textdice_manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.exe.manifest")
  configure_file("${here}/program.manifest.in" "${textdice_manifest}" @ONLY)
  set(manifest_rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest.rc")
  configure_file("${here}/manifest.rc.in" "${manifest_rc}" @ONLY)
  set_source_files_properties("${manifest_rc}" PROPERTIES OBJECT_DEPENDS "${textdice_manifest}")

  target_sources(${target} PRIVATE "${rc}" "${manifest_rc}")
  target_link_libraries(${target} PRIVATE textdice_win32_icon)
endfunction()
