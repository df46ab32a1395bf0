# AddressSanitizer and UndefinedBehaviorSanitizer for test builds. The vptr
# check is off: Qt's libraries are not built with it and give false reports.
if(TAVO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
           -fno-sanitize-recover=undefined -O1)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
