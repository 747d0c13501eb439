# The in-game HUD's textures (cursors, hot-spot markers, the dimming, the dialogue panel), made
# with ImageMagick.
set(RUVO_HUD_SRC ${CMAKE_SOURCE_DIR}/tools/hud)
set(RUVO_HUD_TEXTURE_DIR ${RUVO_BUNDLE_DIR}/gamedata/interface/textures)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_HUD_TEXTURES)
  foreach(look none examine take use talk used_by selected leave wait skip)
    list(APPEND RUVO_HUD_TEXTURES ${RUVO_HUD_TEXTURE_DIR}/mp_${look}.png)
  endforeach()
  foreach(mode examine take use talk leave none)
    list(APPEND RUVO_HUD_TEXTURES ${RUVO_HUD_TEXTURE_DIR}/hs_${mode}.png)
  endforeach()
  list(APPEND RUVO_HUD_TEXTURES ${RUVO_HUD_TEXTURE_DIR}/dimout.png ${RUVO_HUD_TEXTURE_DIR}/dialog_back.png)
  add_custom_command(OUTPUT ${RUVO_HUD_TEXTURES}
    COMMAND sh ${RUVO_HUD_SRC}/make_textures.sh ${RUVO_HUD_TEXTURE_DIR}
    DEPENDS ${RUVO_HUD_SRC}/make_textures.sh
    COMMENT "Generating the HUD's cursor and marker textures")
  add_custom_target(ruvo_hud_data DEPENDS ${RUVO_HUD_TEXTURES})
  add_dependencies(ruvo_bundle ruvo_hud_data)
else()
  message(WARNING "ImageMagick convert is missing: the HUD draws its cursor and markers plain white")
endif()
