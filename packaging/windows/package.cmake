# CPack's External generator calls this with the files staged in
# CPACK_TEMPORARY_DIRECTORY: it makes <name>.zip and <name>-setup.exe, both
# the same for the same sources wherever they are built. Every file gets the
# release's time (SOURCE_DATE_EPOCH, else NEWS.md's date) and a fixed mode;
# zip -X stores no owner and no Unix times, and zip's DOS times are taken in UTC.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch)
  set(epoch ${CPACK_TEXTDICE_EPOCH})
endif()
set(stage ${CPACK_TEMPORARY_DIRECTORY})
foreach(file IN LISTS CPACK_TEXTDICE_FILES)
  if(NOT EXISTS ${stage}/${file})
    message(FATAL_ERROR "${file} was not staged")
  endif()
  if(file MATCHES "\\.exe$")
    file(CHMOD ${stage}/${file} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${stage}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  execute_process(COMMAND touch -h -d @${epoch} ${stage}/${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(zip ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_TEXTDICE_ZIP} -q -X -9 ${zip} ${CPACK_TEXTDICE_FILES}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)

# Debian's makensis reads the script's \ in File as /. The installer keeps no
# file times (SetDateSave off), and its header's time is the stub's.
set(installer ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-setup.exe)
execute_process(COMMAND ${CPACK_TEXTDICE_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DSTAGE=${stage}
                        -DUNINSTALLER=${CPACK_TEXTDICE_UNINSTALL} -DUSER_PATH=${CPACK_TEXTDICE_USER_PATH}
                        -DOUTFILE=${installer}
                        ${CPACK_TEXTDICE_INSTALLER_SCRIPT}
                COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip} ${installer})
