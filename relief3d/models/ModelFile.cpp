/*
 * Wraps one read-only C stream and keeps the UTF-16 name passed to the last Open. Open, Read, Seek
 * and Size report 1 or 0 (Size reports -1) rather than throwing, and each returns its failure
 * value when no stream is open.
 */
#include "relief3d/models/ModelFile.h"


#include "platform/files/File.h"
#include "platform/Text.h"

namespace relief3d {

namespace model_file {
constexpr uint32_t kNameGrowStep = 256;
}  // namespace model_file

ModelFile::ModelFile() { m_name.Init(sizeof(char16_t), model_file::kNameGrowStep); }

ModelFile::~ModelFile() {
  Close();
  m_name.Release();
}

int ModelFile::Open(const char16_t* name) {
  // The stream is closed and the old name cleared first. If the file then fails to open, Name
  // still returns the new name.
  Close();
  m_name.Clear();
  if (!name) return 0;
  const size_t length = platform::WideLength(name);
  // Guards the length + 1 below so that it fits the uint32_t count.
  if (length >= UINT32_MAX) return 0;
  // length + 1 copies the terminating zero as well, which Name relies on.
  m_name.Append(static_cast<uint32_t>(length + 1), name);
  m_stream = platform::OpenFile(std::u16string_view(name, length), "rb");
  return m_stream ? 1 : 0;
}

int ModelFile::Read(void* buffer, uint32_t n) {
  if (!m_stream) return 0;
  // A zero-byte read succeeds without touching the stream.
  if (n == 0) return 1;
  return std::fread(buffer, 1, n, m_stream) == n ? 1 : 0;
}

int ModelFile::Seek(uint64_t offset) {
  if (!m_stream || offset > static_cast<uint64_t>(INT64_MAX)) return 0;
  return std::fseek(m_stream, static_cast<long>(offset), SEEK_SET) == 0 ? 1 : 0;
}

void ModelFile::Close() {
  if (m_stream) std::fclose(m_stream);
  m_stream = nullptr;
}

int64_t ModelFile::Size() {
  if (!m_stream) return -1;
  const long here = std::ftell(m_stream);
  if (here < 0 || std::fseek(m_stream, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(m_stream);
  // Puts the stream back where it was, so a Size call between Seek and Read leaves the position
  // unchanged.
  std::fseek(m_stream, here, SEEK_SET);
  return size;
}

const char16_t* ModelFile::Name() const {
  return static_cast<const char16_t*>(m_name.Data());
}

}  // namespace relief3d
