# The demo's items: a generator writes the key's and the door's meshes and skeletons as
# OGRE XML (OgreXMLConverter makes the binary files the item elements name) and the
# inventory icons as DDS pictures; the blob shadows' texture comes along.
add_executable(ruvo_items_gen ${CMAKE_SOURCE_DIR}/tools/items/gen_items.cpp)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the demo items are not generated")
  return()
endif()

set(RUVO_ITEMS_WORK ${CMAKE_BINARY_DIR}/items)
set(RUVO_ITEMS_MESH_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/meshes)
set(RUVO_ITEMS_ICON_DIR ${RUVO_BUNDLE_DIR}/gamedata/common)
set(RUVO_ITEMS_OUTPUTS ${RUVO_ITEMS_ICON_DIR}/blob01.tga)
foreach(item key door candle letter coins lantern barrel flint tinder tinderbox)
  list(APPEND RUVO_ITEMS_OUTPUTS ${RUVO_ITEMS_ICON_DIR}/icon_items_${item}.dds)
endforeach()
set(RUVO_ITEMS_CONVERT)
foreach(f key.skeleton door.skeleton key.mesh door.mesh)
  list(APPEND RUVO_ITEMS_OUTPUTS ${RUVO_ITEMS_MESH_DIR}/${f})
  list(APPEND RUVO_ITEMS_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_ITEMS_WORK}/OgreXMLConverter.log
       ${RUVO_ITEMS_WORK}/${f}.xml ${RUVO_ITEMS_MESH_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${RUVO_ITEMS_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_ITEMS_WORK} ${RUVO_ITEMS_MESH_DIR} ${RUVO_ITEMS_ICON_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV} $<TARGET_FILE:ruvo_items_gen> ${RUVO_ITEMS_WORK}
          ${RUVO_ITEMS_ICON_DIR}
  ${RUVO_ITEMS_CONVERT}
  DEPENDS ruvo_items_gen
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the demo items' meshes, skeletons and icons")
add_custom_target(ruvo_items_data DEPENDS ${RUVO_ITEMS_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_items_data)
