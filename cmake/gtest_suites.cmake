# Run by CTest (through the include file z5_test writes) before it runs the
# tests of one test program: lists the program's test suites and declares one
# CTest test per suite, named "<program>/<suite>", which runs the program with
# a filter for that suite. The list is made again only when the program is newer
# than it, so a ctest run costs one listing per rebuilt program.
#
# The program runs through Z5_WRAP (fresh_config_home.sh), so what it does
# outside the cases, too, sees settings of its own.
#
# The suites named in Z5_PER_CASE (every suite when it holds "*") hold cases
# that leave the process changed for good, or that take long enough to be
# worth running side by side; each of their cases is a test
# "<program>/<suite>.<case>" of its own.
#
# Variables set by the include file: Z5_EXE (the program), Z5_NAME (its name),
# Z5_INCLUDE (the include file itself), Z5_PER_CASE,
# Z5_LIST (the file of declarations to write and include), Z5_WRAP, Z5_CMAKE (cmake), Z5_TMP (the tests'
# scratch folder), Z5_TIMEOUT (seconds the listing may take).

# Appends to the caller's script a test <name> that runs the cases <filter> picks.
macro(z5_add_run name filter)
  string(APPEND script
    "add_test([==[${name}]==] sh [==[${Z5_WRAP}]==] [==[${Z5_TMP}/config]==] [==[${Z5_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[Z5_TEST_TMP=${Z5_TMP}]==])\n")
endmacro()

function(z5_write_suites)
  # The listing runs no test, but what it starts up may read settings: it reads
  # those of the scratch folder, never the user's.
  execute_process(COMMAND "${Z5_CMAKE}" -E env "XDG_CONFIG_HOME=${Z5_TMP}/config"
      "XDG_DATA_HOME=${Z5_TMP}/config/data" "${Z5_EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
    TIMEOUT ${Z5_TIMEOUT})
  if(NOT status EQUAL 0)
    # A program that cannot list its tests fails as one test, saying why.
    string(REPLACE "\n" " " errors "${errors}")
    file(WRITE "${Z5_LIST}"
      "add_test([==[${Z5_NAME}/listing]==] ${Z5_CMAKE} -E false)\n"
      "set_tests_properties([==[${Z5_NAME}/listing]==] PROPERTIES LABELS [==[listing failed: ${status} ${errors}]==])\n")
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(per_case -1)
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in '.', before an optional
    # comment ("  # TypeParam = ..."); case lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(FIND Z5_PER_CASE "${suite}" per_case)
      if(per_case LESS 0)
        list(FIND Z5_PER_CASE "*" per_case)
      endif()
      if(per_case LESS 0)
        z5_add_run("${Z5_NAME}/${suite}" "${suite}.*")
      endif()
    elseif(per_case GREATER_EQUAL 0 AND line MATCHES "^  ([^ #][^ ]*)( .*)?$")
      z5_add_run("${Z5_NAME}/${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(script STREQUAL "")
    set(script "add_test([==[${Z5_NAME}/no-tests]==] ${Z5_CMAKE} -E false)\n")
  endif()
  file(WRITE "${Z5_LIST}" "${script}")
endfunction()

if(NOT EXISTS "${Z5_EXE}")
  add_test("${Z5_NAME}/not-built" ${Z5_CMAKE} -E false)
else()
  if(NOT EXISTS "${Z5_LIST}" OR "${Z5_EXE}" IS_NEWER_THAN "${Z5_LIST}"
     OR "${Z5_INCLUDE}" IS_NEWER_THAN "${Z5_LIST}")
    z5_write_suites()
  endif()
  include("${Z5_LIST}")
endif()
