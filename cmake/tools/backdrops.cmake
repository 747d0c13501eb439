# The first scene's backdrop picture and patch textures, made with ImageMagick.
set(RUVO_BACKDROP_SRC ${CMAKE_SOURCE_DIR}/tools/backdrops)
set(RUVO_BACKDROP_TEXTURE_DIR ${RUVO_BUNDLE_DIR}/gamedata/chapter1/textures)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_BACKDROP_TEXTURES startroom_bg.png startroom_window.png startroom_fire.png
      startroom_candle0.png startroom_candle1.png startroom_light.png)
  list(TRANSFORM RUVO_BACKDROP_TEXTURES PREPEND ${RUVO_BACKDROP_TEXTURE_DIR}/)
  add_custom_command(OUTPUT ${RUVO_BACKDROP_TEXTURES}
    COMMAND sh ${RUVO_BACKDROP_SRC}/make_textures.sh ${RUVO_BACKDROP_TEXTURE_DIR}
    DEPENDS ${RUVO_BACKDROP_SRC}/make_textures.sh
    COMMENT "Generating the first scene's backdrop and patch textures")
  add_custom_target(ruvo_backdrop_data DEPENDS ${RUVO_BACKDROP_TEXTURES})
  add_dependencies(ruvo_bundle ruvo_backdrop_data)
else()
  message(WARNING "ImageMagick convert is missing: the first scene has no backdrop textures")
endif()
