// Paths as the program sees them: UTF-16, either separator accepted on input, '/' written.
// Also the program folder (the executable's directory unless overridden by `--folder` or a
// test) and the names derived from a map file's name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool IsSeparator(char16_t c);
// '\' becomes '/'.
std::u16string NormalizeSeparators(std::u16string_view path);
// dir and name joined by exactly one '/'.
std::u16string PathJoin(std::u16string_view dir, std::u16string_view name);
// The text after the last separator (the whole path when it has none).
std::u16string_view FileNamePart(std::u16string_view path);
// The text up to and including the last separator (empty when it has none).
std::u16string_view FolderPart(std::u16string_view path);
// The extension of the file-name part with its dot ("" when the name has none): a dot in a
// folder name is not an extension.
std::u16string_view ExtensionOf(std::u16string_view path);
// The path without the extension of its file-name part.
std::u16string_view WithoutExtension(std::u16string_view path);
// The map's stem: the file name with a final ".zip" and then a final ".dcm" removed, without
// regard to case ("a.b.dcm.zip" -> "a.b").
std::u16string MapStem(std::u16string_view mapPath);

// UTF-8 path for the OS, separators normalised.
std::string ToNativePath(std::u16string_view path);
std::u16string FromNativePath(std::string_view path);
// A path resolved against the working directory and written plainly ('/' separators, no "." or
// ".." steps, no doubled separators), so that two spellings of one file compare equal; an empty
// path stays empty. Links are not followed: this is the path as typed, made whole.
std::u16string AbsolutePath(std::u16string_view path);

// The running program's path; with a program-folder override, the executable's file name in
// that folder (so everything kept beside the program moves with the override).
std::u16string ExecutablePath();
// The program folder, ending in '/'.
std::u16string ProgramFolder();
// Overrides the program folder (`--folder DIR`, tests); an empty text restores the default.
void SetProgramFolder(std::u16string_view folder);

}  // namespace platform
