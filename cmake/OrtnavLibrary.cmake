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
  if(ORTNAV_UNITY_REVERSED)
    list(REVERSE found)
  endif()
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
# (but those with a CMakeLists.txt of their own). THREADS marks a program whose tests start
# threads (its own or a program's it runs): its tests carry the label "threads" and the target
# threaded-tests builds it, so the ThreadSanitizer build makes and runs just these.
function(ortnav_folder_tests name)
  cmake_parse_arguments(ARG "THREADS" "" "DEPS" ${ARGN})
  ortnav_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR} "*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  ortnav_test_compile_settings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ortnav_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORTNAV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  # Without sanitizers every program counts the threads it starts (tests/ThreadLabelCheck.cpp).
  set(label 0)
  if(ARG_THREADS)
    set(label 1)
  endif()
  if(TARGET ortnav_thread_label_check)
    target_link_libraries(${name} PRIVATE ortnav_thread_label_check)
  endif()
  if(ORTNAV_TEST_SHARDS GREATER 0)
    # A few processes a program, each running its share of the tests: under the sanitizers
    # starting a process costs about as much as a test, and every test had a process of its own.
    math(EXPR last "${ORTNAV_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard} COMMAND ${name} --gtest_brief=1)
      set_tests_properties(${name}.shard${shard} PROPERTIES TIMEOUT 1200 ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${ORTNAV_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
      if(ARG_THREADS)
        set_tests_properties(${name}.shard${shard} PROPERTIES LABELS threads)
      endif()
    endforeach()
  elseif(ARG_THREADS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS threads
                         ENVIRONMENT ORTNAV_THREADS_LABEL=${label})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
                         ENVIRONMENT ORTNAV_THREADS_LABEL=${label})
  endif()
  if(ARG_THREADS)
    if(NOT TARGET threaded-tests)
      add_custom_target(threaded-tests)
    endif()
    add_dependencies(threaded-tests ${name})
  endif()
endfunction()

# Test code is most of the build and none of the speed: its own files are compiled at -O1 (the
# engine they test keeps the build type's optimisation) with the test framework's and the
# standard library's headers precompiled once for them all. The same settings in every build type,
# so a user's Release build warns exactly where CI's does. The sanitizer presets take -O0: clang
# spends three times as long optimising a test file's instrumented code at -O1.
set(ORTNAV_TEST_OPTIMIZATION -O1 CACHE STRING "Optimisation of the tests' own files")
function(ortnav_test_compile_settings target)
  target_compile_options(${target} PRIVATE ${ORTNAV_TEST_OPTIMIZATION})
  if(target STREQUAL "ortnav_test_headers")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <filesystem>
      <fstream> <set> <sstream> <thread> ${ORTNAV_STANDARD_HEADERS})
  else()
    # One header image for every test program, built once: the programs differ only in
    # definitions the headers never read.
    target_precompile_headers(${target} REUSE_FROM ortnav_test_headers)
    # Test files are small and each paid for the headers and the framework's instantiations
    # again: they go in larger batches than the libraries' files.
    if(ORTNAV_UNITY_BUILD)
      set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 12)
    endif()
  endif()
endfunction()

# The standard headers nearly every file includes, precompiled into the tests' one header image
# (a file still includes what it uses). The libraries take none: a header image of their own for
# each target cost clang as much as it saved.
set(ORTNAV_STANDARD_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring>
    <functional> <map> <memory> <mutex> <optional> <string> <string_view> <utility> <vector>)

# The programs that write the build's data (maps, fonts, pictures, packs, seeds) are run from this
# build, or from the build folder ORTNAV_GENERATORS_FROM names: an instrumented build (the
# ThreadSanitizer one) then needs neither to build them nor to run them at its own slow speed.
# The data comes out the same, as the generators are the same sources.
set(ORTNAV_GENERATORS_FROM "" CACHE PATH
    "Build folder of this tree whose data generators make this build's data (empty: this build's)")
# Sets out to what a custom command runs for generator name, and names it in its DEPENDS.
function(ortnav_generator out name)
  if(NOT ORTNAV_GENERATORS_FROM)
    set(${out} ${name} PARENT_SCOPE)
    return()
  endif()
  find_program(program NAMES ${name} NO_CACHE NO_DEFAULT_PATH
    PATHS ${ORTNAV_GENERATORS_FROM}/tools/${name} ${ORTNAV_GENERATORS_FROM}/demo
          ${ORTNAV_GENERATORS_FROM}/fuzz)
  if(NOT program)
    message(FATAL_ERROR "ORTNAV_GENERATORS_FROM: no ${name} built in ${ORTNAV_GENERATORS_FROM}")
  endif()
  set(${out} ${program} PARENT_SCOPE)
endfunction()
