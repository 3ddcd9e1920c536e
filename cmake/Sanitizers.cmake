# AddressSanitizer + UndefinedBehaviorSanitizer, opt-in with TROVELA_SANITIZE.
add_library(trovela_sanitizers INTERFACE)
if(TROVELA_SANITIZE)
  set(san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(trovela_sanitizers INTERFACE ${san_flags})
  target_link_options(trovela_sanitizers INTERFACE ${san_flags})
endif()
