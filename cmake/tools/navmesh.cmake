# Demo navigation meshes: a small generator writes OGRE mesh XML and OgreXMLConverter turns it
# into the binary .mesh that the scenes name. The tests and the benchmark share its grid header.
add_executable(ruvo_navmesh_gen ${CMAKE_SOURCE_DIR}/tools/navmesh/gen_navmesh.cpp)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the demo navmesh is not generated")
  return()
endif()

set(RUVO_NAVMESH_WORK ${CMAKE_BINARY_DIR}/navmesh)
set(RUVO_NAVMESH_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/meshes)
set(RUVO_NAVMESH_XML ${RUVO_NAVMESH_WORK}/startroom_navmesh.mesh.xml)
set(RUVO_NAVMESH_MESH ${RUVO_NAVMESH_DIR}/startroom_navmesh.mesh)
add_custom_command(OUTPUT ${RUVO_NAVMESH_MESH}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_NAVMESH_WORK} ${RUVO_NAVMESH_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV}
          $<TARGET_FILE:ruvo_navmesh_gen> ${RUVO_NAVMESH_XML}
  COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_NAVMESH_WORK}/OgreXMLConverter.log
          ${RUVO_NAVMESH_XML} ${RUVO_NAVMESH_MESH}
  DEPENDS ruvo_navmesh_gen
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the demo navmesh startroom_navmesh.mesh")
add_custom_target(ruvo_navmesh_data DEPENDS ${RUVO_NAVMESH_MESH})
add_dependencies(ruvo_bundle ruvo_navmesh_data)
