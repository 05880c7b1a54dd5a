# Registers the test binary's cases with CTest, one CTest test for each test
# suite: `ctest -R WriteTable` runs the suite WriteTable, and a failure's
# output names the case. Every case runs exactly as before; the binary
# starts once a suite instead of once a case, and its start (registering
# every case of the binary) costs more than most cases.
#
# Run by CMake in script mode after each link of the test binary:
#   cmake -DTEST_EXECUTABLE=... -DCTEST_FILE=... -DTEST_TIMEOUT=... -P suite_tests.cmake
# It lists the cases (--gtest_list_tests) and writes CTEST_FILE, which the
# build folder's CTestTestfile includes.
cmake_minimum_required(VERSION 3.20)

foreach(required TEST_EXECUTABLE CTEST_FILE TEST_TIMEOUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "suite_tests.cmake: ${required} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_status
  TIMEOUT 60)
if(NOT listing_status EQUAL 0)
  message(FATAL_ERROR "suite_tests.cmake: ${TEST_EXECUTABLE} --gtest_list_tests failed (${listing_status}):\n"
                      "${listing}${listing_errors}")
endif()

# A suite's line is its name and a full stop at the start of the line (a
# typed suite adds "  # TypeParam = ..."); its cases follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH suites suite_count)
if(suite_count EQUAL 0)
  message(FATAL_ERROR "suite_tests.cmake: ${TEST_EXECUTABLE} lists no test suite")
endif()

set(script "# Made by suite_tests.cmake from ${TEST_EXECUTABLE} --gtest_list_tests\n")
foreach(suite IN LISTS suites)
  string(APPEND script
    "add_test([=[${suite}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
