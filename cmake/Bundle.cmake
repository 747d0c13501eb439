# Stages the runnable bundle: the application directory holds the program, the
# OGRE plug-in list, the resource list, the default preferences, the exported
# Lua functions and the game-data and script-data folders.
configure_file(${CMAKE_SOURCE_DIR}/data/bundle/plugins.cfg.in ${RUVO_BUNDLE_DIR}/plugins.cfg @ONLY)

file(GLOB_RECURSE RUVO_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(RUVO_BUNDLE_STAMP ${CMAKE_BINARY_DIR}/bundle.stamp)
add_custom_command(OUTPUT ${RUVO_BUNDLE_STAMP}
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/data -DDST=${RUVO_BUNDLE_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/StageBundle.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${RUVO_BUNDLE_STAMP}
  DEPENDS ${RUVO_DATA_FILES} ${CMAKE_SOURCE_DIR}/cmake/StageBundle.cmake
  COMMENT "Staging the bundle")
add_custom_target(ruvo_bundle ALL DEPENDS ${RUVO_BUNDLE_STAMP})
add_dependencies(drelmo_demo ruvo_bundle)
