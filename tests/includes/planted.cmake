# Runs the include rule on each fixture as if it were a file of kqm_engine, with
# the includes the engine's real link lines allow, and fails unless exactly the
# fixtures named refused_* are refused.
file(STRINGS ${RULES} rules REGEX "^kqm_engine[|]")
list(GET rules 0 rule)
string(REGEX REPLACE "^kqm_engine[|][^|]*[|]" "" allowed "${rule}")
file(GLOB fixtures ${FIXTURES}/*.cpp)
set(wrong 0)
foreach(fixture ${fixtures})
  get_filename_component(name ${fixture} NAME)
  file(WRITE ${SCRATCH}/${name}.rules "kqm_engine|${fixture}|${allowed}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${SCRATCH}/${name}.rules
                          -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECKER}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(name MATCHES "^refused_" AND status EQUAL 0)
    message("${name} was let through")
    math(EXPR wrong "${wrong} + 1")
  elseif(NOT name MATCHES "^refused_" AND NOT status EQUAL 0)
    message("${name} was refused:\n${out}")
    math(EXPR wrong "${wrong} + 1")
  endif()
endforeach()
list(LENGTH fixtures count)
if(count LESS 2 OR wrong GREATER 0)
  message(FATAL_ERROR "${wrong} of ${count} fixtures judged wrongly")
endif()
