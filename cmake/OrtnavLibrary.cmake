# The sources of a folder matching a pattern, in the folder and its subfolders, except the
# subfolders that have a CMakeLists.txt of their own (a library or test program of their own).
function(ortnav_glob_sources out dir pattern)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/${pattern})
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${dir}/CMakeLists.txt)
  list(REMOVE_ITEM own_lists ${dir}/CMakeLists.txt)
  foreach(own_list ${own_lists})
    get_filename_component(own_dir ${own_list} DIRECTORY)
    foreach(source ${found})
      string(FIND "${source}" "${own_dir}/" at)
      if(at EQUAL 0)
        list(REMOVE_ITEM found ${source})
      endif()
    endforeach()
  endforeach()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library per folder: every .cpp in the folder and its subfolders belongs to it (a
# subfolder with a CMakeLists.txt of its own is a library of its own), so adding a file to a
# layer needs no edit here.
function(ortnav_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  ortnav_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR} "*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A layer with no sources yet still names its dependencies for those who link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per folder of tests/: every *_test.cpp in it and in its subfolders
# (but those with a CMakeLists.txt of their own).
function(ortnav_folder_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  ortnav_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR} "*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ortnav_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORTNAV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
