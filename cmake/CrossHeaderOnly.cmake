# A cross build must not see the build machine's /usr/include: its headers belong to
# another C library. The header-only library the command-line tool uses (CLI11) is
# copied, with its CMake package files, into a prefix inside the build folder, and
# find_package is pointed at that copy.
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
