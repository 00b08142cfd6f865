// render: draws a frame of a map headless into a bitmap file and a PNG beside it.
#include <string>
#include <vector>

#include "tools/render/FrameRenderer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return render::RunRender(args);
}
