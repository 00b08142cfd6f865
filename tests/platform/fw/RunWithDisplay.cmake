# Runs PROGRAM with a display: under XVFB_RUN on a fresh 24-bit virtual screen when that
# exists, else as it is (the program skips its tests when it finds no display).
if(XVFB_RUN)
  execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${PROGRAM}
                  RESULT_VARIABLE result)
else()
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
