// Read-only access to one model file through the run-time library's buffered streams, opened by
// its UTF-16 name (UTF-8 at the open). It keeps the name of the open file with its terminating
// zero. Reads succeed only when every byte asked for arrived.
#pragma once

#include <cstdint>
#include <cstdio>

#include "relief3d/ByteArray.h"

namespace relief3d {

class ModelFile {
 public:
  ModelFile();
  ~ModelFile();
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;

  // Closes any open stream first; 0 when name is null or the file cannot be opened "rb".
  int Open(const char16_t* name);
  // 1 only when exactly n bytes were read.
  int Read(void* buffer, uint32_t n);
  // Absolute offset from the start of the file.
  int Seek(uint64_t offset);
  int IsOpen() const { return m_stream ? 1 : 0; }
  void Close();
  // Size in bytes of the open file, -1 when none is open or it cannot be measured. Sizes read
  // from the file are checked against it before anything is allocated for them.
  int64_t Size();
  // The name given to the last Open, or null.
  const char16_t* Name() const;

 private:
  std::FILE* m_stream = nullptr;
  ByteArray m_name;  // wide characters with the terminating zero
};

}  // namespace relief3d
