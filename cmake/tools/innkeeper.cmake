# The demo's innkeeper: a small generator writes its mesh and skeleton as OGRE XML and
# OgreXMLConverter turns them into the binary files the puppet element names.
add_executable(ruvo_innkeeper_gen ${CMAKE_SOURCE_DIR}/tools/puppets/gen_innkeeper.cpp)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the innkeeper is not generated")
  return()
endif()

set(RUVO_INNKEEPER_WORK ${CMAKE_BINARY_DIR}/innkeeper)
set(RUVO_INNKEEPER_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/meshes)
set(RUVO_INNKEEPER_FILES innkeeper.skeleton innkeeper_body.mesh)
set(RUVO_INNKEEPER_OUTPUTS)
set(RUVO_INNKEEPER_CONVERT)
foreach(f ${RUVO_INNKEEPER_FILES})
  list(APPEND RUVO_INNKEEPER_OUTPUTS ${RUVO_INNKEEPER_DIR}/${f})
  list(APPEND RUVO_INNKEEPER_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q
       -log ${RUVO_INNKEEPER_WORK}/OgreXMLConverter.log ${RUVO_INNKEEPER_WORK}/${f}.xml ${RUVO_INNKEEPER_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${RUVO_INNKEEPER_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_INNKEEPER_WORK} ${RUVO_INNKEEPER_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV} $<TARGET_FILE:ruvo_innkeeper_gen> ${RUVO_INNKEEPER_WORK}
  ${RUVO_INNKEEPER_CONVERT}
  DEPENDS ruvo_innkeeper_gen
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the innkeeper's mesh and skeleton")
add_custom_target(ruvo_innkeeper_data DEPENDS ${RUVO_INNKEEPER_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_innkeeper_data)
