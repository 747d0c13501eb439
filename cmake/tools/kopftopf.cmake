# The cauldron game's pictures (ImageMagick) and sounds (sox, espeak-ng), made into the
# bundle's game data at build time.
set(RUVO_KOPFTOPF_SRC ${CMAKE_SOURCE_DIR}/tools/kopftopf)
set(RUVO_KOPFTOPF_TEXTURE_DIR ${RUVO_BUNDLE_DIR}/gamedata/common)
set(RUVO_KOPFTOPF_SOUND_DIR ${RUVO_BUNDLE_DIR}/gamedata/sound)
set(RUVO_KOPFTOPF_OUTPUTS)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(textures kochtopf_spalte.png kochtopf_endscreen.png mixture_base.png mixture_swirl.png
      mixture_partikel.png mixture_bubble.png mixture_circle.png mixture_ripple.png mixture_smoke.png
      zaubererschule_detail_kochtopf_light_potion.dds zaubererschule_detail_kochtopf_lightpatch.dds)
  foreach(i 1 2 3 4)
    list(APPEND textures zaubererschule_detail_kochtopf_back0${i}.png)
  endforeach()
  foreach(item geisterpilze schimmelschleim_extrakt schweissaxerln hirschkaefergeweihpulver knochenwuermer
               asthmatische_speckmaden pfefferminze)
    list(APPEND textures icon_items_${item}.dds)
  endforeach()
  list(TRANSFORM textures PREPEND ${RUVO_KOPFTOPF_TEXTURE_DIR}/)
  add_custom_command(OUTPUT ${textures}
    COMMAND sh ${RUVO_KOPFTOPF_SRC}/make_textures.sh ${RUVO_KOPFTOPF_TEXTURE_DIR}
    DEPENDS ${RUVO_KOPFTOPF_SRC}/make_textures.sh
    COMMENT "Generating the cauldron game's pictures")
  list(APPEND RUVO_KOPFTOPF_OUTPUTS ${textures})
else()
  message(WARNING "ImageMagick convert is missing: the cauldron game has no pictures")
endif()

find_program(RUVO_SOX sox)
find_program(RUVO_ESPEAK espeak-ng)
if(RUVO_SOX AND RUVO_ESPEAK)
  set(sounds kochen_wasser.wav kochen_zischen.wav kochen_zutat.wav kochen_umruehren.wav)
  foreach(i 1 2 3 4 5 6 7)
    list(APPEND sounds spokentexts__tseq_anleitung___schritt_${i}_st_1.wav)
  endforeach()
  list(TRANSFORM sounds PREPEND ${RUVO_KOPFTOPF_SOUND_DIR}/)
  add_custom_command(OUTPUT ${sounds}
    COMMAND sh ${RUVO_KOPFTOPF_SRC}/make_sounds.sh ${RUVO_KOPFTOPF_SOUND_DIR}
    DEPENDS ${RUVO_KOPFTOPF_SRC}/make_sounds.sh
    COMMENT "Generating the cauldron game's sounds")
  list(APPEND RUVO_KOPFTOPF_OUTPUTS ${sounds})
else()
  message(WARNING "sox or espeak-ng is missing: the cauldron game plays without its sounds")
endif()

if(RUVO_KOPFTOPF_OUTPUTS)
  add_custom_target(ruvo_kopftopf_data DEPENDS ${RUVO_KOPFTOPF_OUTPUTS})
  add_dependencies(ruvo_bundle ruvo_kopftopf_data)
endif()
