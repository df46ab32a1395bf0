# cmake -DLIBRARY=<dist/autolinker.js> -DMODULE=<linkify.mjs> -DOUTPUT=<file> -P wrap_autolinker.cmake
#
# Makes the ECMAScript module the program loads: the library's universal
# module build runs inside a function that offers it a CommonJS "module", so
# the class it exports becomes the module-level constant Autolinker; the
# program's own module code follows.
foreach(_var IN ITEMS LIBRARY MODULE OUTPUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "${_var} is not set")
  endif()
endforeach()
file(READ "${LIBRARY}" _library)
file(READ "${MODULE}" _module)
# The source map comment names a file that is not shipped.
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" _library "${_library}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from the autolinker package; do not edit.\n"
  "const Autolinker = (function () {\n"
  "const module = { exports: {} };\n"
  "const exports = module.exports;\n"
  "${_library}\n"
  "return module.exports;\n"
  "})();\n\n"
  "${_module}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
