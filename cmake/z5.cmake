# Build helpers shared by every folder.

# z5_subsystem(<name> DIRS <folders> [LINK ...])
# One subsystem as an object library of every source below its folders; its
# deliverable takes its objects. Nothing is made while a folder holds no source.
function(z5_subsystem name)
  cmake_parse_arguments(A "" "" "DIRS;LINK" ${ARGN})
  set(sources)
  foreach(dir ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_LINK)
    target_link_libraries(${name} PUBLIC ${A_LINK})
  endif()
endfunction()

# z5_deliverable(<name> [SOURCES ...] PARTS <object libs> LINK <libs>)
# A shared library made of the subsystems that exist so far.
function(z5_deliverable name)
  cmake_parse_arguments(A "" "" "SOURCES;PARTS;LINK" ${ARGN})
  if(NOT A_SOURCES)
    # Until the library has a source of its own it is made of its parts alone.
    set(A_SOURCES ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
    file(WRITE ${A_SOURCES} "// ${name}: made of its subsystems\n")
  endif()
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(part ${A_PARTS})
    if(TARGET ${part})
      target_link_libraries(${name} PRIVATE ${part})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${A_LINK})
endfunction()

# z5_test(<name> SOURCES ... LINK ...)
# A GoogleTest program; each test case becomes a CTest test.
function(z5_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    Z5_SOURCE_DIR="${PROJECT_SOURCE_DIR}" Z5_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "Z5_TEST_TMP=${PROJECT_BINARY_DIR}/testtmp")
endfunction()

# z5_bench(<name> SOURCES ... LINK ...)
function(z5_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LINK} benchmark::benchmark_main)
endfunction()

# z5_fuzz(<name> SOURCES ... LINK ... CORPUS <dir>)
# A libFuzzer target; CTest runs it once over its seed corpus.
function(z5_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LINK})
  add_test(NAME ${name} COMMAND ${name} -runs=0 ${A_CORPUS})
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
