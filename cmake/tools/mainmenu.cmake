# The main menu's small pictures: the page arrows, made with ImageMagick (the chapter pictures
# are the loading screen's).
set(RUVO_MAINMENU_SRC ${CMAKE_SOURCE_DIR}/tools/mainmenu)
set(RUVO_MAINMENU_TEXTURE_DIR ${RUVO_BUNDLE_DIR}/gamedata/interface/textures)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_MAINMENU_TEXTURES)
  foreach(direction up down left right)
    foreach(look normal selected)
      list(APPEND RUVO_MAINMENU_TEXTURES ${RUVO_MAINMENU_TEXTURE_DIR}/mm_arrow_${direction}_${look}.png)
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${RUVO_MAINMENU_TEXTURES}
    COMMAND sh ${RUVO_MAINMENU_SRC}/make_textures.sh ${RUVO_MAINMENU_TEXTURE_DIR}
    DEPENDS ${RUVO_MAINMENU_SRC}/make_textures.sh
    COMMENT "Generating the main menu's arrow textures")
  add_custom_target(ruvo_mainmenu_data DEPENDS ${RUVO_MAINMENU_TEXTURES})
  add_dependencies(ruvo_bundle ruvo_mainmenu_data)
else()
  message(WARNING "ImageMagick convert is missing: the main menu's arrows draw without pictures")
endif()
