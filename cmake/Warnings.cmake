# Warnings for the project's own targets; third-party headers come in as SYSTEM.
add_library(trovela_warnings INTERFACE)
if(MSVC)
  target_compile_options(trovela_warnings INTERFACE /W4 /WX)
else()
  target_compile_options(trovela_warnings INTERFACE -Wall -Wextra -Werror)
endif()
