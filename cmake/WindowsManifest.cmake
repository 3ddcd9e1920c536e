# Windows programs of the project carry windows/trovela.manifest (long paths, no UTF-8
# code page). MinGW embeds it through windows/trovela.rc; MSVC's linker takes the
# .manifest file itself as a source.
if(WIN32 AND NOT MSVC)
  enable_language(RC)
endif()

function(trovela_windows_manifest target)
  if(NOT WIN32)
    return()
  endif()
  set(folder ${PROJECT_SOURCE_DIR}/windows)
  if(MSVC)
    target_sources(${target} PRIVATE ${folder}/trovela.manifest)
  else()
    target_sources(${target} PRIVATE ${folder}/trovela.rc)
    # windres reads the manifest: a change to it rebuilds the resources.
    set_source_files_properties(${folder}/trovela.rc PROPERTIES
      OBJECT_DEPENDS ${folder}/trovela.manifest)
  endif()
endfunction()
