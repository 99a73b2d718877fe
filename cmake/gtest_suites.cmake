# Run by CTest (through the include file z5_test writes) before it runs the
# tests of one test program: lists the program's test suites and declares a
# CTest test for each run of up to Z5_GROUP_SUITES suites that follow one
# another (and hold no more than Z5_GROUP_CASES cases between them, unless
# one suite alone holds more), named "<program>/<suite>+<suite>+...", which
# runs the program with a filter for those suites. A process of a program
# built with the sanitizers takes a good part of a second to start and end,
# more than most suites take to run: one process a suite spent most of the
# sanitizer run on that. The list is made again only when the program is newer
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
# scratch folder), Z5_TIMEOUT (seconds the listing may take), Z5_GROUP_SUITES and
# Z5_GROUP_CASES (the most suites and cases a test runs together).

# Appends to the caller's script a test <name> that runs the cases <filter> picks.
macro(z5_add_run name filter)
  string(APPEND script
    "add_test([==[${name}]==] sh [==[${Z5_WRAP}]==] [==[${Z5_TMP}/config]==] [==[${Z5_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[Z5_TEST_TMP=${Z5_TMP}]==])\n")
endmacro()

# Runs the suites gathered in group in one test, and starts a new group.
macro(z5_add_group)
  if(group)
    string(REPLACE ";" "+" group_name "${group}")
    list(TRANSFORM group APPEND ".*" OUTPUT_VARIABLE group_filter)
    string(REPLACE ";" ":" group_filter "${group_filter}")
    z5_add_run("${Z5_NAME}/${group_name}" "${group_filter}")
  endif()
  set(group "")
  set(group_cases 0)
endmacro()

# Adds the suite just listed (unless its cases run apart) to the group,
# after running the group when the suite would make it too large.
macro(z5_close_suite)
  if(DEFINED suite AND per_case LESS 0)
    list(LENGTH group group_suites)
    math(EXPR cases_with "${group_cases} + ${suite_cases}")
    if(group_suites GREATER_EQUAL Z5_GROUP_SUITES OR (group AND cases_with GREATER Z5_GROUP_CASES))
      z5_add_group()
    endif()
    list(APPEND group "${suite}")
    math(EXPR group_cases "${group_cases} + ${suite_cases}")
  endif()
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
  # The suites of the group being gathered, and how many cases they hold.
  set(group "")
  set(group_cases 0)
  set(suite_cases 0)
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in '.', before an optional
    # comment ("  # TypeParam = ..."); case lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      z5_close_suite()
      set(suite "${CMAKE_MATCH_1}")
      set(suite_cases 0)
      list(FIND Z5_PER_CASE "${suite}" per_case)
      if(per_case LESS 0)
        list(FIND Z5_PER_CASE "*" per_case)
      endif()
    elseif(line MATCHES "^  ([^ #][^ ]*)( .*)?$")
      if(per_case GREATER_EQUAL 0)
        z5_add_run("${Z5_NAME}/${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
      else()
        math(EXPR suite_cases "${suite_cases} + 1")
      endif()
    endif()
  endforeach()
  z5_close_suite()
  z5_add_group()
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
