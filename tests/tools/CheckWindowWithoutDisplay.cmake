# A tool asked for a window on a machine without a display says so and exits 1 at once, instead
# of drawing into a window nobody sees until it is killed. The caller clears DISPLAY,
# WAYLAND_DISPLAY and SDL_VIDEODRIVER.
#   cmake -DPROGRAM=tool "-DARGS=arg;arg..." -DEXPECT=regex -P CheckWindowWithoutDisplay.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 1 OR NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} without a display: status ${status}\n"
                      "stdout: ${out}\nstderr: ${err}")
endif()
