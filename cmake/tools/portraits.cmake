# The party portraits of the demo's characters (tools/portraits), made with ImageMagick.
set(RUVO_PORTRAITS_SRC ${CMAKE_SOURCE_DIR}/tools/portraits)
set(RUVO_PORTRAITS_DIR ${RUVO_BUNDLE_DIR}/gamedata/common)

find_program(RUVO_CONVERT convert)
if(RUVO_CONVERT)
  set(RUVO_PORTRAITS)
  foreach(character characters_hero characters_innkeeper)
    foreach(look "" _active _selected)
      list(APPEND RUVO_PORTRAITS ${RUVO_PORTRAITS_DIR}/icon_${character}${look}.tga)
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${RUVO_PORTRAITS}
    COMMAND sh ${RUVO_PORTRAITS_SRC}/make_portraits.sh ${RUVO_PORTRAITS_DIR}
    DEPENDS ${RUVO_PORTRAITS_SRC}/make_portraits.sh
    COMMENT "Generating the party portraits")
  add_custom_target(ruvo_portraits_data DEPENDS ${RUVO_PORTRAITS})
  add_dependencies(ruvo_bundle ruvo_portraits_data)
else()
  message(WARNING "ImageMagick convert is missing: the party portraits are drawn plain white")
endif()
