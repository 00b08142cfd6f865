/*
 * Turns the line-based icon text into an IconDescription. Each line is split on whitespace, and
 * blank lines and lines whose first token starts with "#" are skipped. "general", "size" and
 * "matte" are handled in ParseIcon itself; every other line goes to ParseCommand, which looks its
 * word up in kSyntax to learn how many numbers come before the colour. Numbers must pass
 * ParseNumber's whole-token, finite and ±kMaxCoordinatePx check, and colours must be exactly
 * "#RRGGBB". Errors are collected instead of stopping at the first, so one call reports every bad
 * line as "origin:line: what".
 */
#include "tools/skinpack/IconFile.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace skinpack {

namespace {

using Kind = IconCommand::Kind;

// One row per drawing command, giving how many numbers sit between the word and the colour; text
// lines then take an optional "bold" and the text itself.
struct Syntax {
  const char* word;
  Kind kind;
  int numbersBeforeColour;  // -1: the colour comes first, then any even count of numbers
};

// Searched linearly by ParseCommand; a word missing here gives "unknown command".
constexpr Syntax kSyntax[] = {
    {"fill", Kind::Fill, 0},     {"rect", Kind::Rect, 4},   {"roundrect", Kind::RoundRect, 5},
    {"circle", Kind::Circle, 3}, {"ring", Kind::Ring, 4},   {"polygon", Kind::Polygon, -1},
    {"line", Kind::Line, 5},     {"text", Kind::Text, 5},
};
// Three points means six numbers; fewer are rejected.
constexpr int kMinPolygonPoints = 3;
// Four times the largest side, 1920 pixels. It bounds every number, including sizes, radii and
// text sizes, so shapes may reach past the image but not arbitrarily far.
constexpr double kMaxCoordinatePx = 4 * kMaxIconSidePx;

// A token is accepted only when strtod consumes all of it: "12.5" gives 12.5, but "12px" and ""
// fail. "inf" and "nan" parse but fail isfinite, and anything beyond ±1920 also fails.
bool ParseNumber(const std::string& token, double& out) {
  if (token.empty()) return false;
  char* end = nullptr;
  out = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size() && std::isfinite(out) &&
         std::fabs(out) <= kMaxCoordinatePx;
}

// Requires a '#' and six hex digits of either case, accumulated most significant first, so
// "#1a2B3c" gives 0x1A2B3C. Short forms such as "#abc" fail the length test.
bool ParseColour(const std::string& token, uint32_t& out) {
  if (token.size() != 7 || token[0] != '#') return false;
  uint32_t value = 0;
  for (size_t i = 1; i < token.size(); ++i) {
    const char c = token[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  out = value;
  return true;
}

// The rest of line after the first `count` whitespace-separated tokens, leading blanks cut.
std::string RestAfterTokens(const std::string& line, int count) {
  // Each step skips blanks and then one token, so the result keeps the text's inner spacing, which
  // the split tokens lose. For "text 0 0 10 10 8 #FFFFFF Go  home" with count 7 it gives "Go
  // home".
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    at = at == std::string::npos ? line.size() : line.find_first_of(" \t", at);
    if (at == std::string::npos) return {};
  }
  const size_t start = line.find_first_not_of(" \t", at);
  if (start == std::string::npos) return {};
  std::string rest = line.substr(start);
  // Cuts a trailing '\r', so files with CRLF endings do not carry it into the text.
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) {
    rest.pop_back();
  }
  return rest;
}

// tokens is non-empty because ParseIcon skips empty lines. line is the raw line, used only to
// recover a text command's text.
bool ParseCommand(const std::vector<std::string>& tokens, const std::string& line,
                  IconCommand& command, std::string& fault) {
  const Syntax* syntax = nullptr;
  for (const Syntax& s : kSyntax) {
    if (tokens[0] == s.word) syntax = &s;
  }
  if (syntax == nullptr) {
    fault = "unknown command \"" + tokens[0] + "\"";
    return false;
  }
  command.kind = syntax->kind;
  // Polygon: the colour comes first, then at least three x y pairs.
  if (syntax->numbersBeforeColour < 0) {
    const size_t count = tokens.size() - 2;
    if (tokens.size() < 2 || !ParseColour(tokens[1], command.rgb)) {
      fault = "polygon needs a colour first";
      return false;
    }
    if (count % 2 != 0 || count < 2 * kMinPolygonPoints) {
      fault = "polygon needs at least three x y pairs";
      return false;
    }
    for (size_t i = 2; i < tokens.size(); ++i) {
      double v = 0;
      if (!ParseNumber(tokens[i], v)) {
        fault = "bad number \"" + tokens[i] + "\"";
        return false;
      }
      command.numbers.push_back(v);
    }
    return true;
  }
  // Fixed-count commands are the word, the numbers, then the colour. For example, rect must have
  // exactly 6 tokens, while text needs at least 7 because the text follows.
  const size_t numbers = static_cast<size_t>(syntax->numbersBeforeColour);
  const bool isText = syntax->kind == Kind::Text;
  if (tokens.size() < numbers + 2 || (!isText && tokens.size() != numbers + 2)) {
    fault = std::string(syntax->word) + " takes " + std::to_string(numbers) +
            " numbers and a colour" + (isText ? " and a text" : "");
    return false;
  }
  for (size_t i = 1; i <= numbers; ++i) {
    double v = 0;
    if (!ParseNumber(tokens[i], v)) {
      fault = "bad number \"" + tokens[i] + "\"";
      return false;
    }
    command.numbers.push_back(v);
  }
  if (!ParseColour(tokens[numbers + 1], command.rgb)) {
    fault = "bad colour \"" + tokens[numbers + 1] + "\"";
    return false;
  }
  // A "bold" right after the colour is taken as the flag, so a text whose first word is "bold" is
  // drawn bold from its second word on.
  if (isText) {
    int skip = static_cast<int>(numbers) + 2;
    if (tokens.size() > numbers + 2 && tokens[numbers + 2] == "bold") {
      command.bold = true;
      ++skip;
    }
    // Taken from the raw line rather than the tokens, so the spacing inside the text survives.
    command.text = RestAfterTokens(line, skip);
    if (command.text.empty()) {
      fault = "text without a text";
      return false;
    }
  }
  return true;
}

}  // namespace

