# Build helpers shared by every folder.
#
# Every target names only what it uses directly, with LINK. A subsystem is an
# object library, and CMake passes the objects of an object library on to the
# targets that link it directly, never further; z5_link therefore follows what
# the object libraries link down to the bottom, so that a test of
# geometry/contours that says LINK z5_contours gets the objects of the splines,
# curves and storage below it, each once.

# z5_unity(<target>)
# A library of the project's own compiles as a unity build unless Z5_UNITY is
# off: Z5_UNITY_BATCH of its sources at a time in one translation unit, which
# parses the headers they share once. Their file-local names must therefore be
# distinct within a library; a source that cannot share a translation unit
# (e.g. one that includes a system header with hostile macros) is kept out
# with the source property SKIP_UNITY_BUILD_INCLUSION.
function(z5_unity target)
  if(Z5_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${Z5_UNITY_BATCH})
  endif()
  set_property(GLOBAL APPEND PROPERTY Z5_UNITY_TARGETS ${target})
endfunction()

# z5_write_unity_sources(<file>)
# Writes "<target>\t<source>" for every source a unity library compiles in
# its units (with or without Z5_UNITY), for tools/unity_check.py. Called once,
# at the end of the top-level CMakeLists.txt.
function(z5_write_unity_sources file)
  get_property(targets GLOBAL PROPERTY Z5_UNITY_TARGETS)
  set(text "")
  foreach(target ${targets})
    get_property(dir TARGET ${target} PROPERTY SOURCE_DIR)
    get_property(sources TARGET ${target} PROPERTY SOURCES)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.(cpp|c)$")
        continue()
      endif()
      get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(skip)
        continue()
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
      string(APPEND text "${target}\t${source}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# z5_subsystem(<name> DIRS <folders> [LINK <what its sources use>])
# One subsystem as an object library of every source below its folders; its
# deliverable takes its objects. While a folder holds no source the subsystem
# is an interface library that only passes its LINK on.
function(z5_subsystem name)
  cmake_parse_arguments(A "" "" "DIRS;LINK" ${ARGN})
  set(sources)
  foreach(dir ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_LINK})
    z5_unity(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_LINK})
  endif()
  # The folders the layer check places the subsystem by.
  set_property(TARGET ${name} PROPERTY Z5_DIRS ${A_DIRS})
endfunction()

# z5_link_closure(<out-var> <libs>...)
# The libraries to link for <libs>: every object library met, following what
# each links (object and interface libraries of the project alike), each once
# and in the order met, then every other library (shared libraries, imported
# targets, flags) in the order first met.
function(z5_link_closure out)
  set(pending ${ARGN})
  set(seen)
  set(objects)
  set(others)
  while(pending)
    list(POP_FRONT pending lib)
    # A private link of an object library reaches its users as $<LINK_ONLY:lib>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    set(type "")
    set(imported FALSE)
    if(TARGET ${lib})
      get_property(type TARGET ${lib} PROPERTY TYPE)
      get_property(imported TARGET ${lib} PROPERTY IMPORTED)
    endif()
    if(type STREQUAL "OBJECT_LIBRARY" OR (type STREQUAL "INTERFACE_LIBRARY" AND NOT imported))
      get_property(below TARGET ${lib} PROPERTY INTERFACE_LINK_LIBRARIES)
      list(APPEND pending ${below})
    endif()
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND objects ${lib})
    else()
      list(APPEND others ${lib})
    endif()
  endwhile()
  set(${out} ${objects} ${others} PARENT_SCOPE)
endfunction()

