/*
 * Reads a skin source folder into SkinSources and records every fault as a message instead of
 * stopping at the first. ReadSkinSources goes through pack.txt line by line, loads each document
 * it names and expands its include lines with ExpandIncludes. It then parses both text files with
 * ParseTextLines and reads every .icon file in sorted name order. Names from pack.txt, from
 * include lines and from image files all pass IsPlainName before a path is built from them.
 */
#include "tools/skinpack/SkinSource.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/files/File.h"
#include "platform/Text.h"

namespace skinpack {

namespace {

constexpr std::string_view kIncludeOpen = "<?include ";
constexpr std::string_view kIncludeClose = "?>";

// Removes only spaces, tabs and carriage returns, so a CRLF line loses its '\r'. A line of nothing
// but blanks gives "".
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

bool ReadFile(const std::string& path, std::string& out) {
  return platform::ReadWholeFile(platform::Utf8ToUtf16(path), out);
}

// Only plain names: a source must not reach outside its folder.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Treats the text as UTF-8 when converting it to UTF-16 and back gives exactly the same bytes.
bool IsValidUtf8(std::string_view text) {
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)) == text;
}

// Passes each line without its '\n', along with its 1-based number. A final newline adds no empty
// line: "a\nb\n" gives "a" as 1 and "b" as 2, and "" gives no call at all.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
  size_t start = 0;
  int number = 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    visit(std::string_view(text).substr(start, end - start), number);
    if (end == text.size()) break;
    start = end + 1;
    ++number;
  }
}

void ReadTexts(const std::string& folder, const char* file, int langId, SkinSources& out,
               std::vector<std::string>& errors) {
  const std::string path = folder + "/texts/" + file;
  std::string text;
  // A text file that cannot be read gives one message, and no table is created for that language.
  if (!ReadFile(path, text)) {
    errors.push_back(path + ": cannot read");
    return;
  }
  ParseTextLines(text, path, out.texts[langId], errors);
}

}  // namespace

void ParseTextLines(const std::string& utf8, const std::string& origin, TextTable& table,
                    std::vector<std::string>& errors) {
  if (!IsValidUtf8(utf8)) {
    errors.push_back(origin + ": not UTF-8");
    return;
  }
  ForEachLine(utf8, [&](std::string_view line, int number) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') return;
    const size_t eq = trimmed.find('=');
    // A line with no '=' and a line like "= x" both leave the key empty and get the same message.
    // "key =" is accepted with an empty value.
    const std::string key = eq == std::string::npos ? std::string() : Trim(trimmed.substr(0, eq));
    if (key.empty()) {
      errors.push_back(origin + ":" + std::to_string(number) + ": expected \"key = value\"");
      return;
    }
    // "\n" in a value stands for a line break. Built afresh rather than replaced in place: gcc
    // 12 reports a false overlap in the in-place replace when it is inlined here.
    const std::string raw = Trim(std::string_view(trimmed).substr(eq + 1));
    std::string value;
    // Only a backslash directly followed by 'n' is replaced, so a\nb becomes "a", a line break,
    // "b". Any other backslash is kept as written.
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
        value += '\n';
        ++i;
      } else {
        value += raw[i];
      }
    }
    // A repeated key is overwritten, so its last line wins.
    table[key] = value;
  });
}

