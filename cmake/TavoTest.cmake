# tavo_add_test(NAME name SOURCES ... [LIBS ...] [LABELS unit|x11|service|pipewire] [TIMEOUT s]
#               [LIBRARY_SCRIPT_ENGINE] [LIBRARY_MEDIA | NO_MEDIA])
#
# Builds one Qt Test program and registers it with CTest. Every run goes
# through tests/isolated, which gives it fresh HOME, XDG and TMPDIR folders.
# Tests labelled "unit" run on the offscreen platform; "x11" tests use the
# display the test script started. The script engine is linked in, unless
# LIBRARY_SCRIPT_ENGINE puts the program beside tavo to load it as tavo does.
# So is the sound and video library, unless LIBRARY_MEDIA puts the program
# beside tavo to load lib/libtavo_media.so as tavo does, or NO_MEDIA leaves
# it without one (a program folder whose library is missing).
function(tavo_add_test)
  cmake_parse_arguments(T "LIBRARY_SCRIPT_ENGINE;LIBRARY_MEDIA;NO_MEDIA" "NAME;TIMEOUT"
                        "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  # Tests may call FFmpeg themselves (probes, references); the program
  # loads it on first use.
  target_link_libraries(${T_NAME} PRIVATE tavo_core Qt5::Test ${T_LIBS} PkgConfig::FFMPEG)
  if(T_LIBRARY_SCRIPT_ENGINE)
    # Beside the program, whose lib/libtavo_script.so it loads as the program does.
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
    add_dependencies(${T_NAME} tavo_script)
  else()
    target_link_libraries(${T_NAME} PRIVATE tavo_script_linked)
  endif()
  if(T_LIBRARY_MEDIA)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
    add_dependencies(${T_NAME} tavo_media)
  elseif(NOT T_NO_MEDIA)
    target_link_libraries(${T_NAME} PRIVATE tavo_media_linked)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/isolated $<TARGET_FILE:${T_NAME}>)
  set(env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"
          "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  if("x11" IN_LIST T_LABELS)
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if("service" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED tavo_service)
  endif()
  if("pipewire" IN_LIST T_LABELS)
    set_property(TEST ${T_NAME} APPEND PROPERTY FIXTURES_REQUIRED tavo_pipewire)
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
                 "PIPEWIRE_RUNTIME_DIR=${PROJECT_BINARY_DIR}/test-pipewire/run")
  endif()
endfunction()

# tavo_own_display(name ...)
#
# These tests show windows or move the pointer but need nothing else of the
# display the test script started (no tray host, no second display): each
# run gets an X server of its own from tests/isolated, so that they run
# beside the tests that look at or click the shared screen without covering
# what those look at.
function(tavo_own_display)
  foreach(name ${ARGN})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT TAVO_OWN_DISPLAY=1)
  endforeach()
endfunction()
