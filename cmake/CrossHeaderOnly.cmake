# A cross build must not see the build machine's /usr/include: its headers belong to
# another C library. The header-only libraries the command-line tool uses are copied
# into a prefix inside the build folder: CLI11 with its CMake package files, to which
# find_package is pointed, and RapidJSON's headers alone (see below).
set(TROVELA_HOST_PREFIX /usr CACHE PATH "Prefix of the build machine's header-only libraries")

set(trovela_header_only_prefix ${CMAKE_BINARY_DIR}/header-only)
foreach(entry IN ITEMS "CLI;CLI11")
  list(GET entry 0 header_folder)
  list(GET entry 1 package)
  set(headers ${TROVELA_HOST_PREFIX}/include/${header_folder})
  set(package_files ${TROVELA_HOST_PREFIX}/share/cmake/${package})
  if(EXISTS ${headers} AND EXISTS ${package_files})
    file(COPY ${headers} DESTINATION ${trovela_header_only_prefix}/include)
    file(COPY ${package_files} DESTINATION ${trovela_header_only_prefix}/share/cmake)
    # The package files find their headers relative to their own place: the copy.
    set(${package}_DIR ${trovela_header_only_prefix}/share/cmake/${package})
  endif()
endforeach()

# RapidJSON's own package file names /usr/include: its headers alone are copied.
if(EXISTS ${TROVELA_HOST_PREFIX}/include/rapidjson)
  file(COPY ${TROVELA_HOST_PREFIX}/include/rapidjson DESTINATION ${trovela_header_only_prefix}/include)
  set(TROVELA_RAPIDJSON_INCLUDE ${trovela_header_only_prefix}/include CACHE PATH
      "Folder that holds rapidjson/reader.h" FORCE)
endif()
