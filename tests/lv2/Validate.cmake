# Runs lv2_validate (lv2-dev) on every Turtle file of the built bundle against
# the installed LV2 specifications: no error may be found.
# Usage: cmake -DBUNDLE=<dir> -DVALIDATE=<lv2_validate> -P Validate.cmake
file(GLOB ttls "${BUNDLE}/*.ttl")
if(NOT ttls)
  message(FATAL_ERROR "no Turtle files in ${BUNDLE}")
endif()
execute_process(COMMAND "${VALIDATE}" ${ttls} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REGEX MATCH "Found [0-9]+ errors? among [0-9]+ files" found "${out}${err}")
if(NOT rc EQUAL 0 OR NOT found MATCHES "^Found 0 errors")
  message(FATAL_ERROR "lv2_validate failed (${rc}):\n${out}${err}")
endif()
message(STATUS "lv2_validate: ${found}")
