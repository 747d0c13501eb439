# Assets of the demo's surface and light effects (the hall's mirror floor and window light,
# the room's glass): textures made with ImageMagick, quads converted with OgreXMLConverter.
set(RUVO_EFFECTS_SRC ${CMAKE_SOURCE_DIR}/tools/effects)
set(RUVO_EFFECTS_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/effects)
set(RUVO_EFFECTS_OUTPUTS)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_EFFECTS_TEXTURES hall_floor_mask.png lightshaft.png glass_noise.png)
  list(TRANSFORM RUVO_EFFECTS_TEXTURES PREPEND ${RUVO_EFFECTS_DIR}/)
  add_custom_command(OUTPUT ${RUVO_EFFECTS_TEXTURES}
    COMMAND sh ${RUVO_EFFECTS_SRC}/make_textures.sh ${RUVO_EFFECTS_DIR}
    DEPENDS ${RUVO_EFFECTS_SRC}/make_textures.sh
    COMMENT "Generating the surface and light effect textures")
  list(APPEND RUVO_EFFECTS_OUTPUTS ${RUVO_EFFECTS_TEXTURES})
else()
  message(WARNING "ImageMagick convert is missing: the mirror, glass and light shaft effects have no textures")
endif()

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(RUVO_OGRE_XML_CONVERTER)
  foreach(mesh hall_floor_mirror room_glass)
    set(out ${RUVO_EFFECTS_DIR}/${mesh}.mesh)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/effects ${RUVO_EFFECTS_DIR}
      COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${CMAKE_BINARY_DIR}/effects/OgreXMLConverter.log
              ${RUVO_EFFECTS_SRC}/${mesh}.mesh.xml ${out}
      DEPENDS ${RUVO_EFFECTS_SRC}/${mesh}.mesh.xml
      COMMENT "Generating the effect surface ${mesh}.mesh")
    list(APPEND RUVO_EFFECTS_OUTPUTS ${out})
  endforeach()
else()
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the mirror and glass effects have no surfaces")
endif()

if(RUVO_EFFECTS_OUTPUTS)
  add_custom_target(ruvo_effects_data DEPENDS ${RUVO_EFFECTS_OUTPUTS})
  add_dependencies(ruvo_bundle ruvo_effects_data)
endif()
