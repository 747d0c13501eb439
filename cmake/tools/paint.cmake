# The painting studio of chapter 1 (gamedata/common/scenes/studio.layout.xml): a generator
# writes its canvas, pots and click squares as OGRE XML (OgreXMLConverter makes the meshes), the
# material file of the studio and the painting game, and the pictures as DDS files: meshes and
# backdrop into gamedata/common/scenes, the materials and the game's pictures into
# gamedata/common/minigames (its textures stay out of the scenes' folder, whose materials the
# scene tests parse without a render system).
add_executable(ruvo_paint_gen ${CMAKE_SOURCE_DIR}/tools/paint/gen_paint.cpp)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the painting studio is not generated")
  return()
endif()

set(RUVO_PAINT_WORK ${CMAKE_BINARY_DIR}/paint)
set(RUVO_PAINT_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/scenes)
set(RUVO_PAINT_GAME_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/minigames)
set(RUVO_PAINT_OUTPUTS ${RUVO_PAINT_GAME_DIR}/paint.material ${RUVO_PAINT_GAME_DIR}/mg_paint_solution.dds
    ${RUVO_PAINT_GAME_DIR}/leinwand.dds ${RUVO_PAINT_GAME_DIR}/mg_paint_canvas.dds
    ${RUVO_PAINT_GAME_DIR}/mg_paint_brush.dds ${RUVO_PAINT_DIR}/studio_bg.dds)
set(RUVO_PAINT_CONVERT)
foreach(mesh studio_canvas studio_pot_click studio_pot_red studio_pot_green studio_pot_white studio_pot_orange
             studio_pot_purple)
  list(APPEND RUVO_PAINT_OUTPUTS ${RUVO_PAINT_DIR}/${mesh}.mesh)
  list(APPEND RUVO_PAINT_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_PAINT_WORK}/OgreXMLConverter.log
       ${RUVO_PAINT_WORK}/${mesh}.mesh.xml ${RUVO_PAINT_DIR}/${mesh}.mesh)
endforeach()
add_custom_command(OUTPUT ${RUVO_PAINT_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_PAINT_WORK} ${RUVO_PAINT_DIR} ${RUVO_PAINT_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV}
          $<TARGET_FILE:ruvo_paint_gen> ${RUVO_PAINT_WORK} ${RUVO_PAINT_DIR} ${RUVO_PAINT_GAME_DIR}
  ${RUVO_PAINT_CONVERT}
  DEPENDS ruvo_paint_gen
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the painting studio's meshes, materials and pictures")
add_custom_target(ruvo_paint_data DEPENDS ${RUVO_PAINT_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_paint_data)

# The hero's lines on the painting, into the game data's "sound" folder.
find_program(RUVO_SOX sox)
find_program(RUVO_ESPEAK espeak-ng)
if(RUVO_SOX AND RUVO_ESPEAK)
  set(RUVO_PAINT_VOICES ${RUVO_BUNDLE_DIR}/gamedata/sound/spokentexts_hero_paint_win.wav
      ${RUVO_BUNDLE_DIR}/gamedata/sound/spokentexts_hero_paint_lose.wav)
  add_custom_command(OUTPUT ${RUVO_PAINT_VOICES}
    COMMAND sh ${CMAKE_SOURCE_DIR}/tools/paint/make_voices.sh ${RUVO_BUNDLE_DIR}/gamedata/sound
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/paint/make_voices.sh
    COMMENT "Generating the hero's lines on the painting")
  add_custom_target(ruvo_paint_voices DEPENDS ${RUVO_PAINT_VOICES})
  add_dependencies(ruvo_bundle ruvo_paint_voices)
endif()