bool ExpandIncludes(const std::string& text, const std::string& origin,
                    const std::string& includeFolder, int depth, std::string& out,
                    std::vector<std::string>& errors) {
  bool ok = true;
  // Ordinary lines are copied untrimmed, each followed by '\n', even a last line that had no
  // newline.
  ForEachLine(text, [&](std::string_view line, int number) {
    const std::string trimmed = Trim(line);
    // A line counts as an include only when its trimmed text starts with "<?include " and ends
    // with "?>"; anything else makes it ordinary text.
    const bool isInclude = trimmed.starts_with(kIncludeOpen) && trimmed.ends_with(kIncludeClose);
    if (!isInclude) {
      out.append(line);
      out.push_back('\n');
      return;
    }
    const std::string where = origin + ":" + std::to_string(number);
    // "<?include  keypad.xml ?>" gives "keypad.xml". The first space belongs to kIncludeOpen, and
    // Trim removes the rest.
    const std::string name = Trim(std::string_view(trimmed).substr(
        kIncludeOpen.size(), trimmed.size() - kIncludeOpen.size() - kIncludeClose.size()));
    std::string included;
    // This check also stops a file that includes itself: depths 0 to 3 expand it, and the include
    // line met at depth 4 becomes a message.
    if (depth >= kMaxIncludeDepth) {
      errors.push_back(where + ": includes nested deeper than " + std::to_string(kMaxIncludeDepth));
      ok = false;
    } else if (!IsPlainName(name)) {
      errors.push_back(where + ": include name \"" + name + "\" is not a plain file name");
      ok = false;
    } else if (!ReadFile(includeFolder + "/" + name, included)) {
      errors.push_back(where + ": cannot read include " + name);
      ok = false;
    } else {
      // The recursive call comes before "&& ok" so that it still runs after an earlier failure and
      // reports its own faults. Its text takes the place of the include line in out.
      ok = ExpandIncludes(included, includeFolder + "/" + name, includeFolder, depth + 1, out,
                          errors) && ok;
    }
  });
  return ok;
}

bool ReadSkinSources(const std::string& folder, SkinSources& out, std::vector<std::string>& errors) {
  const size_t errorsBefore = errors.size();
  std::string order;
  if (!ReadFile(folder + "/pack.txt", order)) {
    errors.push_back(folder + "/pack.txt: cannot read");
    return false;
  }
  ForEachLine(order, [&](std::string_view line, int number) {
    const std::string name = Trim(line);
    if (name.empty() || name.front() == '#') return;
    const std::string where = folder + "/pack.txt:" + std::to_string(number);
    if (!IsPlainName(name)) {
      errors.push_back(where + ": \"" + name + "\" is not a plain document name");
      return;
    }
    // The duplicate check ignores ASCII case, so "Main" listed after "main" is refused.
    for (const SourceDocument& d : out.documents) {
      if (platform::EqualsNoCaseAscii(d.name, name)) {
        errors.push_back(where + ": document " + name + " is listed twice");
        return;
      }
    }
    const std::string path = folder + "/xml/" + name + ".xml";
    std::string text;
    if (!ReadFile(path, text)) {
      errors.push_back(where + ": cannot read " + path);
      return;
    }
    SourceDocument document{name, {}};
    // A document with any failed include is left out. One with bad UTF-8 is kept, but its message
    // makes the whole call fail.
    if (ExpandIncludes(text, path, folder + "/xml/include", 0, document.utf8, errors)) {
      if (!IsValidUtf8(document.utf8)) errors.push_back(path + ": not UTF-8");
      out.documents.push_back(std::move(document));
    }
  });
  ReadTexts(folder, "en.txt", kEnglishLangId, out, errors);
  ReadTexts(folder, "ru.txt", kRussianLangId, out, errors);

  std::error_code ec;
  std::vector<std::string> iconNames;
  // With an error code, a missing folder gives an empty loop and a message below instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/images", ec)) {
    const std::filesystem::path& p = entry.path();
    if (p.extension() == ".icon") iconNames.push_back(p.stem().string());
  }
  if (ec) errors.push_back(folder + "/images: cannot list (" + ec.message() + ")");
  // Sorting makes the icon order independent of the order in which the file system lists the
  // files.
  std::sort(iconNames.begin(), iconNames.end());
  for (const std::string& name : iconNames) {
    const std::string path = folder + "/images/" + name + ".icon";
    SourceIcon icon{name, {}};
    // The listing is not filtered by name, so a stem may hold characters IsPlainName rejects, such
    // as a space.
    if (!IsPlainName(name)) errors.push_back(path + ": the image name is not plain ASCII");
    else if (!ReadFile(path, icon.text)) errors.push_back(path + ": cannot read");
    else out.icons.push_back(std::move(icon));
  }
  return errors.size() == errorsBefore;
}

}  // namespace skinpack
