# textdice_surface(TEMPLATE OUTPUT [NAME=VALUE...]): writes OUTPUT at build time
# from TEMPLATE, its @KINDS@ and the like filled in from the kinds and option
# tables by textdice_surfaces (surfaces/), and each @NAME@ given as VALUE.
function(textdice_surface template output)
  if(TEXTDICE_SURFACES_GENERATOR)
    set(generator ${TEXTDICE_SURFACES_GENERATOR})
    set(depends ${TEXTDICE_SURFACES_GENERATOR})
  else()
    set(generator $<TARGET_FILE:textdice_surfaces>)
    set(depends textdice_surfaces)
  endif()
  get_filename_component(name ${output} NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${generator} ${template} ${output} ${ARGN}
    DEPENDS ${template} ${depends}
    COMMENT "Writing ${name} from the kinds and options"
    VERBATIM)
endfunction()
