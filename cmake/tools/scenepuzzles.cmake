# Pictures and sounds of the lockpick and the dance: the lock's pictures next to the common
# materials (a GAMEDATA folder), the dance's in its own folder "MGDance" that the dance opens
# as a resource group while it runs, the dance's sounds with the other sounds.
set(RUVO_PUZZLES_SRC ${CMAKE_SOURCE_DIR}/tools/scenepuzzles)
set(RUVO_PUZZLES_LOCK_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/materials)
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
