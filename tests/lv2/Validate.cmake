# Runs lv2_validate (lv2-dev) on every Turtle file of the built bundle against
# the installed LV2 specifications. One kind of finding is expected and kept:
# the choices and switches among the parameters carry lv2:portProperty
# lv2:enumeration / lv2:toggled, which the specification's schema allows on
# ports only, but which hosts (lilv-based and JUCE's among them) read on
# parameters to offer a list or a switch. Any other error fails.
# Usage: cmake -DBUNDLE=<dir> -DVALIDATE=<lv2_validate> -P Validate.cmake
file(GLOB ttls "${BUNDLE}/*.ttl")
if(NOT ttls)
  message(FATAL_ERROR "no Turtle files in ${BUNDLE}")
endif()
execute_process(COMMAND "${VALIDATE}" ${ttls} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(all "${out}${err}")
string(REGEX MATCH "Found [0-9]+ errors? among [0-9]+ files" found "${all}")
if(NOT found)
  message(FATAL_ERROR "lv2_validate gave no summary (${rc}):\n${all}")
endif()
string(REGEX REPLACE "^Found ([0-9]+) .*" "\\1" errors "${found}")
string(REGEX MATCHALL
  "error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port>\n[ ]+https://ostvind.se/plugins/ferrik:[a-z0-9_]+\n[ ]+http://lv2plug.in/ns/lv2core#portProperty\n[ ]+http://lv2plug.in/ns/lv2core#(enumeration|toggled)\n"
  kept "${all}")
list(LENGTH kept expected)
if(NOT errors EQUAL expected)
  message(FATAL_ERROR "lv2_validate: ${found}, of which ${expected} are the parameters' port properties:\n${all}")
endif()
message(STATUS "lv2_validate: ${found}, all the parameters' port properties")
