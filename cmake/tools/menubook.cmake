# The main menu's book: a generator writes the five page meshes and the two sheets'
# skeletons as OGRE XML (OgreXMLConverter makes the binary files the menu loads) and the
# study behind the book as raw pictures, which ImageMagick turns into DDS textures together
# with the cover. Everything goes to the interface data; the materials are in
# data/gamedata/interface/materials/menubook.material.
add_executable(ruvo_menubook_gen ${CMAKE_SOURCE_DIR}/tools/menubook/gen_menubook.cpp)

find_program(RUVO_OGRE_XML_CONVERTER OgreXMLConverter)
find_program(RUVO_CONVERT convert)
if(NOT RUVO_OGRE_XML_CONVERTER OR NOT RUVO_CONVERT)
  message(WARNING "OgreXMLConverter (package ogre-1.12-tools) or ImageMagick convert is missing: "
                  "the main menu has no book")
  return()
endif()

set(RUVO_MENUBOOK_WORK ${CMAKE_BINARY_DIR}/menubook)
set(RUVO_MENUBOOK_MESH_DIR ${RUVO_BUNDLE_DIR}/gamedata/interface)
set(RUVO_MENUBOOK_TEXTURE_DIR ${RUVO_BUNDLE_DIR}/gamedata/interface/textures)
set(RUVO_MENUBOOK_OUTPUTS)
set(RUVO_MENUBOOK_CONVERT)
foreach(f seite1.skeleton seite2.skeleton Seite1-front.mesh Seite1-back.mesh seite2-front.mesh seite2-back.mesh
          seite3.mesh)
  list(APPEND RUVO_MENUBOOK_OUTPUTS ${RUVO_MENUBOOK_MESH_DIR}/${f})
  list(APPEND RUVO_MENUBOOK_CONVERT COMMAND ${RUVO_OGRE_XML_CONVERTER} -q -log ${RUVO_MENUBOOK_WORK}/OgreXMLConverter.log
       ${RUVO_MENUBOOK_WORK}/${f}.xml ${RUVO_MENUBOOK_MESH_DIR}/${f})
endforeach()
foreach(f menu_back01.dds menu_back02.dds menu_back03.dds menu_back04.dds menu_lightmap01.dds seite1_front.dds)
  list(APPEND RUVO_MENUBOOK_OUTPUTS ${RUVO_MENUBOOK_TEXTURE_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${RUVO_MENUBOOK_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_MENUBOOK_WORK} ${RUVO_MENUBOOK_MESH_DIR} ${RUVO_MENUBOOK_TEXTURE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ${RUVO_SANITIZER_ENV} $<TARGET_FILE:ruvo_menubook_gen> ${RUVO_MENUBOOK_WORK}
          ${RUVO_MENUBOOK_WORK}
  ${RUVO_MENUBOOK_CONVERT}
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/menubook/make_pictures.sh ${RUVO_MENUBOOK_WORK} ${RUVO_MENUBOOK_TEXTURE_DIR}
  COMMAND ${CMAKE_COMMAND} -E remove ${RUVO_MENUBOOK_WORK}/backdrop.rgb ${RUVO_MENUBOOK_WORK}/lightmap.rgba
  DEPENDS ruvo_menubook_gen ${CMAKE_SOURCE_DIR}/tools/menubook/make_pictures.sh
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Generating the main menu's book and its pictures")
add_custom_target(ruvo_menubook_data DEPENDS ${RUVO_MENUBOOK_OUTPUTS})
add_dependencies(ruvo_bundle ruvo_menubook_data)
