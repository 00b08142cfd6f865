# Runs one tool as a new user would: --help and -h print the usage on standard output with
# status 0; an option the tool does not know prints the usage on standard error with status 2.
#   cmake -DPROGRAM=path -P CheckHelp.cmake
foreach(ask IN ITEMS --help -h)
  execute_process(COMMAND ${PROGRAM} ${ask} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status EQUAL 0 OR NOT out MATCHES "usage: ")
    message(FATAL_ERROR "${PROGRAM} ${ask}: status ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
endforeach()
execute_process(COMMAND ${PROGRAM} --no-such-option RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 2 OR NOT err MATCHES "usage: ")
  message(FATAL_ERROR "${PROGRAM} --no-such-option: status ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
