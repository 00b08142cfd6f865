// GIF images from a file or from an entry of a zip pack, read with giflib into an 8-bit
// device-independent bitmap. A path with a backslash names a pack entry: the archive is what
// stands before the last backslash, the entry ('/' inside) what follows; a path without one is a
// plain file. Failures leave giflib's read code in GetLastGifError: 101 open failed, 102 read
// failed (also a short entry), 103 not a GIF, 109 not enough memory (also an entry or file over
// kMaxGifBytes), or giflib's own code from the screen descriptor and image on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Dib8.h"

struct GifFileType;

namespace shellbase {

inline constexpr uint32_t kMaxGifBytes = 8u << 20;
inline constexpr int kGifErrOpenFailed = 101;
inline constexpr int kGifErrReadFailed = 102;
inline constexpr int kGifErrNotGif = 103;
inline constexpr int kGifErrNoMemory = 109;

// Reads a whole pack entry into bytes; returns 0 or one of the codes above. The skin toolkit
// replaces it with its own pack handles; by default each read opens the archive itself.
using PackEntryReader =
    std::function<int(std::u16string_view archive, std::string_view entry, std::vector<uint8_t>& bytes)>;
void SetPackEntryReader(PackEntryReader reader);  // empty: the default reader
int ReadPackEntryDefault(std::u16string_view archive, std::string_view entry,
                         std::vector<uint8_t>& bytes);

// An open decoder over the image's bytes; the screen descriptor has been read.
class GifDecoder {
 public:
  ~GifDecoder();
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;
  GifFileType* File() const { return m_file; }
  // How far the decoder has read into the image's bytes, and their count.
  size_t Position() const { return m_position; }
  size_t Size() const { return m_bytes.size(); }

 private:
  friend std::unique_ptr<GifDecoder> OpenGif(std::u16string_view path);
  GifDecoder() = default;
  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
  GifFileType* m_file = nullptr;
  static int Read(GifFileType* file, uint8_t* buffer, int count);
};

std::unique_ptr<GifDecoder> OpenGif(std::u16string_view path);
// The first image of the GIF, or null (GetLastGifError tells why).
std::unique_ptr<platform::gdi::Dib8> LoadGifBitmap(std::u16string_view path);
int GetLastGifError();
// A short text for a code of GetLastGifError.
const char* GifErrorText(int code);

}  // namespace shellbase
