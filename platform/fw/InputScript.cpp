/*
 * Turns input-script text into InputStep values, injects plain steps into a headless display, and
 * expands item taps and typing through a process-wide resolver. ParseInputScript splits the text
 * into lines, skips blank and '#' lines, and hands each line's words to ParseLine. ParseLine
 * checks the verb's argument count and each number's range before it fills the step.
 * InjectInputStep maps a step to pointer, key or wheel injections. ExpandScriptStep runs when a
 * step is reached and asks the resolver installed by SetScriptTargetResolver for item positions
 * and keyboard steps.
 */
#include "platform/fw/InputScript.h"

#include <charconv>

#include "platform/Text.h"
#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"

namespace platform::fw {
namespace {

// Bound for every coordinate of either sign, so a parsed point lies in -1048576..1048576.
inline constexpr int32_t kMaxCoordinate = 1 << 20;

// Splits on spaces, tabs and carriage returns, so a CRLF ending never reaches a word. Each word is
// a non-empty view into line, and RestOfLine relies on that to find offsets.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Reads decimal, or hex after a 0x/0X prefix. The whole word must be consumed and the value must
// lie in low..high. For example, "0x41" gives 65, while "12px" fails because from_chars stops at
// 'p'. A bare "0x" stays decimal and fails at 'x'.
bool ParseInt(std::string_view word, int64_t low, int64_t high, int64_t& value) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  return ec == std::errc{} && end == word.data() + word.size() && value >= low && value <= high;
}

// A number word refused: the word as found and the range it must lie in.
std::string BadNumber(const char* what, std::string_view word, int64_t low, int64_t high) {
  return std::string(what) + " \"" + std::string(word) + "\" (from " + std::to_string(low) +
         " to " + std::to_string(high) + ")";
}

// Strips blanks at both ends. A carriage return is stripped only at the end, where a CRLF line
// leaves it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// What follows the verb ("tap item" counts as one), for the actions that take a text.
std::string_view RestOfLine(std::string_view line, const std::vector<std::string_view>& w) {
  // Finds where the verb ends inside line: for "tap item Save" the last word before the text is
  // "item". The pointer difference is valid because the words are views into this same line.
  const std::string_view last = w.size() > 1 && w[0] == "tap" && w[1] == "item" ? w[1] : w[0];
  const size_t after = static_cast<size_t>(last.data() - line.data()) + last.size();
  return Trim(line.substr(after));
}

// Accepts 1 to kMaxFrameNameLength letters, digits, '_', '-' or '.'. The names "." and ".." are
// refused although their characters pass.
bool ValidFrameName(std::string_view name) {
  if (name.empty() || name.size() > kMaxFrameNameLength) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return name != "." && name != "..";
}

// Parses one line's words into step; an empty reason when it is good.
// rest: the line after the verb (after "tap item" for an item tap), blanks trimmed.
std::string ParseLine(const std::vector<std::string_view>& w, std::string_view rest,
                      InputStep& step) {
  const std::string_view verb = w[0];
  struct Verb {
    std::string_view name;
    InputStepKind kind;
    size_t minArgs;
    size_t maxArgs;
  };
  // minArgs and maxArgs count the words after the verb. Only drag has a choice: its optional fifth
  // word is the move count. The text-taking verbs are handled before this table.
  static constexpr Verb kVerbs[] = {
      {"tap", InputStepKind::Tap, 2, 2},       {"press", InputStepKind::Press, 2, 2},
      {"move", InputStepKind::Move, 2, 2},     {"release", InputStepKind::Release, 2, 2},
      {"drag", InputStepKind::Drag, 4, 5},     {"hold", InputStepKind::Hold, 3, 3},
      {"key", InputStepKind::Key, 1, 1},       {"wheel", InputStepKind::Wheel, 3, 3},
      {"wait", InputStepKind::Wait, 1, 1},     {"frame", InputStepKind::Frame, 1, 1},
      {"doubletap", InputStepKind::DoubleTap, 2, 2},
  };
  // Checked before the table so that "tap item" is not counted as a tap with two arguments. The
  // text keeps its inner blanks but loses those at its ends through Trim.
  if (verb == "type" || (verb == "tap" && w.size() > 1 && w[1] == "item")) {
    const bool typing = verb == "type";
    step.kind = typing ? InputStepKind::Type : InputStepKind::TapItem;
    step.name = rest;
    if (step.name.empty()) return typing ? "\"type\" needs a text" : "\"tap item\" needs a name";
    if (step.name.size() > kMaxScriptTextBytes) {
      return "the text is too long (" + std::to_string(step.name.size()) + " bytes, at most " +
             std::to_string(kMaxScriptTextBytes) + ")";
    }
    // Accepted only when converting to UTF-16 and back returns the same bytes.
    if (platform::Utf16ToUtf8(platform::Utf8ToUtf16(step.name)) != step.name) {
      return "the text is not UTF-8";
    }
    return {};
  }
  const Verb* found = nullptr;
  for (const Verb& v : kVerbs) {
    if (v.name == verb) found = &v;
  }
  if (found == nullptr) {
    std::string error = "unknown action \"";
    error.append(verb).append("\"");
    return error;
  }
  // For "drag 1 2 3", args is 3, below the minimum of 4, so the message reads "drag" takes 4 or 5
  // arguments, not 3.
  const size_t args = w.size() - 1;
  if (args < found->minArgs || args > found->maxArgs) {
    std::string error = "\"";
    error.append(verb).append("\" takes ").append(std::to_string(found->minArgs));
    if (found->maxArgs != found->minArgs) error.append(" or ").append(std::to_string(found->maxArgs));
    error.append(" arguments, not ").append(std::to_string(args));
    return error;
  }
  step.kind = found->kind;
  int64_t v = 0;
  // Shares v with the other parses; a failed parse leaves out untouched.
  auto coordinate = [&](size_t i, int32_t& out) {
    if (!ParseInt(w[i], -kMaxCoordinate, kMaxCoordinate, v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  };
  switch (step.kind) {
    case InputStepKind::Key:
      step.key = ParseScriptKey(w[1]);
      if (step.key == 0) return "unknown key \"" + std::string(w[1]) + "\"";
      return {};
    case InputStepKind::Wait:
      if (!ParseInt(w[1], 0, kMaxInputScriptWaitMs, v)) {
        return BadNumber("bad time", w[1], 0, kMaxInputScriptWaitMs);
      }
      step.ms = static_cast<uint32_t>(v);
      return {};
    case InputStepKind::Frame:
      if (!ValidFrameName(w[1])) return "bad frame name \"" + std::string(w[1]) + "\"";
      step.name = std::string(w[1]);
      return {};
    default:
      break;
  }
  // A coordinate pair refused: the first word that is not a coordinate.
  auto badPoint = [&](const char* what, size_t first) {
    int32_t scratch = 0;
    const size_t i = coordinate(first, scratch) ? first + 1 : first;
    return BadNumber(what, w[i], -kMaxCoordinate, kMaxCoordinate);
  };
  // Every kind that reaches here (tap, doubletap, press, move, release, drag, hold, wheel) starts
  // with a point in words 1 and 2.
  if (!coordinate(1, step.x) || !coordinate(2, step.y)) return badPoint("bad point", 1);
  switch (step.kind) {
    case InputStepKind::Drag:
      if (!coordinate(3, step.x1) || !coordinate(4, step.y1)) return badPoint("bad end point", 3);
      // The default is set before the optional fifth word is read, so "drag 0 0 80 40" makes
      // kDefaultDragMoves moves.
      step.count = kDefaultDragMoves;
      if (w.size() > 5) {
        if (!ParseInt(w[5], 1, kMaxDragMoves, v)) {
          return BadNumber("bad move count", w[5], 1, kMaxDragMoves);
        }
        step.count = static_cast<int32_t>(v);
      }
      break;
    case InputStepKind::Hold:
      if (!ParseInt(w[3], 0, kMaxInputScriptWaitMs, v)) {
        return BadNumber("bad time", w[3], 0, kMaxInputScriptWaitMs);
      }
      step.ms = static_cast<uint32_t>(v);
      break;
    case InputStepKind::Wheel:
      // Zero notches is refused alongside an out-of-range value, and either failure gets ", not 0"
      // appended to its message.
      if (!ParseInt(w[3], -kMaxWheelNotches, kMaxWheelNotches, v) || v == 0) {
        return BadNumber("bad notch count", w[3], -kMaxWheelNotches, kMaxWheelNotches) +
               ", not 0";
      }
      step.count = static_cast<int32_t>(v);
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

// Tries names first, then appN, then a number. The app digit counts up from app1, so "app3" gives
// kVkApp1 + 2. A numeric code must lie in 1..0xFE, which keeps 0 free to mean no key.
uint32_t ParseScriptKey(std::string_view word) {
  struct Named {
    std::string_view name;
    uint32_t code;
  };
  static constexpr Named kNames[] = {{"left", kVkLeft},     {"up", kVkUp},
                                     {"right", kVkRight},   {"down", kVkDown},
                                     {"enter", kVkReturn},  {"back", kVkBack},
                                     {"escape", kVkEscape}, {"space", kVkSpace}};
  for (const Named& n : kNames) {
    if (n.name == word) return n.code;
  }
  if (word.size() == 4 && word.substr(0, 3) == "app" && word[3] >= '1' && word[3] <= '9') {
    return kVkApp1 + static_cast<uint32_t>(word[3] - '1');
  }
  int64_t v = 0;
  if (ParseInt(word, 1, 0xFE, v)) return static_cast<uint32_t>(v);
  return 0;
}

bool ParseInputScript(std::string_view text, InputScript& script, std::string& error) {
  script.steps.clear();
  error.clear();
  int lineNumber = 0;
  size_t pos = 0;
  // The <= lets a last line without a trailing newline be read. When find fails, end becomes
  // text.size(), and the break after that line stops the loop. Empty text yields one empty line
  // and no steps.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Every line counts toward the limit, blank and comment lines included, and the check comes
    // before the line is parsed.
    if (static_cast<size_t>(lineNumber) > kMaxInputScriptLines) {
      error = "line " + std::to_string(lineNumber) + ": the script is too long (at most " +
              std::to_string(kMaxInputScriptLines) + " lines)";
      script.steps.clear();
      return false;
    }
    const std::vector<std::string_view> words = Words(line);
    // A '#' starts a comment only as the first character of the first word, so "tap 1 2 # x" has
    // too many arguments.
    if (words.empty() || words[0][0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    InputStep step;
    step.line = lineNumber;
    // On any failure the steps parsed so far are dropped, so the caller never sees a partial
    // script.
    const std::string reason = ParseLine(words, RestOfLine(line, words), step);
    if (!reason.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      script.steps.clear();
      return false;
    }
    script.steps.push_back(std::move(step));
    if (end == text.size()) break;
  }
  return true;
}

void InjectInputStep(HeadlessDisplay& display, const InputStep& step) {
  switch (step.kind) {
    case InputStepKind::Tap:
      display.InjectPointerDown(step.x, step.y);
      display.InjectPointerUp(step.x, step.y);
      break;
    // The second press arrives as a double click instead of a down, as kWmPointerDoubleClick
    // replaces the second kWmPointerDown.
    case InputStepKind::DoubleTap:
      display.InjectPointerDown(step.x, step.y);
      display.InjectPointerUp(step.x, step.y);
      display.InjectPointerDoubleClick(step.x, step.y);
      display.InjectPointerUp(step.x, step.y);
      break;
    case InputStepKind::Press:
    case InputStepKind::Hold: display.InjectPointerDown(step.x, step.y); break;
    case InputStepKind::Move: display.InjectPointerMove(step.x, step.y); break;
    case InputStepKind::Release: display.InjectPointerUp(step.x, step.y); break;
    case InputStepKind::Drag:
      display.InjectPointerDown(step.x, step.y);
      // Move i lands at i/count of the way, truncated toward zero. For drag 0 0 80 40 with 8
      // moves, the path is (10,5), (20,10) ... (80,40), so the last move is the end point. The
      // 64-bit product matters because a difference of up to 2^21 times up to 1000 moves exceeds
      // int32.
      for (int32_t i = 1; i <= step.count; ++i) {
        const int64_t n = step.count;
        display.InjectPointerMove(static_cast<int32_t>(step.x + (step.x1 - step.x) * int64_t{i} / n),
                                  static_cast<int32_t>(step.y + (step.y1 - step.y) * int64_t{i} / n));
      }
      display.InjectPointerUp(step.x1, step.y1);
      break;
    case InputStepKind::Key:
      display.InjectKeyDown(step.key);
      display.InjectKeyUp(step.key);
      break;
    // The delta is notches times kWheelDelta, so 3 notches give 360 and -2 give -240.
    case InputStepKind::Wheel: display.InjectWheel(step.x, step.y, step.count * kWheelDelta); break;
    case InputStepKind::Wait:
    case InputStepKind::Frame:
    case InputStepKind::TapItem:
    case InputStepKind::Type: break;
  }
}

// Releases at the hold's own point, since a hold never moves the pointer.
void InjectHoldRelease(HeadlessDisplay& display, const InputStep& step) {
  display.InjectPointerUp(step.x, step.y);
}

namespace {
// Process-wide and not owned; replaced or cleared only through SetScriptTargetResolver.
ScriptTargetResolver* g_resolver = nullptr;
}  // namespace

void SetScriptTargetResolver(ScriptTargetResolver* resolver) { g_resolver = resolver; }

bool ScriptTargetsSettled() { return g_resolver == nullptr || g_resolver->Settled(); }

bool ExpandScriptStep(const InputStep& step, std::vector<InputStep>& out, std::string& error) {
  auto fail = [&](const std::string& reason) {
    error = "line " + std::to_string(step.line) + ": " + reason;
    return false;
  };
  if (step.kind != InputStepKind::TapItem && step.kind != InputStepKind::Type) {
    out.push_back(step);
    return true;
  }
  // Only item taps and typing need a resolver; every other kind has already returned above.
  if (g_resolver == nullptr) return fail("no skinned screen to act on");
  const std::u16string text = platform::Utf8ToUtf16(step.name);
  if (step.kind == InputStepKind::TapItem) {
    InputStep tap;
    tap.kind = InputStepKind::Tap;
    tap.line = step.line;
    // The tap keeps the script line, so errors from later steps still name it.
    if (!g_resolver->LocateItem(text, tap.x, tap.y)) return fail("no item \"" + step.name + "\"");
    out.push_back(tap);
    return true;
  }
  std::vector<InputStep> steps;
  // typed counts UTF-16 code units of text, since the code compares it with text.size() below.
  const int32_t typed = g_resolver->TypeSteps(text, steps);
  // count: keyboard switches in a row, so a character no layout has ends instead of cycling.
  if (typed < 0 || (typed == 0 && step.count >= kMaxTypingSwitches)) {
    return fail("cannot type \"" + platform::Utf16ToUtf8(text.substr(0, 1)) + "\" here");
  }
  for (InputStep& s : steps) {
    s.line = step.line;
    out.push_back(s);
  }
  // The untyped rest follows its key steps as a new type step, expanded again when reached, on
  // whatever keyboard is shown by then.
  if (static_cast<size_t>(typed) < text.size()) {
    InputStep rest = step;
    rest.name = platform::Utf16ToUtf8(std::u16string_view(text).substr(static_cast<size_t>(typed)));
    rest.count = typed == 0 ? step.count + 1 : 0;
    out.push_back(rest);
  }
  return true;
}

}  // namespace platform::fw
