#include "engine/map/jMappedFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/files/FileMapping.h"
#include "platform/Text.h"

namespace {

// Charts open and close under the map-data lock, but a reader elsewhere may ask.
std::atomic<int32_t> g_countedViews{0};

// Ranges of closed charts, kept for the next reader of the same bytes: the oldest goes first
// beyond these limits, counted as the fronts' parts the readers used (a chart's tables) and the
// ranges' bytes.
constexpr size_t kMaxKeptRanges = 12;
constexpr size_t kMaxKeptRangeBytes = size_t{16} << 20;

struct KeptRange {
  std::unique_ptr<platform::FileRangeMapping> mapping;
  uint32_t checksum = 0;
  size_t frontUsed = 0;
};

std::mutex g_keptMutex;
std::vector<KeptRange> g_keptRanges;

size_t KeptRangeBytes(const KeptRange& kept) { return kept.frontUsed + kept.mapping->Length(); }

}  // namespace

jMappedFile::jMappedFile() = default;

jMappedFile::~jMappedFile() { Close(); }

size_t jMappedFile::Size() const {
  if (m_range != nullptr) return static_cast<size_t>(m_range->Range() - m_range->Front()) + m_range->Length();
  return m_mapping != nullptr ? m_mapping->Size() : 0;
}

bool jMappedFile::IsCountedView() const {
  return m_fileBacked != 0 && m_readOnly != 0 && m_name.empty();
}

int32_t jMappedFile::CountedViews() { return g_countedViews.load(); }

void* jMappedFile::Open(size_t size, const char16_t* path, bool writable) {
  Close();
  const std::u16string_view pathText = path != nullptr ? std::u16string_view(path) : u"";
  const char* mode = writable ? "rw" : "ro";
  m_readOnly = writable ? 0 : 1;
  m_fileBacked = pathText.empty() ? 0 : 1;
  try {
    const std::string path8 = platform::Utf16ToUtf8(pathText);
    int error = 0;
    std::unique_ptr<platform::FileForMapping> file;
    if (m_fileBacked != 0) {
      // Only a writable file is the mapping's own: a scratch file that goes when it closes.
      if (writable) m_name.assign(pathText);
      file = platform::FileForMapping::Open(pathText, writable, error);
      if (file == nullptr) {
        jErrorLogDated("error[%d] creating %s mapper %s", error, mode, path8.c_str());
        m_name.clear();  // without a file of ours there is nothing to delete
      }
    }
    // A failed file still leaves a writable mapping possible, over no file.
    const bool scratchFile = file != nullptr && writable;
    std::unique_ptr<platform::FileMapping> mapping =
        platform::FileMapping::Create(std::move(file), size, writable, error);
    if (mapping == nullptr && scratchFile) {
      // No room for the file (a full disk): paging memory holds the same data.
      jErrorLogDated("error[%d] reserving %zu bytes for %s mapper %s (%s): paging memory used",
                     error, size, mode, path8.c_str(), platform::ErrorText(error).c_str());
      platform::RemoveFile(m_name);
      m_name.clear();
      m_fileBacked = 0;
      mapping = platform::FileMapping::Create(nullptr, size, writable, error);
    }
    if (mapping == nullptr) {
      jErrorLogDated("error[%d] mapping %s %s", error, mode, path8.c_str());
    } else {
      void* view = mapping->MapView(error);
      if (view == nullptr) {
        jErrorLogDated("error[%d] mapped %s %s", error, mode, path8.c_str());
      } else {
        m_mapping = std::move(mapping);
        m_view = view;
        if (IsCountedView()) ++g_countedViews;
        return m_view;
      }
    }
  } catch (...) {
    // No memory for the path texts: the mapping fails like any other.
  }
  if (!m_name.empty()) platform::RemoveFile(m_name);
  m_name.clear();
  m_view = nullptr;
  return nullptr;
}

