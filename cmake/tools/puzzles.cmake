# The symbol puzzles in the hall (gamedata/common/scenes/puzzles.layout.xml): a generator writes
# their discs, roller and box as OGRE XML (OgreXMLConverter makes the meshes) and their
# material file, all into gamedata/common/scenes of the bundle.
add_executable(ruvo_puzzles_gen ${CMAKE_SOURCE_DIR}/tools/puzzles/gen_puzzles.cpp)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the demo puzzles are not generated")
  return()
endif()

set(RUVO_PUZZLES_WORK ${CMAKE_BINARY_DIR}/puzzles)
set(RUVO_PUZZLES_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/scenes)
set(RUVO_PUZZLES_OUTPUTS ${RUVO_PUZZLES_DIR}/puzzles.material)
set(RUVO_PUZZLES_CONVERT)
foreach(mesh puzzle_disc4 puzzle_disc6 puzzle_wheel12 puzzle_roller8 puzzle_box)
  list(APPEND RUVO_PUZZLES_OUTPUTS ${RUVO_PUZZLES_DIR}/${mesh}.mesh)
  list(APPEND RUVO_PUZZLES_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_PUZZLES_WORK}/OgreXMLConverter.log
       ${RUVO_PUZZLES_WORK}/${mesh}.mesh.xml ${RUVO_PUZZLES_DIR}/${mesh}.mesh)
endforeach()
add_custom_command(OUTPUT ${RUVO_PUZZLES_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_PUZZLES_WORK} ${RUVO_PUZZLES_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV}
          $<TARGET_FILE:ruvo_puzzles_gen> ${RUVO_PUZZLES_WORK} ${RUVO_PUZZLES_DIR}
  ${RUVO_PUZZLES_CONVERT}
  DEPENDS ruvo_puzzles_gen
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the demo puzzles' meshes and materials")
add_custom_target(ruvo_puzzles_data DEPENDS ${RUVO_PUZZLES_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_puzzles_data)
