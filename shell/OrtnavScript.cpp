/*
 * Parses the input script text into ScriptLine values, one for each line that is neither blank nor
 * a comment. Lines starting with close, await or answer are parsed by ParseOwnLine. Every other
 * line goes alone to the platform input-script parser and must yield exactly one step. The first
 * bad line empties the result and reports "line N: reason", where N counts every line, blanks and
 * comments included.
 */
#include "shell/OrtnavScript.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <sstream>

namespace shell {
namespace {

// Splits on any run of whitespace, so a path, name or value cannot contain a blank.
std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

template <typename T>
bool Number(const std::string& word, T& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size();
}

// The awaits that take only a time.
struct AwaitName {
  const char* name;
  ScriptLineKind kind;
};
// Only the three-word form "await WHAT MS" is looked up here. The forms with an extra argument are
// matched before the lookup.
constexpr AwaitName kAwaits[] = {
    {"gps-fix", ScriptLineKind::AwaitGpsFix},   {"following", ScriptLineKind::AwaitFollowing},
    {"idle", ScriptLineKind::AwaitIdle},        {"route", ScriptLineKind::AwaitRoute},
    {"arrival", ScriptLineKind::AwaitArrival},  {"answered", ScriptLineKind::AwaitAnswered},
    {"finish", ScriptLineKind::AwaitFinish},    {"settled", ScriptLineKind::AwaitSettled},
    {"resumed", ScriptLineKind::AwaitResumed},  {"off-route", ScriptLineKind::AwaitOffRoute},
    {"on-route", ScriptLineKind::AwaitOnRoute},
};

// One own line into out; "" when it parsed, else the reason.
std::string ParseOwnLine(const std::vector<std::string>& w, ScriptLine& out) {
  if (w[0] == "close") {
    if (w.size() != 1) return "close takes nothing";
    out.kind = ScriptLineKind::Close;
    return "";
  }
  if (w[0] == "await") {
    // A form with a number or path between WHAT and MS needs exactly four words. E.g. "await moved
    // 50 2000" gives AwaitMoved with metres 50 and ms 2000.
    if (w.size() >= 2 && (w[1] == "remaining" || w[1] == "moved")) {
      if (w.size() != 4) return "await " + w[1] + " needs METRES and MS";
      out.kind = w[1] == "moved" ? ScriptLineKind::AwaitMoved : ScriptLineKind::AwaitRemaining;
      if (!Number(w[2], out.metres)) return "bad metres " + w[2] + " (a whole number of metres)";
    } else if (w.size() >= 2 && w[1] == "file") {
      if (w.size() != 4) return "await file needs PATH and MS";
      out.kind = ScriptLineKind::AwaitFile;
      out.name = w[2];
    } else if (w.size() >= 2 && w[1] == "downloads") {
      if (w.size() != 4) return "await downloads needs N and MS";
      out.kind = ScriptLineKind::AwaitDownloads;
      if (!Number(w[2], out.count)) return "bad count " + w[2] + " (a whole number)";
    } else if (w.size() != 3) {
      return "await needs what and MS";
    } else {
      const auto* it = std::find_if(std::begin(kAwaits), std::end(kAwaits),
                                    [&](const AwaitName& a) { return w[1] == a.name; });
      if (it == std::end(kAwaits)) return "await what: " + w[1];
      out.kind = it->kind;
    }
    // Every await form has the time as its last word. It may be 0 but no more than the platform's
    // script wait limit.
    const std::string& ms = w.back();
    if (!Number(ms, out.ms) || out.ms > platform::fw::kMaxInputScriptWaitMs) {
      return "bad time " + ms + " (from 0 to " +
             std::to_string(platform::fw::kMaxInputScriptWaitMs) + " ms)";
    }
    return "";
  }
  // answer
  if (w.size() >= 2 && w[1] == "menu" && (w.size() == 3 || w.size() == 4)) {
    out.kind = ScriptLineKind::AnswerMenu;
    out.name = w[2];
    if (w.size() == 4) out.value = w[3];
    return "";
  }
  if (w.size() >= 2 && w[1] == "record") {
    if (w.size() != 4) return "answer record needs NAME VALUE";
    out.kind = ScriptLineKind::AnswerRecord;
    out.name = w[2];
    out.value = w[3];
    return "";
  }
  // Past the menu and record forms only "answer message N" remains. N must be a whole number of at
  // least 0, so "answer message -1" fails.
  if (w.size() != 3) return "answer needs menu NAME, record NAME VALUE or message N";
  if (w[1] == "message") {
    out.kind = ScriptLineKind::AnswerMessage;
    if (!Number(w[2], out.button) || out.button < 0) return "bad button " + w[2];
    return "";
  }
  return "answer what: " + w[1];
}

}  // namespace

bool ParseOrtnavScript(std::string_view text, std::vector<ScriptLine>& lines, std::string& error) {
  lines.clear();
  int number = 0;
  size_t start = 0;
  // The <= makes text after the last newline a line too. Text ending in '\n' gives a final empty
  // line that counts toward the limit but is skipped; e.g. "a\n" reads as "a" and then "".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // The limit is checked before parsing, so the error names the first line past it.
    if (static_cast<size_t>(number) > platform::fw::kMaxInputScriptLines) {
      error = "line " + std::to_string(number) + ": too many lines (at most " +
              std::to_string(platform::fw::kMaxInputScriptLines) + ")";
      lines.clear();
      return false;
    }
    const std::vector<std::string> w = Words(line);
    // A first word beginning with '#' makes the whole line a comment, e.g. "  # note" or "#x".
    if (w.empty() || w[0][0] == '#') continue;
    ScriptLine out;
    out.line = number;
    if (w[0] == "close" || w[0] == "await" || w[0] == "answer") {
      const std::string reason = ParseOwnLine(w, out);
      if (!reason.empty()) {
        error = "line " + std::to_string(number) + ": " + reason;
        lines.clear();
        return false;
      }
    } else {
      platform::fw::InputScript one;
      std::string reason;
      if (!platform::fw::ParseInputScript(line, one, reason) || one.steps.size() != 1) {
        // The input parser counts this one line as line 1: the script's own number replaces it.
        const size_t colon = reason.find(": ");
        error = "line " + std::to_string(number) + ": " +
                (colon == std::string::npos ? reason : reason.substr(colon + 2));
        lines.clear();
        return false;
      }
      out.input = one.steps[0];
      // The step's own line number is replaced as well, so later messages about this step name the
      // script's line.
      out.input.line = number;
    }
    lines.push_back(std::move(out));
  }
  return true;
}

}  // namespace shell
