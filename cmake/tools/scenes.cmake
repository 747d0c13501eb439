# The demo's scenes "room" and "hall" (chapter 1) and "cellar" (chapter 2): one generator writes
# each scene's layout (the "osmdata" its description includes), the OGRE XML of its meshes
# (OgreXMLConverter makes the .mesh files), its backdrop picture rendered through the layout's
# camera, and the patch and cookie pictures. Everything lands in gamedata/common/scenes of the bundle.
add_executable(ruvo_scenes_gen ${CMAKE_SOURCE_DIR}/tools/scenes/gen_scenes.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(ruvo_scenes_gen PRIVATE ZLIB::ZLIB)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the demo scenes are not generated")
  return()
endif()

set(RUVO_SCENES_WORK ${CMAKE_BINARY_DIR}/scenes)
set(RUVO_SCENES_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/scenes)
set(RUVO_SCENES_OUTPUTS)
foreach(f room.layout.xml hall.layout.xml cellar.layout.xml room_bg.png hall_bg.png cellar_bg.png room_fg.png
          room_candle_flame.png room_door_glow.png room_cookie.png hall_cookie.png cellar_cookie.png no_cookie.png
          scenes.material)
  list(APPEND RUVO_SCENES_OUTPUTS ${RUVO_SCENES_DIR}/${f})
endforeach()
set(RUVO_SCENES_CONVERT)
foreach(mesh room_walk room_table_examine room_table room_click_door hall_walk hall_pillar_examine hall_pillar
             hall_click_key hall_click_kessel cellar_walk cellar_barrel_examine cellar_pillar cellar_click_lantern
             cellar_click_barrel)
  list(APPEND RUVO_SCENES_OUTPUTS ${RUVO_SCENES_DIR}/${mesh}.mesh)
  list(APPEND RUVO_SCENES_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_SCENES_WORK}/OgreXMLConverter.log
       ${RUVO_SCENES_WORK}/${mesh}.mesh.xml ${RUVO_SCENES_DIR}/${mesh}.mesh)
endforeach()
add_custom_command(OUTPUT ${RUVO_SCENES_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_SCENES_WORK} ${RUVO_SCENES_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV}
          $<TARGET_FILE:ruvo_scenes_gen> ${RUVO_SCENES_WORK} ${RUVO_SCENES_DIR} > ${RUVO_SCENES_WORK}/report.txt
  ${RUVO_SCENES_CONVERT}
  DEPENDS ruvo_scenes_gen
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the demo scenes' layouts, meshes and backdrop pictures")
add_custom_target(ruvo_scenes_data DEPENDS ${RUVO_SCENES_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_scenes_data)
