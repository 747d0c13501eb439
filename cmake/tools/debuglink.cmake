# The developer's client of the game's debug link (tools/debuglink), built with the game.
add_executable(ruvo-debuglink ${CMAKE_SOURCE_DIR}/tools/debuglink/ruvo-debuglink.cpp)
target_link_libraries(ruvo-debuglink PRIVATE ruvo_engine)
target_precompile_headers(ruvo-debuglink REUSE_FROM ruvo_engine)
set_target_properties(ruvo-debuglink PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
