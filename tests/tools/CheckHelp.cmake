# Runs one tool as a new user would: --help prints the usage on standard output with status 0;
# an option the tool does not know prints the usage on standard error with status 2.
#   cmake -DPROGRAM=path -P CheckHelp.cmake
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 0 OR NOT out MATCHES "usage: ")
  message(FATAL_ERROR "${PROGRAM} --help: status ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
execute_process(COMMAND ${PROGRAM} --no-such-option RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 2 OR NOT err MATCHES "usage: ")
  message(FATAL_ERROR "${PROGRAM} --no-such-option: status ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
