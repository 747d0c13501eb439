# The chapter loading screen's demo data: the plane mesh "ladeplane.mesh" (a quad converted
# with OgreXMLConverter) and its small textures, made with ImageMagick.
set(RUVO_LOADING_SRC ${CMAKE_SOURCE_DIR}/tools/loadingscreen)
set(RUVO_LOADING_TEXTURE_DIR ${RUVO_BUNDLE_DIR}/gamedata/interface/textures)
set(RUVO_LOADING_OUTPUTS)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_LOADING_TEXTURES loadingscreen_bg1.png loadingscreen_bg2.png loadingscreen_bg3.png
      loadingscreen_bg4.png loadingscreen_bar.png chapter1_illu.png chapter2_illu.png)
  list(TRANSFORM RUVO_LOADING_TEXTURES PREPEND ${RUVO_LOADING_TEXTURE_DIR}/)
  add_custom_command(OUTPUT ${RUVO_LOADING_TEXTURES}
    COMMAND sh ${RUVO_LOADING_SRC}/make_textures.sh ${RUVO_LOADING_TEXTURE_DIR}
    DEPENDS ${RUVO_LOADING_SRC}/make_textures.sh
    COMMENT "Generating the loading screen textures")
  list(APPEND RUVO_LOADING_OUTPUTS ${RUVO_LOADING_TEXTURES})
else()
  message(WARNING "ImageMagick convert is missing: the loading screen shows without textures")
endif()

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
if(RUVO_OGRE_XML_CONVERTER)
  set(RUVO_LOADING_MESH ${RUVO_BUNDLE_DIR}/gamedata/interface/ladeplane.mesh)
  add_custom_command(OUTPUT ${RUVO_LOADING_MESH}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/loadingscreen ${RUVO_BUNDLE_DIR}/gamedata/interface
    COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${CMAKE_BINARY_DIR}/loadingscreen/OgreXMLConverter.log
            ${RUVO_LOADING_SRC}/ladeplane.mesh.xml ${RUVO_LOADING_MESH}
    DEPENDS ${RUVO_LOADING_SRC}/ladeplane.mesh.xml
    COMMENT "Generating the loading screen plane ladeplane.mesh")
  list(APPEND RUVO_LOADING_OUTPUTS ${RUVO_LOADING_MESH})
else()
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) is missing: the loading screen has no plane")
endif()

if(RUVO_LOADING_OUTPUTS)
  add_custom_target(ruvo_loadingscreen_data DEPENDS ${RUVO_LOADING_OUTPUTS})
  add_dependencies(ruvo_bundle ruvo_loadingscreen_data)
endif()
