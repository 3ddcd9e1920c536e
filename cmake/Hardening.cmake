# The hardening Debian gives its own packages: the flags that
# `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` prints (fortified functions,
# stack protector, read-only relocations bound at start-up), for every target.
#
# The compile flags go into optimised builds only: _FORTIFY_SOURCE needs optimisation,
# and the sanitizers check memory themselves. The link flags go into every build, so
# that what the install test packages from a Debug build binds as a release does.
# The build type's own -g and -O stay in charge; so do the file paths in debug data.
option(TROVELA_HARDENING "Build with the hardening flags of dpkg-buildflags, where it exists" ON)

if(TROVELA_HARDENING AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  find_program(TROVELA_DPKG_BUILDFLAGS dpkg-buildflags)
endif()

if(TROVELA_HARDENING AND TROVELA_DPKG_BUILDFLAGS)
  function(trovela_hardening_flags variable out)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${TROVELA_DPKG_BUILDFLAGS} --get ${variable}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|^-f(file|debug|macro)-prefix-map=")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()

  trovela_hardening_flags(LDFLAGS TROVELA_HARDENING_LINK_FLAGS)
  add_link_options(${TROVELA_HARDENING_LINK_FLAGS})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  if(build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$" AND NOT TROVELA_SANITIZE)
    trovela_hardening_flags(CPPFLAGS cpp_flags)
    trovela_hardening_flags(CXXFLAGS cxx_flags)
    add_compile_options(${cpp_flags} ${cxx_flags})
    message(STATUS "Hardening: ${cpp_flags} ${cxx_flags} ${TROVELA_HARDENING_LINK_FLAGS}")
  else()
    message(STATUS "Hardening: ${TROVELA_HARDENING_LINK_FLAGS} (link flags only in this build type)")
  endif()
endif()
