# The sea chart of chapter 1 (a scroll map): its tiles and route marker next to the minigames'
# pictures (common/minigames, a GAMEDATA folder), the chart's inventory icon with the others.
set(RUVO_SCROLLMAP_SRC ${CMAKE_SOURCE_DIR}/tools/scrollmap)
set(RUVO_SCROLLMAP_DIR ${RUVO_BUNDLE_DIR}/gamedata/common/minigames)
set(RUVO_SCROLLMAP_ICON_DIR ${RUVO_BUNDLE_DIR}/gamedata/common)

find_program(RUVO_CONVERT convert)
if(NOT RUVO_CONVERT)
  message(WARNING "ImageMagick convert is missing: the sea chart shows no pictures")
  return()
endif()
set(RUVO_SCROLLMAP_PICTURES ${RUVO_SCROLLMAP_DIR}/scrollmap_marker.png ${RUVO_SCROLLMAP_ICON_DIR}/icon_items_chart.dds)
foreach(tile 0 1 2 3 4 5)
  list(APPEND RUVO_SCROLLMAP_PICTURES ${RUVO_SCROLLMAP_DIR}/scrollmap_chart_${tile}.png)
endforeach()
add_custom_command(OUTPUT ${RUVO_SCROLLMAP_PICTURES}
  COMMAND sh ${RUVO_SCROLLMAP_SRC}/make_pictures.sh ${RUVO_SCROLLMAP_DIR} ${RUVO_SCROLLMAP_ICON_DIR}
          ${CMAKE_BINARY_DIR}/scrollmap
  DEPENDS ${RUVO_SCROLLMAP_SRC}/make_pictures.sh
  COMMENT "Generating the sea chart's tiles, marker and icon")
add_custom_target(ruvo_scrollmap_pictures DEPENDS ${RUVO_SCROLLMAP_PICTURES})
add_dependencies(ruvo_bundle ruvo_scrollmap_pictures)
