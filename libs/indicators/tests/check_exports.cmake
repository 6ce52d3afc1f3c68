# Fails unless the built library's dynamic symbol table defines exactly the
# twelve exports (run as: cmake -DLIBRARY=<file> -P check_exports.cmake).
set(expected
  MktBollinger MktFormFill MktHVR MktIndicatorA MktIndicatorB MktIndicatorC
  MktIndicatorD MktIndicatorE MktIndicatorG MktOperatorA MktOperatorB MktRegression)
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
  # Address, type, name; absolute linker markers (type A) are not exports.
  if(line MATCHES "^[0-9a-fA-F]* +([A-Za-z]) +([^ ]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "A")
    list(APPEND found ${CMAKE_MATCH_2})
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()