uint8_t* jMappedFile::OpenRange(std::FILE* file, uint64_t offset, size_t length, size_t frontBytes,
                                uint32_t checksum) {
  Close();
  platform::FileRangeKey key;
  const bool keyed = platform::FileRangeMapping::KeyOf(file, offset, length, frontBytes, key);
  if (keyed) {
    KeptRange taken;
    {
      const std::lock_guard<std::mutex> lock(g_keptMutex);
      for (auto it = g_keptRanges.begin(); it != g_keptRanges.end(); ++it) {
        if (it->mapping->Key() == key && it->checksum == checksum) {
          taken = std::move(*it);
          g_keptRanges.erase(it);
          break;
        }
      }
    }
    if (taken.mapping != nullptr) {
      // The front zero-filled again where the last reader wrote, as a new mapping gives it;
      // the range itself was read-only all along.
      std::memset(taken.mapping->Front(), 0, taken.frontUsed);
      m_range = std::move(taken.mapping);
      m_rangeChecksum = checksum;
      m_rangeChecked = true;
      m_view = m_range->Front();
      m_readOnly = 1;
      return m_range->Front();
    }
  }
  int error = EBADF;
  if (keyed) m_range = platform::FileRangeMapping::CreateInMemory(key, length, frontBytes, error);
  if (m_range == nullptr) {
    jErrorLogDated("error[%d] mapping %zu bytes at %llu ro", error, length,
                   static_cast<unsigned long long>(offset));
    return nullptr;
  }
  m_rangeChecksum = checksum;
  m_view = m_range->Front();
  m_readOnly = 1;
  return m_range->Front();
}

const uint8_t* jMappedFile::RangeView() const {
  return m_range != nullptr ? m_range->Range() : nullptr;
}

uint8_t* jMappedFile::RangeToFill() const {
  return m_range != nullptr ? m_range->InMemoryRange() : nullptr;
}

bool jMappedFile::SealRange() { return m_range != nullptr && m_range->SealRange(); }

void jMappedFile::KeepRangeForReuse(size_t frontUsed) {
  // A range is kept only once it is read-only.
  if (m_range == nullptr || m_range->InMemoryRange() != nullptr) return;
  m_rangeReusable = true;
  m_rangeFrontUsed = frontUsed;
}

void jMappedFile::ReleaseKeptRanges() {
  std::vector<KeptRange> released;
  {
    const std::lock_guard<std::mutex> lock(g_keptMutex);
    released.swap(g_keptRanges);
  }
  // unmapped here, outside the lock
}

int jMappedFile::Close() {
  if (m_range != nullptr) {
    std::vector<KeptRange> dropped;
    if (m_rangeReusable) {
      KeptRange kept{std::move(m_range), m_rangeChecksum, m_rangeFrontUsed};
      const std::lock_guard<std::mutex> lock(g_keptMutex);
      try {
        g_keptRanges.push_back(std::move(kept));
        size_t bytes = 0;
        for (const KeptRange& range : g_keptRanges) bytes += KeptRangeBytes(range);
        while (!g_keptRanges.empty() &&
               (g_keptRanges.size() > kMaxKeptRanges || bytes > kMaxKeptRangeBytes)) {
          bytes -= KeptRangeBytes(g_keptRanges.front());
          dropped.push_back(std::move(g_keptRanges.front()));
          g_keptRanges.erase(g_keptRanges.begin());
        }
      } catch (...) {
        // No room to keep it: it is unmapped like any other.
      }
    }
    m_range.reset();
    m_rangeChecked = false;
    m_rangeReusable = false;
    m_rangeFrontUsed = 0;
    m_view = nullptr;
    m_readOnly = 0;
    return 1;
  }
  if (m_mapping == nullptr) return 0;
  if (IsCountedView()) --g_countedViews;
  m_mapping.reset();  // unmaps the view and closes the file
  m_view = nullptr;
  if (!m_name.empty()) platform::RemoveFile(m_name);
  m_name.clear();
  m_fileBacked = 0;
  m_readOnly = 0;
  return 1;
}
