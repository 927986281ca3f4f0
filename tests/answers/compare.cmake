# Runs the answers program and compares what it prints with the committed
# answers, so that a change of any answer fails here and not only where two
# builds are compared. On a difference it writes what was printed beside the
# build and names the first line that differs.
#
#   cmake -DPROGRAM=solvane_answers -DEXPECTED=answers.txt -DACTUAL=out.txt -P compare.cmake
execute_process(COMMAND "${PROGRAM}" OUTPUT_FILE "${ACTUAL}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
file(STRINGS "${EXPECTED}" expected_lines)
file(STRINGS "${ACTUAL}" actual_lines)
list(LENGTH expected_lines expected_count)
list(LENGTH actual_lines actual_count)
set(index 0)
foreach(expected IN LISTS expected_lines)
  if(index GREATER_EQUAL actual_count)
    message(FATAL_ERROR "line ${index}: missing; expected\n  ${expected}\n(printed: ${ACTUAL})")
  endif()
  list(GET actual_lines ${index} actual)
  if(NOT actual STREQUAL expected)
    math(EXPR line "${index} + 1")
    message(FATAL_ERROR "line ${line} differs\n  expected ${expected}\n  printed  ${actual}\n(printed: ${ACTUAL})")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(NOT actual_count EQUAL expected_count)
  message(FATAL_ERROR "${actual_count} lines printed, ${expected_count} expected (printed: ${ACTUAL})")
endif()