# z5_link(<target> <libs>...)
# Links a program or shared library with <libs> and everything they stand on.
function(z5_link target)
  z5_link_closure(libs ${ARGN})
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# z5_deliverable(<name> [SOURCES ...] PARTS <subsystems> LINK <libs>)
# A shared library made of the subsystems that exist so far. Its parts bring
# their objects only: what they stand on outside the library comes from LINK
# (the deliverables below it), never a second copy.
function(z5_deliverable name)
  cmake_parse_arguments(A "" "" "SOURCES;PARTS;LINK" ${ARGN})
  if(NOT A_SOURCES)
    # Until the library has a source of its own it is made of its parts alone.
    set(A_SOURCES ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${A_SOURCES} CONTENT "// ${name}: made of its subsystems\n")
  endif()
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_PARTS})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  set_property(TARGET ${name} PROPERTY Z5_PARTS ${A_PARTS})
endfunction()

# z5_program(<name> SOURCES ... LINK ...)
# A program of the project's own (tools, seed writers).
function(z5_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  z5_link(${name} ${A_LINK})
endfunction()

# z5_objects(<name> <sources>...)
# Sources of the tools and of the tests' fixtures that several programs,
# benchmarks and fuzz targets take, compiled once as an object library (with
# the libraries' flags) instead of once for each of them. It links nothing:
# its users link what its code calls, so that no library comes in twice.
function(z5_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(dirs)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(dir ${source} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set_property(TARGET ${name} PROPERTY Z5_DIRS ${dirs})
endfunction()

# z5_isolate(<target>)
# The target's runs under CTest read and write no configuration of the user's:
# CTest's ENVIRONMENT points $XDG_CONFIG_HOME and the tests' scratch folder
# into the build tree, and the program runs through fresh_config_home.sh, which
# gives every run a configuration folder of its own below that one and removes
# it afterwards, so runs side by side never see each other's settings. (Test
# programs do the same for each case themselves: tests/support/test_main.cpp.)
set(Z5_TEST_PROPERTIES
  ENVIRONMENT "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/testtmp/config"
  ENVIRONMENT_MODIFICATION "Z5_TEST_TMP=set:${PROJECT_BINARY_DIR}/testtmp")
function(z5_isolate target)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
    sh ${PROJECT_SOURCE_DIR}/cmake/fresh_config_home.sh ${PROJECT_BINARY_DIR}/testtmp/config)
endfunction()

# Test programs compile as unity builds: Z5_UNITY_TEST_BATCH of their sources
# share one translation unit, which parses the headers and instantiates the
# GoogleTest machinery once for the batch instead of once per file. A source
# that cannot share a unit says so with SKIP_UNITY_BUILD_INCLUSION.
option(Z5_UNITY_TESTS "Compile the test programs as unity builds" ON)
set(Z5_UNITY_TEST_BATCH 32 CACHE STRING "Sources of a test program per unity translation unit")

# z5_test(<name> SOURCES ... LINK ... [PROCESS_PER_CASE <suites>])
# A GoogleTest program with the project's test main; its test suites become
# CTest tests "<name>/<suite>+<suite>+..." of a few suites each
# (cmake/gtest_suites.cmake lists them when CTest starts), so one process runs
# the cases of those suites one after the other, each with a fresh
# configuration folder. The suites named after PROCESS_PER_CASE run each case
# in a process of its own.
function(z5_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK;PROCESS_PER_CASE" ${ARGN})
  z5_program(${name} SOURCES ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
    LINK ${A_LINK} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    Z5_SOURCE_DIR="${PROJECT_SOURCE_DIR}" Z5_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_compile_options(${name} PRIVATE ${Z5_TEST_CODE_OPTIONS})
  set_property(TARGET ${name} PROPERTY Z5_KIND test)
  if(Z5_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${Z5_UNITY_TEST_BATCH})
  endif()
  z5_test_suites(${name} PROCESS_PER_CASE ${A_PROCESS_PER_CASE})
endfunction()

# z5_test_suites(<program> [PROCESS_PER_CASE <suites> | *])
# Declares the CTest tests of a GoogleTest program: one
# "<program>/<suite>+<suite>+..." for a few suites that follow one another, run
# through fresh_config_home.sh, found when CTest starts
# (cmake/gtest_suites.cmake). Each case of the suites after PROCESS_PER_CASE,
# of every suite with "*", is a test "<program>/<suite>.<case>" of its own: a
# process of its own, which CTest runs side by side with the others.
function(z5_test_suites name)
  cmake_parse_arguments(A "" "" "PROCESS_PER_CASE" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(Z5_EXE [==[$<TARGET_FILE:${name}>]==])
set(Z5_NAME [==[${name}]==])
set(Z5_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(Z5_TMP [==[${PROJECT_BINARY_DIR}/testtmp]==])
set(Z5_WRAP [==[${PROJECT_SOURCE_DIR}/cmake/fresh_config_home.sh]==])
set(Z5_CMAKE [==[${CMAKE_COMMAND}]==])
set(Z5_PER_CASE [==[${A_PROCESS_PER_CASE}]==])
set(Z5_INCLUDE [==[${include_file}]==])
set(Z5_TIMEOUT 120)
set(Z5_GROUP_SUITES 8)
set(Z5_GROUP_CASES 60)
include([==[${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# z5_bench(<name> SOURCES ... LINK ...)
# tools/bench.sh runs the benchmarks with a fresh configuration folder.
function(z5_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  z5_program(${name} SOURCES ${A_SOURCES} LINK ${A_LINK} benchmark::benchmark_main)
  target_compile_options(${name} PRIVATE ${Z5_BENCH_CODE_OPTIONS})
  set_property(TARGET ${name} PROPERTY Z5_KIND bench)
  # The sources of a benchmark program share a translation unit, as those of
  # a test program do.
  if(Z5_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${Z5_UNITY_TEST_BATCH})
  endif()
endfunction()

# z5_fuzz(<name> SOURCES ... LINK ... CORPUS <dir>)
# A libFuzzer target; CTest runs it once over its seed corpus.
function(z5_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LINK" ${ARGN})
  z5_program(${name} SOURCES ${A_SOURCES} LINK ${A_LINK})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${Z5_TEST_CODE_OPTIONS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  z5_isolate(${name})
  add_test(NAME ${name} COMMAND ${name} -runs=0 ${A_CORPUS})
  set_tests_properties(${name} PROPERTIES ${Z5_TEST_PROPERTIES})
endfunction()

# z5_add_children()
# Adds every child folder that has a CMakeLists.txt.
function(z5_add_children)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# z5_write_link_graph(<file>)
# Writes every target of the project with the folders its sources come from,
# its parts and what it links, for tools/layer_check.py. Called once, at the end
# of the top-level CMakeLists.txt, when every target exists.
function(z5_write_link_graph file)
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  set(targets)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(below DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${here})
    list(APPEND dirs ${below})
  endwhile()
  set(text "")
  foreach(target ${targets})
    get_property(type TARGET ${target} PROPERTY TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_property(source_dir TARGET ${target} PROPERTY SOURCE_DIR)
    get_property(folders TARGET ${target} PROPERTY Z5_DIRS)
    if(NOT folders)
      set(folders ${source_dir})
    endif()
    string(REPLACE ";" "|" folders "${folders}")
    string(APPEND text "target\t${target}\t${type}\t${source_dir}\t${folders}\n")
    get_property(parts TARGET ${target} PROPERTY Z5_PARTS)
    foreach(part ${parts})
      string(APPEND text "part\t${target}\t${part}\n")
    endforeach()
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_property(links TARGET ${target} PROPERTY LINK_LIBRARIES)
    endif()
    get_property(interface_links TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES)
    list(APPEND links ${interface_links})
    list(REMOVE_DUPLICATES links)
    foreach(link ${links})
      string(APPEND text "link\t${target}\t${link}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# z5_precompile_headers()
# Most of a translation unit's compile time goes to the standard headers (and
# GoogleTest's, in tests). They are precompiled once for each kind of target
# whose flags a precompiled header must match (libraries are position
# independent, programs position independent executables, tests see
# GoogleTest, fuzz targets are instrumented, the code of tests and fuzz
# targets is not optimised, nor in a sanitizer build that of the benchmarks),
# and every target reuses the
# header of its kind. Called once, at the end of the top-level CMakeLists.txt.
set(Z5_PCH_HEADERS
  <algorithm> <array> <atomic> <cerrno> <chrono> <climits> <cmath> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
  <limits> <map> <memory> <mutex> <numbers> <optional> <set> <sstream>
  <stdexcept> <string> <string_view> <unordered_map> <utility> <vector>)
function(z5_precompile_headers)
  set(stub ${CMAKE_BINARY_DIR}/generated/z5_pch_stub.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "int main() { return 0; }\n")
  set(std_headers)
  foreach(header ${Z5_PCH_HEADERS})
    list(APPEND std_headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()

  add_library(z5_pch_library OBJECT ${stub})
  target_precompile_headers(z5_pch_library PRIVATE ${std_headers})
  add_executable(z5_pch_program ${stub})
  target_precompile_headers(z5_pch_program PRIVATE ${std_headers})
  set(holders z5_pch_library z5_pch_program)
  if(TARGET GTest::gtest)
    add_executable(z5_pch_test ${stub})
    target_link_libraries(z5_pch_test PRIVATE GTest::gtest GTest::gmock)
    target_compile_definitions(z5_pch_test PRIVATE
      Z5_SOURCE_DIR="${PROJECT_SOURCE_DIR}" Z5_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_compile_options(z5_pch_test PRIVATE ${Z5_TEST_CODE_OPTIONS})
    target_precompile_headers(z5_pch_test PRIVATE ${std_headers}
      "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h>>" "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h>>")
    list(APPEND holders z5_pch_test)
  endif()
  if(Z5_BENCH)
    add_executable(z5_pch_bench ${stub})
    target_compile_options(z5_pch_bench PRIVATE ${Z5_BENCH_CODE_OPTIONS})
    target_precompile_headers(z5_pch_bench PRIVATE ${std_headers})
    list(APPEND holders z5_pch_bench)
  endif()
  if(Z5_FUZZ)
    # libFuzzer brings its own main.
    set(fuzz_stub ${CMAKE_BINARY_DIR}/generated/z5_pch_fuzz_stub.cpp)
    file(CONFIGURE OUTPUT ${fuzz_stub} CONTENT
      "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
    add_executable(z5_pch_fuzz ${fuzz_stub})
    target_compile_options(z5_pch_fuzz PRIVATE -fsanitize=fuzzer ${Z5_TEST_CODE_OPTIONS})
    target_link_options(z5_pch_fuzz PRIVATE -fsanitize=fuzzer)
    target_precompile_headers(z5_pch_fuzz PRIVATE ${std_headers})
    list(APPEND holders z5_pch_fuzz)
  endif()

  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(below DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${below})
    foreach(target ${targets})
      if(target IN_LIST holders)
        continue()
      endif()
      get_property(type TARGET ${target} PROPERTY TYPE)
      get_property(options TARGET ${target} PROPERTY COMPILE_OPTIONS)
      get_property(kind TARGET ${target} PROPERTY Z5_KIND)
      if(type STREQUAL "EXECUTABLE")
        if("-fsanitize=fuzzer" IN_LIST options)
          set(holder z5_pch_fuzz)
        elseif(kind STREQUAL "test")
          set(holder z5_pch_test)
        elseif(kind STREQUAL "bench")
          set(holder z5_pch_bench)
        else()
          set(holder z5_pch_program)
        endif()
      elseif(type MATCHES "^(OBJECT|SHARED|MODULE|STATIC)_LIBRARY$")
        set(holder z5_pch_library)
      else()
        continue()
      endif()
      if(TARGET ${holder})
        target_precompile_headers(${target} REUSE_FROM ${holder})
      endif()
    endforeach()
  endwhile()
endfunction()
