# The two kinds of library the project is made of. A core library links no Qt, so a
# Qt include in one of its files fails to compile whatever the file is called; a
# window library links Qt Widgets and runs moc over its sources. Both take their
# sources as an explicit list and include from the project root ("waypoint/...").
function(trovela_core_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE trovela_warnings PUBLIC trovela_sanitizers)
  set_property(GLOBAL APPEND PROPERTY TROVELA_LAYERED_TARGETS ${target})
endfunction()

function(trovela_window_library target)
  add_library(${target} STATIC ${ARGN})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Widgets trovela_sanitizers PRIVATE trovela_warnings)
  set_property(GLOBAL APPEND PROPERTY TROVELA_LAYERED_TARGETS ${target})
endfunction()

# Executables (and header-only libraries) whose includes the layer test checks as well:
# the editor, trovela-cli, the tools.
function(trovela_layered_executable target)
  set_property(GLOBAL APPEND PROPERTY TROVELA_LAYERED_TARGETS ${target})
endfunction()

# Writes <build>/layers.txt: one line "target<TAB>source" for every source of every
# layered target, the source relative to the project root. The layer test reads it.
function(trovela_write_layer_manifest)
  get_property(targets GLOBAL PROPERTY TROVELA_LAYERED_TARGETS)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.qrc$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      string(APPEND lines "${target}\t${relative}\n")
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${lines}")
endfunction()
