# The pictures of the start and end splash screens, made with ImageMagick into the bundle's
# splash folder (data/gamedata/screensaver/splash.rvd names them).
set(RUVO_SPLASH_SRC ${CMAKE_SOURCE_DIR}/tools/splash)
set(RUVO_SPLASH_DIR ${RUVO_BUNDLE_DIR}/gamedata/screensaver)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_SPLASH_PICTURES splash_studio.png splash_engine.png splash_farewell.png)
  list(TRANSFORM RUVO_SPLASH_PICTURES PREPEND ${RUVO_SPLASH_DIR}/)
  add_custom_command(OUTPUT ${RUVO_SPLASH_PICTURES}
    COMMAND sh ${RUVO_SPLASH_SRC}/make_pictures.sh ${RUVO_SPLASH_DIR}
    DEPENDS ${RUVO_SPLASH_SRC}/make_pictures.sh
    COMMENT "Generating the splash screen pictures")
  add_custom_target(ruvo_splash_data DEPENDS ${RUVO_SPLASH_PICTURES})
  add_dependencies(ruvo_bundle ruvo_splash_data)
else()
  message(WARNING "ImageMagick convert is missing: the splash screens stay black")
endif()
