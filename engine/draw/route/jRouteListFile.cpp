// jRouteList::Load and jRouteList::Save: the file "routes.dat" (format in jRouteList.h).
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/text/jDamagedFile.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/core/text/jTextNumbers.h"
#include "engine/draw/route/jRouteFileNumbers.h"
#include "engine/draw/route/jRouteList.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace {

constexpr int kRouteListVersion = 1;
constexpr std::string_view kRouteListKind = "router|";
constexpr char kSeparator = '|';
// A line starting with this mark is a group; any other line with two separators is a point of the
// last group.
constexpr char kGroupMark = '#';
// The largest "routes.dat" read (bytes).
constexpr int64_t kMaxRouteListBytes = 64 << 20;
// A declared code page of 0 means the system's, which is UTF-8 here.
constexpr long long kSystemCodePage = 0;

// The code page a valid header declares, or nullopt: "1", one character, "router|", a number.
std::optional<long long> ParseHeader(std::string_view line) {
  // The leading digits are the version; the one character after them is skipped without being
  // checked, and "router|" must follow. E.g. "1|router|1252" gives 1252, while "1" alone or
  // "2|router|1252" gives nullopt.
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  const std::optional<long long> version = ParseLeadingInteger(line.substr(0, digits));
  if (!version || *version != kRouteListVersion || digits + 1 > line.size()) return std::nullopt;
  std::string_view rest = line.substr(digits + 1);
  if (!rest.starts_with(kRouteListKind)) return std::nullopt;
  return ParseLeadingInteger(rest.substr(kRouteListKind.size()));
}

int NameCodePage(long long declared) {
  if (declared == kSystemCodePage) return platform::kCodePageUtf8;
  // A declared page outside 1 to 2^31 - 1, or one the platform does not support, falls back to
  // UTF-8 instead of refusing the file.
  if (declared > 0 && declared < (1LL << 31) &&
      platform::IsSupportedCodePage(static_cast<int>(declared))) {
    return static_cast<int>(declared);
  }
  return platform::kCodePageUtf8;
}

bool ParseFlag(std::string_view field) {
  // Any non-zero integer sets the flag; an empty or non-numeric field clears it.
  const std::optional<long long> value = ParseLeadingInteger(field);
  return value && *value != 0;
}

std::optional<double> ParseDegrees(std::string_view field, double limit) {
  size_t pos = 0;
  const std::optional<double> value = ParseLeadingDouble(field, pos);
  if (!value || *value < -limit || *value > limit) return std::nullopt;
  return value;
}

std::u16string WritableName(std::u16string_view name, bool isPoint) {
  std::u16string text(name);
  for (char16_t& c : text) {
    // Replaced so that a name cannot add a field or a line to the record it is written in.
    if (c == u'|' || c == u'\n' || c == u'\r') c = u' ';
  }
  // Only point names get the blank: a group name already follows its '#', so a leading '#' in it
  // does no harm.
  if (isPoint && !text.empty() && text.front() == kGroupMark) text.insert(text.begin(), u' ');
  return text;
}

void AppendPosition(std::string& out, const jPointNode& node) {
  AppendFixed(out, node.latitude * kDegreesPerRadian, kRouteFileDegreeDecimals);
  out += kSeparator;
  AppendFixed(out, node.longitude * kDegreesPerRadian, kRouteFileDegreeDecimals);
}

void LogRouteList(std::u16string_view path, const std::string& problem) {
  jErrorLogDated("saved routes %s: %s", platform::Utf16ToUtf8(path).c_str(), problem.c_str());
}

}  // namespace

