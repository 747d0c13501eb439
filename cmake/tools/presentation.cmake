# The presentation screens' pictures and music (credits, task list, asset viewer), made with
# ImageMagick and sox into the bundle's game data (tools/presentation/make_presentation.sh).
set(RUVO_PRESENTATION_SCRIPT ${CMAKE_SOURCE_DIR}/tools/presentation/make_presentation.sh)
set(RUVO_PRESENTATION_DATA ${RUVO_BUNDLE_DIR}/gamedata)
find_program(RUVO_PRESENTATION_CONVERT convert)
find_program(RUVO_PRESENTATION_SOX sox)
if(RUVO_PRESENTATION_CONVERT AND RUVO_PRESENTATION_SOX)
  set(RUVO_PRESENTATION_FILES
    screensaver/credits_text.png screensaver/credits_dusk.png screensaver/credits_night.png
    screensaver/recipe_sheet.png screensaver/recipe_check.png common/icon_items_tasklist.dds
    Test/chess.PNG Test/light.png sound/credits_music.ogg)
  list(TRANSFORM RUVO_PRESENTATION_FILES PREPEND ${RUVO_PRESENTATION_DATA}/)
  add_custom_command(OUTPUT ${RUVO_PRESENTATION_FILES}
    COMMAND sh ${RUVO_PRESENTATION_SCRIPT} ${RUVO_PRESENTATION_DATA}
    DEPENDS ${RUVO_PRESENTATION_SCRIPT}
    COMMENT "Generating the credits, task list and asset viewer pictures and the credits music")
  add_custom_target(ruvo_presentation_data DEPENDS ${RUVO_PRESENTATION_FILES})
  add_dependencies(ruvo_bundle ruvo_presentation_data)
else()
  message(WARNING "ImageMagick convert or sox is missing: the credits and the task list show no pictures")
endif()
