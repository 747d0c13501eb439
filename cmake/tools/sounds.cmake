# Demo sounds: music, ambience, effects, steps and spoken lines, made with sox and
# espeak-ng into the bundle's game data "sound" folder.
find_program(RUVO_SOX sox)
find_program(RUVO_ESPEAK espeak-ng)
set(RUVO_SOUND_DIR ${RUVO_BUNDLE_DIR}/gamedata/sound)
set(RUVO_SOUND_SCRIPT ${CMAKE_SOURCE_DIR}/tools/sounds/make_sounds.sh)
if(RUVO_SOX AND RUVO_ESPEAK)
  set(RUVO_SOUND_FILES
    artefaktthema.ogg
    tavern_intro.wav tavern_loop_a.wav tavern_loop_b.wav tavern_outro.wav ambience_drip.wav
    klick_ok.wav klick_back.wav klick_fail.wav blaettern_01.wav door_open.wav pickup.wav candle.wav
    wood_1.wav wood_2.wav stone_1.wav
    spokentexts_hero_hello.wav spokentexts_hero_door.wav spokentexts_innkeeper_room.wav
    spokentexts_innkeeper_rumours.wav spokentexts_innkeeper_key.wav
    spokentexts_hero_room.wav spokentexts_hero_rumours.wav spokentexts_hero_key.wav spokentexts_hero_bye.wav
    spokentexts_innkeeper_bye.wav spokentexts_hero_tinderbox.wav spokentexts_hero_lantern_lit.wav)
  list(TRANSFORM RUVO_SOUND_FILES PREPEND ${RUVO_SOUND_DIR}/)
  add_custom_command(OUTPUT ${RUVO_SOUND_FILES}
    COMMAND sh ${RUVO_SOUND_SCRIPT} ${RUVO_SOUND_DIR}
    DEPENDS ${RUVO_SOUND_SCRIPT}
    COMMENT "Generating the demo sounds")
  add_custom_target(ruvo_sound_data DEPENDS ${RUVO_SOUND_FILES})
  add_dependencies(ruvo_bundle ruvo_sound_data)
else()
  message(WARNING "sox or espeak-ng is missing: the demo plays without its sounds")
endif()
