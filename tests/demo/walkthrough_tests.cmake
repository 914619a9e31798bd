# Copies the demo's folder to WORK and runs KQM_TEST on every test file in its
# tests/ folder there; fails with kqm-test's report unless all of them pass.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK})
file(GLOB tests RELATIVE ${WORK} ${WORK}/tests/*.test)
list(SORT tests)
execute_process(COMMAND ${KQM_TEST} --junit=walkthrough.xml ${tests}
                WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kqm-test ended with ${status}:\n${out}")
endif()
message(STATUS "${out}")
