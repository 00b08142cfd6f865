// drive: a scripted drive through the navigator's guidance (see DriveTool.h and --help).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/drive/DriveTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string output, error;
  const int result = drivetool::RunDrive(args, output, error);
  std::fwrite(output.data(), 1, output.size(), stdout);
  if (!error.empty()) std::fprintf(stderr, "drive: %s\n", error.c_str());
  return result;
}
