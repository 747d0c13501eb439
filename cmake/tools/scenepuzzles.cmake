# Pictures and sounds of the lockpick and the dance: the lock's pictures next to the minigames'
# materials (common/minigames, a GAMEDATA folder), the dance's in its own folder "MGDance" that the dance opens
# as a resource group while it runs, the dance's sounds with the other sounds.
set(RUVO_PUZZLES_SRC ${CMAKE_SOURCE_DIR}/tools/scenepuzzles)
set(RUVO_PUZZLES_LOCK_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/minigames)
set(RUVO_PUZZLES_DANCE_DIR ${RUVO_BUNDLE_DIR}/gamedata/MGDance)
set(RUVO_PUZZLES_SOUND_DIR ${RUVO_BUNDLE_DIR}/gamedata/sound)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_PUZZLES_PICTURES ${RUVO_PUZZLES_LOCK_DIR}/mg_lock_body.png ${RUVO_PUZZLES_LOCK_DIR}/mg_lock_pins.png
      ${RUVO_PUZZLES_LOCK_DIR}/mg_lock_pick.png ${RUVO_PUZZLES_DANCE_DIR}/mg_dance_floor.png
      ${RUVO_PUZZLES_DANCE_DIR}/mg_dance_arrows.png ${RUVO_PUZZLES_LOCK_DIR}/mg_dance_bar.png
      ${RUVO_PUZZLES_LOCK_DIR}/mg_dance_fault.png)
  add_custom_command(OUTPUT ${RUVO_PUZZLES_PICTURES}
    COMMAND sh ${RUVO_PUZZLES_SRC}/make_pictures.sh ${RUVO_PUZZLES_LOCK_DIR} ${RUVO_PUZZLES_DANCE_DIR}
    DEPENDS ${RUVO_PUZZLES_SRC}/make_pictures.sh
    COMMENT "Generating the lockpick's and the dance's pictures")
  add_custom_target(ruvo_scenepuzzles_pictures DEPENDS ${RUVO_PUZZLES_PICTURES})
  add_dependencies(ruvo_bundle ruvo_scenepuzzles_pictures)
else()
  message(WARNING "ImageMagick convert is missing: the lockpick and the dance show no pictures")
endif()

find_program(RUVO_SOX sox)
if(RUVO_SOX)
  set(RUVO_PUZZLES_SOUNDS ${RUVO_PUZZLES_SOUND_DIR}/mg_dance_polka.wav ${RUVO_PUZZLES_SOUND_DIR}/mg_dance_crash.wav
      ${RUVO_PUZZLES_SOUND_DIR}/mg_dance_ok.wav ${RUVO_PUZZLES_SOUND_DIR}/mg_dance_fail.wav)
  add_custom_command(OUTPUT ${RUVO_PUZZLES_SOUNDS}
    COMMAND sh ${RUVO_PUZZLES_SRC}/make_sounds.sh ${RUVO_PUZZLES_SOUND_DIR}
    DEPENDS ${RUVO_PUZZLES_SRC}/make_sounds.sh
    COMMENT "Generating the dance's sounds")
  add_custom_target(ruvo_scenepuzzles_sounds DEPENDS ${RUVO_PUZZLES_SOUNDS})
  add_dependencies(ruvo_bundle ruvo_scenepuzzles_sounds)
endif()

# The altar table's scene: meshes (OgreXMLConverter) and pictures into the scenes' folder.
find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(RUVO_CONVERT AND RUVO_OGRE_XML_CONVERTER)
  set(RUVO_ALTAR_WORK ${CMAKE_BINARY_DIR}/altar)
  set(RUVO_ALTAR_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/scenes)
  set(RUVO_ALTAR_OUTPUTS ${RUVO_ALTAR_DIR}/altar_bg.png ${RUVO_ALTAR_DIR}/altar_button.png
      ${RUVO_ALTAR_DIR}/altar_button_glow.png ${RUVO_ALTAR_DIR}/altar_mirror.png)
  set(RUVO_ALTAR_CONVERT)
  foreach(mesh altar_disc_outer altar_disc_middle altar_disc_inner altar_cylinder altar_click)
    list(APPEND RUVO_ALTAR_OUTPUTS ${RUVO_ALTAR_DIR}/${mesh}.mesh)
    list(APPEND RUVO_ALTAR_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_ALTAR_WORK}/OgreXMLConverter.log
         ${RUVO_ALTAR_WORK}/${mesh}.mesh.xml ${RUVO_ALTAR_DIR}/${mesh}.mesh)
  endforeach()
  add_custom_command(OUTPUT ${RUVO_ALTAR_OUTPUTS}
    COMMAND sh ${RUVO_PUZZLES_SRC}/make_altar.sh ${RUVO_ALTAR_WORK} ${RUVO_ALTAR_DIR}
    ${RUVO_ALTAR_CONVERT}
    DEPENDS ${RUVO_PUZZLES_SRC}/make_altar.sh
    COMMENT "Generating the altar table's meshes and pictures")
  add_custom_target(ruvo_scenepuzzles_altar DEPENDS ${RUVO_ALTAR_OUTPUTS})
  add_dependencies(ruvo_bundle ruvo_scenepuzzles_altar)
else()
  message(WARNING "ImageMagick convert or OgreXMLConverter is missing: the altar table has no scene")
endif()
