# Test helper: closes a window the way a window manager would.
add_executable(ruvo_xclose ${CMAKE_SOURCE_DIR}/tools/xclose/xclose.cpp)
target_link_libraries(ruvo_xclose PRIVATE ${X11_LIBRARIES})
target_include_directories(ruvo_xclose PRIVATE ${X11_INCLUDE_DIR})
