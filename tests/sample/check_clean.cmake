# Runs pendulum-check on GAME and fails on a non-zero exit status or any finding it prints.
execute_process(COMMAND ${CHECK} ${GAME} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "pendulum-check ${GAME}: exit ${status}\n${out}${err}")
endif()
