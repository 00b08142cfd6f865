# cmake -DLIBRARY=libRelief3D.so -DNM=nm -P CheckExports.cmake: fails unless the library's
# defined dynamic symbols are exactly the 17 exports.
set(expected GetClipGeoArea GetClipHeight GetViewPortSize Get3DImage565 Initialize PowerResume
    ScalarViewLight SetClipUnits SetMapNames SetProjection SetRotation Trans3DUnit
    TransInverseUnit TransUnit TransUnits UnitToGeo Uninitialize)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "([^ ]+)$")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT names)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "defined dynamic symbols: ${names}\nexpected: ${expected}")
endif()
