# Run after a test program is built: writes CTEST_FILE, one ctest test per test suite of
# EXECUTABLE, named PREFIX and the suite's name ("pc_test.Lines/Unavailable"), which runs the
# suite's cases in one process. The program is asked for its suites; a suite's line is its name
# and a dot, with a comment after it for a typed suite, and its cases are the indented lines.
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 30)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()
# The comments hold parameter values, which may be any text; names are letters, digits, '_', '/'.
string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(test "[==[${PREFIX}${CMAKE_MATCH_1}]==]")
    string(APPEND script
      "add_test(${test} [==[${EXECUTABLE}]==] [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
      "set_tests_properties(${test} PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " SKIP_RETURN_CODE 77)\n")
  elseif(NOT line MATCHES "^(  [A-Za-z0-9_/]+)?$")
    message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests: cannot read the line \"${line}\"")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
