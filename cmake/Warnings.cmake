# Warnings for the project's own targets; third-party headers come in as SYSTEM.
# TROVELA_WERROR turns them into errors (./test.sh and CI do); it is off by default so
# that a newer compiler's new warning does not stop a user's build.
option(TROVELA_WERROR "Treat compiler warnings as errors" OFF)
add_library(trovela_warnings INTERFACE)
if(MSVC)
  target_compile_options(trovela_warnings INTERFACE /W4 $<$<BOOL:${TROVELA_WERROR}>:/WX>)
else()
  target_compile_options(trovela_warnings INTERFACE -Wall -Wextra $<$<BOOL:${TROVELA_WERROR}>:-Werror>)
endif()
