# The interface fonts: "FormalOutline" and "Dauphin" are free DejaVu fonts of the Debian packages
# fonts-dejavu-core and fonts-dejavu-extra, copied into the bundle under those names. Their
# font definitions are data/gamedata/interface/fonts/*.fontdef.
set(RUVO_FONT_DIR ${RUVO_BUNDLE_DIR}/gamedata/interface/fonts)
set(RUVO_FONT_SEARCH /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF)
# bundle name, source file, Debian package
set(RUVO_FONTS
  "FormalOutline.ttf|DejaVuSerif-Bold.ttf|fonts-dejavu-core"
  "Dauphin.ttf|DejaVuSerif-Italic.ttf|fonts-dejavu-extra")
set(RUVO_FONT_OUTPUTS)
foreach(entry ${RUVO_FONTS})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 target_name)
  list(GET parts 1 source_name)
  list(GET parts 2 package)
  string(MAKE_C_IDENTIFIER ${source_name} var)
  find_file(RUVO_FONT_${var} ${source_name} PATHS ${RUVO_FONT_SEARCH} NO_DEFAULT_PATH)
  if(RUVO_FONT_${var})
    add_custom_command(OUTPUT ${RUVO_FONT_DIR}/${target_name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_FONT_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy ${RUVO_FONT_${var}} ${RUVO_FONT_DIR}/${target_name}
      DEPENDS ${RUVO_FONT_${var}}
      COMMENT "Copying the font ${source_name} as ${target_name}")
    list(APPEND RUVO_FONT_OUTPUTS ${RUVO_FONT_DIR}/${target_name})
  else()
    message(WARNING "${source_name} was not found (Debian package ${package}): the font "
                    "${target_name} is missing and its texts do not draw")
  endif()
endforeach()
if(RUVO_FONT_OUTPUTS)
  add_custom_target(ruvo_fonts DEPENDS ${RUVO_FONT_OUTPUTS})
  add_dependencies(ruvo_bundle ruvo_fonts)
endif()