int jRouteList::Load(std::u16string_view path, jRouteList*& head) {
  const int64_t size = platform::FileSize(path);
  std::string text;
  // A negative size passes this check and is handled below, where it is not logged.
  if (size > kMaxRouteListBytes) {
    LogRouteList(path, "of " + std::to_string(size) + " bytes, at most " +
                           std::to_string(kMaxRouteListBytes));
    return 0;
  }
  if (size < 0 || !platform::ReadWholeFile(path, text)) {
    if (size >= 0) LogRouteList(path, "cannot be read (" + std::to_string(size) + " bytes)");
    return 0;
  }
  std::string_view rest = text;
  std::string_view line;
  if (!NextTextLine(rest, line)) {
    LogRouteList(path, "empty");
    KeepDamagedFile(path);
    return 0;
  }
  const std::optional<long long> declared = ParseHeader(line);
  if (!declared) {
    LogRouteList(path, "the first line is not a saved-routes header (\"" +
                           std::to_string(kRouteListVersion) + "?" + std::string(kRouteListKind) +
                           "code page\"): \"" + jLogQuote(line) + "\"");
    KeepDamagedFile(path);
    return 0;
  }
  const int codePage = NameCodePage(*declared);

  // Loaded groups, in file order; appended to the list at the end.
  std::vector<jRouteList*> loaded;
  jRouteList* current = nullptr;
  bool dropping = false;  // inside a group whose line was broken: its points go too
  int badLines = 0;
  int lineNumber = 1;
  int firstBadLine = 0;
  std::string firstBadText;
  const auto skip = [&](std::string_view bad) {
    // Only the first bad line is kept for the log; the rest are only counted.
    if (badLines++ == 0) {
      firstBadLine = lineNumber;
      firstBadText = jLogQuote(bad);
    }
  };
  while (NextTextLine(rest, line)) {
    ++lineNumber;
    if (!line.empty() && line.front() == kGroupMark) {
      current = nullptr;
      dropping = false;
      const std::string_view body = line.substr(1);
      const size_t first = body.find(kSeparator);
      const size_t second =
          first == std::string_view::npos ? first : body.find(kSeparator, first + 1);
      // Exactly one separator makes a broken group line: the group and its point lines up to the
      // next '#' line are dropped, and the group line counts as one bad line. With no separator
      // the whole body is the name and both flags stay 0.
      if (first != std::string_view::npos && second == std::string_view::npos) {
        dropping = true;
        skip(line);
        continue;
      }
      auto* group = new (std::nothrow) jRouteList;
      if (group == nullptr) {
        // A failed allocation drops the group's points as a broken line would, but it is not
        // counted as bad.
        dropping = true;
        continue;
      }
      const std::u16string name = platform::DecodeCodePage(codePage, body.substr(0, first));
      SetName(group, name.c_str());
      if (first != std::string_view::npos) {
        // second - first - 1 is the length between the separators; e.g. the body "Home|1|0" gives
        // first 4 and second 6, withStart from "1" and withFinish from "0".
        group->withStart = ParseFlag(body.substr(first + 1, second - first - 1)) ? 1 : 0;
        group->withFinish = ParseFlag(body.substr(second + 1)) ? 1 : 0;
      }
      loaded.push_back(group);
      current = group;
      continue;
    }
    const size_t first = line.find(kSeparator);
    // Lines with fewer than two separators, points before any group and points of a dropped group
    // are skipped without being counted as bad.
    if (first == std::string_view::npos) continue;
    const size_t second = line.find(kSeparator, first + 1);
    if (second == std::string_view::npos || current == nullptr || dropping) continue;
    const std::optional<double> latitude =
        ParseDegrees(line.substr(first + 1, second - first - 1), kRouteFileMaxLatitudeDeg);
    const std::optional<double> longitude =
        ParseDegrees(line.substr(second + 1), kRouteFileMaxLongitudeDeg);
    if (!latitude || !longitude) {
      skip(line);
      continue;
    }
    // Points are pushed at the head; the group is turned round once it is complete.
    jPointNode* node =
        current->points.Push(*latitude * kRadiansPerDegree, *longitude * kRadiansPerDegree);
    if (node != nullptr) {
      node->SetName(platform::DecodeCodePage(codePage, line.substr(0, first)));
    }
  }
  if (badLines > 0) {
    LogRouteList(path, std::to_string(badLines) + " bad lines skipped, the first line " +
                           std::to_string(firstBadLine) + ": \"" + firstBadText + "\"");
    // The groups that were read are still added, since bad lines cost only themselves, and the
    // load still returns 1.
    KeepDamagedFile(path);
  }

  // Walks to the null link at the end, so the loaded groups follow any groups already in the list,
  // in file order.
  jRouteList** tail = &head;
  while (*tail != nullptr) tail = &(*tail)->next;
  for (jRouteList* group : loaded) {
    // Pushing at the head read each group backwards; reversing restores file order.
    group->points.Reverse();
    *tail = group;
    tail = &group->next;
  }
  return 1;
}

int jRouteList::Save(std::u16string_view path, const jRouteList* head, int interfaceCodePage) {
  int codePage = platform::IsSupportedCodePage(interfaceCodePage) ? interfaceCodePage
                                                                  : platform::kCodePageUtf8;
  // Every name in the form it is written, in writing order, so the code page is chosen first.
  std::vector<std::u16string> names;
  for (const jRouteList* group = head; group != nullptr; group = group->next) {
    names.push_back(WritableName(GetName(group), false));
    // A single name the code page cannot hold switches the whole file to UTF-8, which is why every
    // name is prepared before the header that carries the code page is written.
    if (!platform::CodePageCanHold(codePage, names.back())) codePage = platform::kCodePageUtf8;
    for (const jPointNode* node = group->points.Head(); node != nullptr; node = node->next) {
      names.push_back(WritableName(
          node->name != nullptr ? node->Name() : std::u16string_view(kUnnamedPointText), true));
      if (!platform::CodePageCanHold(codePage, names.back())) codePage = platform::kCodePageUtf8;
    }
  }

  std::string text = std::to_string(kRouteListVersion) + kSeparator + std::string(kRouteListKind) +
                     std::to_string(codePage) + '\n';
  // names was filled by the same walk over groups and points as below, so index stays in step only
  // while both loops visit in the same order.
  size_t index = 0;
  for (const jRouteList* group = head; group != nullptr; group = group->next) {
    text += kGroupMark;
    text += platform::EncodeCodePage(codePage, names[index++]);
    text += kSeparator;
    text += group->withStart != 0 ? '1' : '0';
    text += kSeparator;
    text += group->withFinish != 0 ? '1' : '0';
    text += '\n';
    // Points go out from the head; Load pushes each at the head and then reverses the group, so
    // the order survives.
    for (const jPointNode* node = group->points.Head(); node != nullptr; node = node->next) {
      text += platform::EncodeCodePage(codePage, names[index++]);
      text += kSeparator;
      AppendPosition(text, *node);
      text += '\n';
    }
  }
  if (!platform::WriteFileAtomically(path, text)) {
    LogRouteList(path, "cannot be written");
    return 0;
  }
  return 1;
}
