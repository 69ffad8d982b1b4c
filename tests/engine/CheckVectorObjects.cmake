# The objects compiled for a vector instruction set must share no code with
# the rest of the program: a weak (inline or template) function emitted there
# could be picked by the linker for every caller, and then run AVX code on a
# CPU without it. So they may define one global symbol, their kernel table.
#   cmake -DNM=nm -DOBJECTS="a.o;b.o;..." -P CheckVectorObjects.cmake
set(found 0)
foreach(object IN LISTS OBJECTS)
  if(NOT object MATCHES "KernelsAvx")
    continue()
  endif()
  math(EXPR found "${found} + 1")
  execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.*)$")
      set(kind "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      string(TOUPPER "${kind}" upper)
      # (sanitizer builds add their own bookkeeping symbols)
      if(kind STREQUAL upper AND NOT name MATCHES "^sm::avx[0-9]+Kernels$"
         AND NOT name MATCHES "^__(odr_asan|asan|ubsan|tsan|sanitizer|sancov)")
        message(FATAL_ERROR "${object} exports ${name} (${kind})")
      endif()
    endif()
  endforeach()
endforeach()
if(found EQUAL 0)
  message(FATAL_ERROR "no vector kernel objects among ${OBJECTS}")
endif()
