// The line speed as the kernel's arbitrary-rate interface sees it (struct termios2). Kept apart
// from SerialPort.cpp because the kernel's terminal header and the C library's <termios.h>
// define the same names and cannot meet in one file.
#pragma once

#include <cstdint>

namespace platform::detail {

// Sets input and output speed to rate bits per second (any rate, standard or not); false with
// errno set when the device refuses.
bool SetLineRate(int fd, uint32_t rate);
// The output speed the device reports; false with errno set when it cannot be read.
bool GetLineRate(int fd, uint32_t* rate);

}  // namespace platform::detail
