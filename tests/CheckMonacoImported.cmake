# Fails, saying why, when the build had Monaco's OpenStreetMap data but the program folder holds
# no imported map or models.
#   cmake -DFOLDER=program-folder -DOSM=monaco.osm.pbf -P CheckMonacoImported.cmake
foreach(file monaco.dcm monaco.DC3)
  if(NOT EXISTS ${FOLDER}/${file})
    message(FATAL_ERROR "no ${FOLDER}/${file} although ${OSM} is there: the Monaco import failed "
            "or was not built (ninja -C <build> monaco), so the Monaco tests would only skip")
  endif()
  file(SIZE ${FOLDER}/${file} size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${FOLDER}/${file} is empty: the Monaco import failed")
  endif()
endforeach()
message(STATUS "Monaco imported: ${FOLDER}/monaco.dcm")
