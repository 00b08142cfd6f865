// The names the program asks of the skin ("required.txt"), one a line:
//
//   KIND NAME MODULE [runtime]
//   list LIST = WORD WORD ...
//
// KIND is menu, layout (NAME_hor and NAME_vert), controlbuttons, extrabuttons, keyboard, class
// (in every palette), image (in every image set), text (in both languages) or command (a
// command or screen the main menu's screens reach from "StartUp1"). MODULE names the
// asking code. "runtime" marks a text the program sets itself: the pack need not hold it, but
// skin documents may use it. NAME may hold one "{LIST}", which stands for each word of a list
// defined above it ("Leg_{turns}"). "#" starts a comment line.
#pragma once

#include <string>
#include <vector>

namespace skinpack {

struct RequiredName {
  std::string kind;
  std::string name;
  std::string module;
  bool runtime = false;
  int line = 0;
};

inline constexpr const char* kRequiredKinds[] = {"menu",  "layout", "controlbuttons", "extrabuttons", "keyboard",
                                                 "class", "image",  "text",           "command"};

// Parses the file's text; false with messages (origin:line: what) for malformed lines.
bool ParseRequiredNames(const std::string& text, const std::string& origin,
                        std::vector<RequiredName>& out, std::vector<std::string>& errors);

}  // namespace skinpack
