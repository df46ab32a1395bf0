# libFuzzer build (TAVO_FUZZ): clang with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every library gets the coverage instrumentation
# only (fuzzer-no-link); the programs in fuzz/ link libFuzzer's main. The vptr
# check is off for the same reason as in the test build: Qt is not built with it.
if(TAVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVO_FUZZ needs clang: configure with "
                        "-DCMAKE_CXX_COMPILER=/usr/bin/clang++ -DCMAKE_C_COMPILER=/usr/bin/clang")
  endif()
  set(_fuzz_san -fsanitize=address,undefined -fno-sanitize=vptr
                -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(-fsanitize=fuzzer-no-link ${_fuzz_san} -O1)
  add_link_options(${_fuzz_san})
endif()
