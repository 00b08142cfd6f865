/*
 * Runs external programs and uses osmium's extract command to cut region files out of an input
 * file. RunProgram spawns a program found through the PATH, giving it the caller's environment
 * plus a freed-memory setting. Its stdin reads /dev/null, its stdout is discarded and its stderr
 * goes to a log file. RunProgram waits for the program and turns a failure into a message that
 * quotes the log's last lines. CutOsmRegions writes into the folder a JSON configuration with one
 * bounding-box extract per cut, then runs extract once for all the regions.
 */
#include "tools/mapgen/osm/set/OsmExtract.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/FreedMemory.h"
#include "tools/mapgen/osm/set/OsmRenumber.h"

extern char** environ;

namespace osmimport {

namespace {

bool CutFail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

std::string Degrees(double value) {
  char text[32];
  // A fixed seven-decimal form keeps exponents out of the JSON; for example, 8.5 is written as
  // 8.5000000.
  std::snprintf(text, sizeof text, "%.7f", value);
  return text;
}

// The last few non-empty lines of a small text file, joined, for the message of a failed
// command: its own words on what went wrong.
std::string LastLines(const std::string& path) {
  constexpr size_t kLines = 3;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> last;
  // Keeps a sliding window of the last three lines that are not blank; for lines a, b, c, d the
  // result is "b c d", cut to 400 characters.
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    last.push_back(line);
    if (last.size() > kLines) last.erase(last.begin());
  }
  std::string text;
  for (const std::string& l : last) text += (text.empty() ? "" : " ") + l;
  if (text.size() > 400) text.resize(400);
  return text;
}

// Names are ours ("region-01.osm.pbf"); anything else would need escaping in the configuration.
bool PlainName(const std::string& name) {
  // Allows only letters, digits, '-', '_' and '.', with no leading dot or dash, so the name goes
  // into the JSON unescaped.
  if (name.empty() || name[0] == '.' || name[0] == '-') return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.')) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool RunProgram(const std::vector<std::string>& argv, const std::string& errorFile,
                std::string* error) {
  if (argv.empty()) return CutFail(error, "no program to run");
  std::vector<char*> args;
  // posix_spawnp takes non-const char* arrays; these point into argv, which outlives the spawn.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  // Copies the caller's environment pointers; the extra entry points into kept, which lives until
  // the call returns.
  for (char** entry = environ; *entry != nullptr; ++entry) env.push_back(*entry);
  std::string kept = platform::KeepFreedMemoryEnvironment(kOsmKeptBlockBytes, kOsmKeptHeapTopBytes);
  if (!kept.empty()) env.push_back(kept.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The stderr log is truncated on open, so LastLines reads only this run's output.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number rather than setting errno; ENOENT adds an install hint.
  if (spawned != 0) {
    return CutFail(error, "cannot run \"" + argv[0] + "\": " + std::strerror(spawned) +
                              (spawned == ENOENT ? " (install osmium-tool)" : ""));
  }
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return CutFail(error, "lost \"" + argv[0] + "\": " + std::strerror(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // The message names the program and its first argument, such as "osmium extract".
  std::string what = "\"" + argv[0] + " " + (argv.size() > 1 ? argv[1] : "") + "\" ";
  if (WIFSIGNALED(status)) {
    what += "was killed by signal " + std::to_string(WTERMSIG(status));
    if (WTERMSIG(status) == SIGKILL) what += " (out of memory?)";
  } else {
    what += "failed with status " + std::to_string(WEXITSTATUS(status));
  }
  const std::string last = LastLines(errorFile);
  if (!last.empty()) what += ": " + last;
  return CutFail(error, what);
}

bool CutOsmRegions(const std::string& input, const std::vector<OsmCut>& cuts,
                   const std::string& folder, std::string* error) {
  // An empty list is refused before any configuration is written.
  if (cuts.empty()) return CutFail(error, "no region to cut");
  std::ostringstream config;
  config << "{\n  \"extracts\": [\n";
  for (size_t i = 0; i < cuts.size(); ++i) {
    const OsmCut& cut = cuts[i];
    // A name that is not plain aborts the whole cut before the file is written.
    if (!PlainName(cut.output))
      return CutFail(error, "bad region file name \"" + cut.output + "\"");
    config << "    {\"output\": \"" << cut.output << "\", \"output_format\": \""
           << kOsmScratchFormat << "\", "
           << "\"bbox\": {\"left\": " << Degrees(cut.box.west)
           << ", \"bottom\": " << Degrees(cut.box.south) << ", \"right\": " << Degrees(cut.box.east)
           << ", \"top\": " << Degrees(cut.box.north) << "}}" << (i + 1 < cuts.size() ? "," : "")
           << "\n";
  }
  config << "  ]\n}\n";
  const std::string configPath = folder + "/extract.json";
  {
    std::ofstream out(configPath, std::ios::binary | std::ios::trunc);
    out << config.str();
    out.close();
    // A failed write or close sets the stream's fail state, which is checked here.
    if (!out) return CutFail(error, "cannot write " + configPath);
  }
  // The "--" ends the options, so an input path that starts with '-' is still read as the file.
  const std::vector<std::string> argv = {kOsmiumProgram, "extract",     "--config",      configPath,
                                         "--directory",  folder,        "--strategy",    "smart",
                                         "--set-bounds", "--overwrite", "--no-progress", "--",
                                         input};
  std::string why;
  // The log sits in the output folder, so its last lines can explain a failed extract.
  if (!RunProgram(argv, folder + "/extract.log", &why)) {
    return CutFail(error, "cutting the regions out of " + input + ": " + why);
  }
  return true;
}

}  // namespace osmimport
