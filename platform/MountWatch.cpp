/*
 * Watches the mount table for the storage behind the program's map folders. Check reads and parses
 * the table and reports each tied folder whose mount id has gone. It then ties the current folder
 * list, which SetFolders sets under its own mutex, afresh to the mounts that hold the folders'
 * real paths. m_checkMutex allows one Check at a time, whether it comes from Start, the thread or
 * a caller. Start checks once and then starts Run, which waits in poll for the table's POLLPRI and
 * for an eventfd that Wake and Stop write.
 */
#include "platform/MountWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/Text.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"

namespace platform {

namespace {

// The table writes blanks, tabs, newlines and backslashes of a mount point as "\ooo".
std::string UnescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash becomes a byte only when three octal digits follow and the first is 0-3, so that
    // the value fits a byte: "\040" becomes a blank. Anything else stays as written.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// Whether path is dir or lies inside it (whole folder names).
bool UnderMountPoint(std::string_view path, std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  if (dir.empty() || path.substr(0, dir.size()) != dir) return false;
  // The next character must be a slash, so "/mnt/usb" does not hold "/mnt/usb2"; the root holds
  // every absolute path.
  return path.size() == dir.size() || dir == "/" || path[dir.size()] == '/';
}

bool ParseMountId(std::string_view field, uint32_t& id) {
  // At most 10 digits, so the value fits in 64 bits before the 32-bit check.
  if (field.empty() || field.size() > 10) return false;
  uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return false;
  id = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // id parent major:minor root mount-point ...
    std::string_view fields[5];
    size_t count = 0;
    // Only the first five blank-separated fields are taken; the rest of the line is not read.
    while (count < 5) {
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (line.empty()) break;
      const size_t blank = line.find(' ');
      fields[count++] = line.substr(0, blank);
      line.remove_prefix(blank == std::string_view::npos ? line.size() : blank);
    }
    MountEntry entry;
    if (count < 5 || !ParseMountId(fields[0], entry.id)) continue;
    entry.mountPoint = UnescapeMountField(fields[4]);
    // A mount point that is not absolute after unescaping is skipped like a line that does not
    // parse.
    if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') continue;
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

int MountHolding(const std::vector<MountEntry>& mounts, std::string_view realPath) {
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < mounts.size(); ++i) {
    const std::string& point = mounts[i].mountPoint;
    if (!UnderMountPoint(realPath, point)) continue;
    // For /media/sd/maps, "/" (length 1) loses to "/media/sd" (length 9).
    if (best < 0 || point.size() >= bestLength) {
      best = static_cast<int>(i);
      bestLength = point.size();
    }
  }
  return best;
}

MountWatch::MountWatch(RemovedHandler onRemoved, std::string tablePath)
    : m_onRemoved(std::move(onRemoved)), m_tablePath(std::move(tablePath)) {}

MountWatch::~MountWatch() { Stop(); }

void MountWatch::SetFolders(std::vector<std::u16string> folders) {
  {
    std::lock_guard guard(m_foldersMutex);
    m_folders = std::move(folders);
  }
  // Lets a running thread tie the new folders promptly; without a thread, Wake does nothing and
  // the next Check ties them.
  Wake();
}

bool MountWatch::Check() {
  std::vector<std::u16string> removed;
  {
    std::lock_guard guard(m_checkMutex);
    std::string text;
    if (!ReadWholeFile(Utf8ToUtf16(m_tablePath), text)) return false;
    const std::vector<MountEntry> mounts = ParseMountInfo(text);
    auto present = [&mounts](uint32_t id) {
      for (const MountEntry& m : mounts) {
        if (m.id == id) return true;
      }
      return false;
    };
    for (const Watched& w : m_watched) {
      // Untied folders had no mount to lose. Mounts are matched by id, so storage mounted again at
      // the same point under another id still counts as removed.
      if (!w.tied || present(w.mountId)) continue;
      // Named under the mount point: the mount point covers every map on that storage.
      const std::string named = ToNativePath(AbsolutePath(w.folder));
      std::u16string path = UnderMountPoint(named, w.mountPoint) ? FromNativePath(w.mountPoint)
                                                                 : AbsolutePath(w.folder);
      // Several folders on one mount report its path once.
      bool known = false;
      for (const std::u16string& p : removed) known = known || p == path;
      if (!known) removed.push_back(std::move(path));
    }

    std::vector<std::u16string> folders;
    {
      std::lock_guard foldersGuard(m_foldersMutex);
      folders = m_folders;
    }
    // Every tie is rebuilt from the current list at each check, so a folder dropped by SetFolders
    // is no longer watched, and returning storage gets its new mount.
    m_watched.clear();
    for (std::u16string& folder : folders) {
      Watched w;
      w.folder = std::move(folder);
      // A folder that is not there now (its storage already gone) is tied when it comes back.
      char* real = realpath(ToNativePath(AbsolutePath(w.folder)).c_str(), nullptr);
      if (real != nullptr) {
        const int holding = MountHolding(mounts, real);
        std::free(real);
        if (holding >= 0) {
          w.tied = true;
          w.mountId = mounts[static_cast<size_t>(holding)].id;
          w.mountPoint = mounts[static_cast<size_t>(holding)].mountPoint;
        }
      }
      m_watched.push_back(std::move(w));
    }
    ++m_checks;
  }
  // Called after m_checkMutex is released, so the handler may call Check or SetFolders itself;
  // nothing is reported once Stop has begun.
  if (!removed.empty() && m_onRemoved && !m_stopping.load()) m_onRemoved(removed);
  return true;
}

bool MountWatch::Start() {
  if (m_thread.joinable()) return true;
  const int tableFd = open(m_tablePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (tableFd < 0) return false;
  m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wakeFd < 0) {
    close(tableFd);
    return false;
  }
  m_stopping.store(false);
  // The first check ties the folders before the thread waits, so a mount that leaves afterwards is
  // seen as removed.
  Check();
  m_thread = std::thread([this, tableFd] { Run(tableFd); });
  return true;
}

void MountWatch::Wake() {
  if (m_wakeFd < 0) return;
  const uint64_t one = 1;
  // A full counter already says "check".
  [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
}

void MountWatch::Stop() {
  if (!m_thread.joinable()) return;
  m_stopping.store(true);
  // Wake comes before join because the thread stays blocked in poll until the eventfd becomes
  // readable.
  Wake();
  m_thread.join();
  close(m_wakeFd);
  m_wakeFd = -1;
}

void MountWatch::Run(int tableFd) {
  while (!m_stopping.load()) {
    // Only POLLPRI is asked of the table: its file is always readable, and a regular file never
    // reports POLLPRI or POLLERR.
    pollfd fds[2] = {{tableFd, POLLPRI, 0}, {m_wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      // Reading resets the counter; otherwise the eventfd would stay readable and poll would
      // return at once on every pass.
      [[maybe_unused]] const ssize_t n = read(m_wakeFd, &count, sizeof count);
    }
    if (m_stopping.load()) break;
    if ((fds[0].revents & POLLNVAL) != 0) break;
    // Each wake, whether from the table or from Wake, leads to one full check; several Wakes
    // before it are merged into one.
    Check();
  }
  // The table descriptor belongs to the thread and is closed as the thread ends; Stop closes the
  // eventfd after join.
  close(tableFd);
}

}  // namespace platform