// Messages are appended to errors, not replacing what is there; success is judged by comparing the
// count with errorsBefore.
bool ParseIcon(const std::string& text, const std::string& origin, IconDescription& out,
               std::vector<std::string>& errors) {
  const size_t errorsBefore = errors.size();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool sized = false;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = origin + ":" + std::to_string(number) + ": ";
    std::vector<std::string> tokens;
    std::istringstream words(line);
    for (std::string w; words >> w;) tokens.push_back(w);
    // "#" is recognised only at the start of the first token, so a comment cannot follow a command
    // on the same line.
    if (tokens.empty() || tokens[0].front() == '#') continue;
    // "general" counts only when it stands alone on its line, and it may come before size.
    if (tokens.size() == 1 && tokens[0] == "general") {
      out.alsoGeneral = true;
      continue;
    }
    // A size line is checked for being the first one, having three tokens, whole numbers and
    // values in 1..480. A second size line gets the error and the first size stays.
    if (tokens[0] == "size") {
      double w = 0, h = 0;
      if (sized || tokens.size() != 3 || !ParseNumber(tokens[1], w) || !ParseNumber(tokens[2], h) ||
          w < 1 || h < 1 || w > kMaxIconSidePx || h > kMaxIconSidePx || w != std::floor(w) ||
          h != std::floor(h)) {
        errors.push_back(where + "size takes two whole numbers 1.." + std::to_string(kMaxIconSidePx) +
                         ", once");
        continue;
      }
      out.widthPx = static_cast<int>(w);
      out.heightPx = static_cast<int>(h);
      sized = true;
      continue;
    }
    // A drawing line before any size gets one error. sized is then set so later lines are parsed
    // as commands without repeating the message, although widthPx stays 0.
    if (!sized) {
      errors.push_back(where + "the first command must be size");
      sized = true;  // one message is enough
      continue;
    }
    // matte may come anywhere after size; a later matte overwrites an earlier one.
    if (tokens[0] == "matte") {
      if (tokens.size() != 2 || !ParseColour(tokens[1], out.matteRgb)) {
        errors.push_back(where + "matte takes one colour");
      }
      continue;
    }
    IconCommand command;
    std::string fault;
    if (ParseCommand(tokens, line, command, fault)) out.commands.push_back(std::move(command));
    else errors.push_back(where + fault);
  }
  // "no size command" and "draws nothing" are added only when this call reported nothing else, so
  // a file with a bad size line shows just that error.
  if (number == 0 || out.widthPx == 0) {
    if (errors.size() == errorsBefore) errors.push_back(origin + ": no size command");
  } else if (out.commands.empty() && errors.size() == errorsBefore) {
    errors.push_back(origin + ": draws nothing");
  }
  return errors.size() == errorsBefore;
}

}  // namespace skinpack
