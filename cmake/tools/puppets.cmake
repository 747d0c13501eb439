# The demo hero: a small generator writes its meshes and skeletons as OGRE XML and
# OgreXMLConverter turns them into the binary files the puppet element names.
add_executable(ruvo_hero_gen ${CMAKE_SOURCE_DIR}/tools/puppets/gen_hero.cpp)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(NOT RUVO_OGRE_XML_CONVERTER)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the demo hero is not generated")
  return()
endif()

set(RUVO_HERO_WORK ${CMAKE_BINARY_DIR}/hero)
set(RUVO_HERO_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/meshes)
set(RUVO_HERO_FILES hero.skeleton hero_extra.skeleton hero_hat.skeleton
    hero_body.mesh hero_head.mesh hero_head_anims.mesh hero_hat.mesh)
set(RUVO_HERO_OUTPUTS)
set(RUVO_HERO_CONVERT)
foreach(f ${RUVO_HERO_FILES})
  list(APPEND RUVO_HERO_OUTPUTS ${RUVO_HERO_DIR}/${f})
  list(APPEND RUVO_HERO_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_HERO_WORK}/OgreXMLConverter.log
       ${RUVO_HERO_WORK}/${f}.xml ${RUVO_HERO_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${RUVO_HERO_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_HERO_WORK} ${RUVO_HERO_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV} $<TARGET_FILE:ruvo_hero_gen> ${RUVO_HERO_WORK}
  ${RUVO_HERO_CONVERT}
  DEPENDS ruvo_hero_gen
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the demo hero's meshes and skeletons")
add_custom_target(ruvo_hero_data DEPENDS ${RUVO_HERO_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_hero_data)
