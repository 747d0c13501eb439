# Movie generator: our own Theora/Vorbis encoder, used for the demo movie in the
# bundle, by the movie tests and for the fuzz seeds.
pkg_check_modules(RUVO_MOVIE_ENC REQUIRED IMPORTED_TARGET theoraenc theoradec vorbisenc vorbis ogg)

add_library(ruvo_movie_encoder STATIC ${CMAKE_SOURCE_DIR}/tools/movie/MovieEncoder.cpp)
target_include_directories(ruvo_movie_encoder PUBLIC ${CMAKE_SOURCE_DIR}/tools/movie)
target_link_libraries(ruvo_movie_encoder PUBLIC PkgConfig::RUVO_MOVIE_ENC)

add_executable(ruvo_movie_gen ${CMAKE_SOURCE_DIR}/tools/movie/main.cpp)
target_link_libraries(ruvo_movie_gen PRIVATE ruvo_movie_encoder)

# The demo movie: four seconds of colour bars with a tone.
set(RUVO_INTRO_MOVIE ${RUVO_BUNDLE_DIR}/gamedata/video/intro.ogv)
add_custom_command(OUTPUT ${RUVO_INTRO_MOVIE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_BUNDLE_DIR}/gamedata/video
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV}
          $<TARGET_FILE:ruvo_movie_gen> ${RUVO_INTRO_MOVIE}
          --size 320x180 --fps 25 --frames 100 --format 420 --audio 2 44100 --tone 440
  DEPENDS ruvo_movie_gen
  COMMENT "Generating the demo movie intro.ogv")
# The teaser that the "StartMovie" command plays: three seconds at 640x360 with a lower tone.
set(RUVO_TEASER_MOVIE ${RUVO_BUNDLE_DIR}/gamedata/video/yorv_teaser_high.ogv)
add_custom_command(OUTPUT ${RUVO_TEASER_MOVIE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_BUNDLE_DIR}/gamedata/video
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV}
          $<TARGET_FILE:ruvo_movie_gen> ${RUVO_TEASER_MOVIE}
          --size 640x360 --fps 25 --frames 75 --format 420 --audio 2 44100 --tone 330
  DEPENDS ruvo_movie_gen
  COMMENT "Generating the teaser movie yorv_teaser_high.ogv")
add_custom_target(ruvo_movie_data DEPENDS ${RUVO_INTRO_MOVIE} ${RUVO_TEASER_MOVIE})
add_dependencies(ruvo_bundle ruvo_movie_data)

# The movie tests encode their own movies in memory.
if(TARGET test_video)
  target_link_libraries(test_video PRIVATE ruvo_movie_encoder)
endif()
if(TARGET test_movieplayer)
  target_link_libraries(test_movieplayer PRIVATE ruvo_movie_encoder)
endif()

# The movie benchmarks encode their clips in memory too.
if(TARGET ruvo_bench)
  target_link_libraries(ruvo_bench PRIVATE ruvo_movie_encoder)
endif()
