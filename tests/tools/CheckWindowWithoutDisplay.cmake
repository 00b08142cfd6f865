# render --window on a machine without a display says so and exits 1 at once, instead of
# drawing into a window nobody sees until it is killed. The caller clears DISPLAY,
# WAYLAND_DISPLAY and SDL_VIDEODRIVER.
#   cmake -DPROGRAM=render -DFOLDER=program-folder -P CheckWindowWithoutDisplay.cmake
execute_process(COMMAND ${PROGRAM} --window --folder ${FOLDER} --map democity --lat 55.75
                        --lon 37.62 --scale 25000
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 1 OR NOT err MATCHES "render: no display found")
  message(FATAL_ERROR "render --window without a display: status ${status}\n"
                      "stdout: ${out}\nstderr: ${err}")
endif()
