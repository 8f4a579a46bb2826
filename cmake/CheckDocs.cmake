# Runs GENERATOR (with the argument ARG when given) into OUT and fails unless OUT equals the
# committed DOC.
execute_process(COMMAND ${GENERATOR} ${ARG} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${DOC} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${DOC} differs from the engine's keyword tables; regenerate it with\n"
                      "  ${GENERATOR} ${ARG} > ${DOC}")
endif()
