# The map games' pictures, the travel map's icon (mesh and skeleton with its flight) and the
# room's click square under the map on its wall: made by tools/maps/make_maps.sh, the meshes
# converted by OgreXMLConverter.
set(RUVO_MAPS_SRC ${CMAKE_SOURCE_DIR}/tools/maps)
set(RUVO_MAPS_WORK ${CMAKE_BINARY_DIR}/maps)
set(RUVO_MAPS_PIC_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/minigames)
set(RUVO_MAPS_SCENE_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/scenes)
set(RUVO_MAPS_MESH_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/meshes)

find_program(RUVO_CONVERT convert)
find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_CONVERT OR NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "ImageMagick convert or OgreXMLConverter is missing: the map games have no pictures")
  return()
endif()

set(RUVO_MAPS_OUTPUTS ${RUVO_MAPS_PIC_DIR}/map_world.png ${RUVO_MAPS_PIC_DIR}/map_parts.png
    ${RUVO_MAPS_PIC_DIR}/map_trail.png ${RUVO_MAPS_SCENE_DIR}/travel_bg.png ${RUVO_MAPS_SCENE_DIR}/maps_room_map.png)
set(RUVO_MAPS_CONVERT)
foreach(pair luftschiff_icon.skeleton:${RUVO_MAPS_MESH_DIR} luftschiff_icon.mesh:${RUVO_MAPS_MESH_DIR}
             maps_room_click.mesh:${RUVO_MAPS_SCENE_DIR})
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 file)
  list(GET pair 1 dir)
  list(APPEND RUVO_MAPS_OUTPUTS ${dir}/${file})
  list(APPEND RUVO_MAPS_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_MAPS_WORK}/OgreXMLConverter.log
       ${RUVO_MAPS_WORK}/${file}.xml ${dir}/${file})
endforeach()
add_custom_command(OUTPUT ${RUVO_MAPS_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_MAPS_MESH_DIR}
  COMMAND sh ${RUVO_MAPS_SRC}/make_maps.sh ${RUVO_MAPS_WORK} ${RUVO_MAPS_PIC_DIR} ${RUVO_MAPS_SCENE_DIR}
  ${RUVO_MAPS_CONVERT}
  DEPENDS ${RUVO_MAPS_SRC}/make_maps.sh
  COMMENT "Generating the map games' pictures and the travel map's icon")
add_custom_target(ruvo_maps_data DEPENDS ${RUVO_MAPS_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_maps_data)
