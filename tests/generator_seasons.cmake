# Runs the sun's generator with --seasons and compares its output with the
# committed src/astro/SeasonTable.inc, byte for byte.
execute_process(COMMAND "${GENERATOR}" --seasons OUTPUT_VARIABLE written RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} --seasons failed: ${status}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT written STREQUAL expected)
  message(FATAL_ERROR "${GENERATOR} --seasons does not write ${EXPECTED}")
endif()
