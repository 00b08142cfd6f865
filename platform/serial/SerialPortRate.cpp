/*
 * Sets and reads a terminal's speed as a plain number of bits per second through the TCGETS2 and
 * TCSETS2 requests, with versions that fail with ENOTSUP where the kernel headers lack them.
 */
#include "platform/serial/SerialPortRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace platform::detail {

#if defined(TCGETS2) && defined(BOTHER)

bool SetLineRate(int fd, uint32_t rate) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  // Clears the output speed bits and their input copy above IBSHIFT, so BOTHER makes the kernel
  // take both speeds from c_ispeed and c_ospeed.
  settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  settings.c_ispeed = rate;
  settings.c_ospeed = rate;
  return ioctl(fd, TCSETS2, &settings) == 0;
}

bool GetLineRate(int fd, uint32_t* rate) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  *rate = settings.c_ospeed;
  return true;
}

#else
// Architectures without the arbitrary-rate interface run at standard speeds only.
bool SetLineRate(int, uint32_t) {
  errno = ENOTSUP;
  return false;
}

bool GetLineRate(int, uint32_t*) {
  errno = ENOTSUP;
  return false;
}
#endif

}  // namespace platform::detail
