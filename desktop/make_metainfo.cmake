# Writes the software centre's metainfo from its template: the addresses that are
# given (an empty one leaves its element out), the two screenshots with their sizes
# when a base address for them is given, and every release of the NEWS file.
#   cmake -DTEMPLATE=... -DNEWS=... -DOUTPUT=... -DHOMEPAGE= -DBUGTRACKER=
#         -DSCREENSHOT_BASE= -DPICTURES=<folder of main-window.png and map.png>
#         -P make_metainfo.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
trovela_read_news(${NEWS})

function(xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Width and height from the PNG's header chunk: two big-endian numbers at offset 16.
function(png_size file width height)
  file(READ ${file} header HEX OFFSET 16 LIMIT 8)
  string(SUBSTRING "${header}" 0 8 w)
  string(SUBSTRING "${header}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${width} ${w} PARENT_SCOPE)
  set(${height} ${h} PARENT_SCOPE)
endfunction()

set(TROVELA_METAINFO_URLS "")
foreach(kind homepage bugtracker)
  string(TOUPPER ${kind} variable)
  if(NOT "${${variable}}" STREQUAL "")
    xml_text("${${variable}}" address)
    string(APPEND TROVELA_METAINFO_URLS "  <url type=\"${kind}\">${address}</url>\n")
  endif()
endforeach()

set(TROVELA_METAINFO_SCREENSHOTS "")
if(NOT "${SCREENSHOT_BASE}" STREQUAL "")
  string(REGEX REPLACE "/+$" "" base "${SCREENSHOT_BASE}")
  xml_text("${base}" base)
  set(TROVELA_METAINFO_SCREENSHOTS "  <screenshots>\n")
  foreach(shot "main-window.png|default|A point, its links and the searches in the main window"
               "map.png||The map of the whole network, with the faults of the file listed")
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 picture)
    list(GET shot 1 type)
    list(GET shot 2 caption)
    png_size(${PICTURES}/${picture} width height)
    if(type STREQUAL "")
      string(APPEND TROVELA_METAINFO_SCREENSHOTS "    <screenshot>\n")
    else()
      string(APPEND TROVELA_METAINFO_SCREENSHOTS "    <screenshot type=\"${type}\">\n")
    endif()
    string(APPEND TROVELA_METAINFO_SCREENSHOTS
      "      <caption>${caption}</caption>\n"
      "      <image type=\"source\" width=\"${width}\" height=\"${height}\">${base}/${picture}</image>\n"
      "    </screenshot>\n")
  endforeach()
  string(APPEND TROVELA_METAINFO_SCREENSHOTS "  </screenshots>\n")
endif()

set(TROVELA_METAINFO_RELEASES "")
foreach(i IN LISTS NEWS_RELEASES)
  string(APPEND TROVELA_METAINFO_RELEASES
    "    <release version=\"${NEWS_VERSION_${i}}\" date=\"${NEWS_DATE_${i}}\">\n"
    "      <description>\n        <ul>\n")
  foreach(j IN LISTS NEWS_ITEMS_${i})
    # One line for each item: its continuation lines joined with a space.
    string(REGEX REPLACE "^- " "" item "${NEWS_ITEM_${i}_${j}}")
    string(REGEX REPLACE "\n +" " " item "${item}")
    xml_text("${item}" item)
    string(APPEND TROVELA_METAINFO_RELEASES "          <li>${item}</li>\n")
  endforeach()
  string(APPEND TROVELA_METAINFO_RELEASES "        </ul>\n      </description>\n    </release>\n")
endforeach()

configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
