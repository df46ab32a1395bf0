# Warnings are on everywhere and kept at zero.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(DEFINED ENV{CI})
  add_compile_options(-Werror)
endif()
