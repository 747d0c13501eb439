# The debug marker "axes.mesh" that the scene hangs on a scene node (debug view), converted
# from its XML source with OgreXMLConverter into the interface data.
find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(RUVO_OGRE_XML_CONVERTER)
  set(RUVO_AXES_MESH ${RUVO_BUNDLE_DIR}/gamedata/interface/axes.mesh)
  add_custom_command(OUTPUT ${RUVO_AXES_MESH}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/axes ${RUVO_BUNDLE_DIR}/gamedata/interface
    COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${CMAKE_BINARY_DIR}/axes/OgreXMLConverter.log
            ${CMAKE_SOURCE_DIR}/tools/axes/axes.mesh.xml ${RUVO_AXES_MESH}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/axes/axes.mesh.xml
    COMMENT "Generating the debug marker axes.mesh")
  add_custom_target(ruvo_axes_data DEPENDS ${RUVO_AXES_MESH})
  add_dependencies(ruvo_bundle ruvo_axes_data)
else()
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the scene node marker is not made")
endif()
