/*
 * Loads the first image of a GIF, from a plain file or from an entry in an archive, into an 8-bit
 * palette bitmap through giflib. OpenGif reads all the bytes into the decoder, checks the
 * signature and opens the library on those bytes through the Read callback. DecodeFirstImage walks
 * the records to the first image. LoadGifBitmap ties the two together and writes a debug line for
 * a damaged image. A failure leaves a code in g_lastError and, where known, a detail in
 * g_lastProblem; both are shared by every call, and OpenGif resets them at its start.
 */
#include "host/GifImage.h"

#include <gif_lib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/map/jArchive.h"
#include "engine/map/jInStream.h"
#include "platform/DebugOutput.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace shellbase {

namespace {
constexpr size_t kGifSignatureBytes = 6;  // "GIF87a" or "GIF89a"
int g_lastError = 0;
// What the last refused image held against what a GIF must, for its line in the debug output.
char g_lastProblem[160] = {};
PackEntryReader g_packReader;

// This form clears the detail, so a code set this way alone has no detail, and LoadGifBitmap then
// logs nothing at open time.
int Fail(int code) {
  g_lastError = code;
  g_lastProblem[0] = '\0';
  return code;
}

__attribute__((format(printf, 2, 3))) int Fail(int code, const char* format, ...) {
  Fail(code);
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a long detail to the buffer and ends it with a terminator.
  std::vsnprintf(g_lastProblem, sizeof g_lastProblem, format, args);
  va_end(args);
  return code;
}

int ReadPlainFile(std::u16string_view path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(platform::ToNativePath(path).c_str(), "rb");
  if (!file) return kGifErrOpenFailed;
  int result = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    result = kGifErrReadFailed;
  } else {
    long size = std::ftell(file);
    if (size < 0) {
      result = kGifErrReadFailed;
    } else if (static_cast<uint64_t>(size) > kMaxGifBytes) {
      result = Fail(kGifErrNoMemory, "%ld bytes, at most %llu", size,
                    static_cast<unsigned long long>(kMaxGifBytes));
    } else {
      std::rewind(file);
      bytes.resize(static_cast<size_t>(size));
      if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        result = kGifErrReadFailed;
      }
    }
  }
  std::fclose(file);
  return result;
}
}  // namespace

int ReadPackEntryDefault(std::u16string_view archive, std::string_view entry,
                         std::vector<uint8_t>& bytes) {
  jArchiveHandle handle = jOpenArchive(archive);
  if (!handle) return kGifErrOpenFailed;
  int result = 0;
  {
    jArchiveInStream stream(handle, entry, archive);
    if (!stream.IsOpen()) {
      result = kGifErrOpenFailed;
    } else if (stream.EntryInfo().uncompressedSize > kMaxGifBytes) {
      result = Fail(kGifErrNoMemory, "entry of %llu bytes, at most %llu",
                    static_cast<unsigned long long>(stream.EntryInfo().uncompressedSize),
                    static_cast<unsigned long long>(kMaxGifBytes));
    } else {
      bytes.resize(static_cast<size_t>(stream.EntryInfo().uncompressedSize));
      // A short read keeps its code and names the position where the stream stopped.
      if (!bytes.empty() && !stream.Read(static_cast<uint32_t>(bytes.size()), bytes.data())) {
        result = Fail(kGifErrReadFailed, "entry of %zu bytes cut short at byte %llu",
                      bytes.size(), static_cast<unsigned long long>(stream.Position()));
      }
    }
  }
  jCloseArchive(handle);
  return result;
}

void SetPackEntryReader(PackEntryReader reader) { g_packReader = std::move(reader); }

int GetLastGifError() { return g_lastError; }

const char* GifErrorText(int code) {
  switch (code) {
    case kGifErrOpenFailed: return "cannot be opened";
    case kGifErrReadFailed: return "cannot be read";
    case kGifErrNotGif: return "not a GIF";
    case kGifErrNoMemory: return "too large";
    default: break;
  }
  // Codes that are not the shell's own go to giflib's text, or to a fixed text when giflib has
  // none.
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "unknown GIF error";
}

GifDecoder::~GifDecoder() {
  if (m_file) {
    int error = 0;
    DGifCloseFile(m_file, &error);
  }
}

int GifDecoder::Read(GifFileType* file, uint8_t* buffer, int count) {
  auto* self = static_cast<GifDecoder*>(file->UserData);
  if (count <= 0) return 0;
  // Hands out at most what is left and advances the position; once everything is read it returns
  // 0.
  size_t n = std::min(static_cast<size_t>(count), self->m_bytes.size() - self->m_position);
  std::memcpy(buffer, self->m_bytes.data() + self->m_position, n);
  self->m_position += n;
  return static_cast<int>(n);
}

std::unique_ptr<GifDecoder> OpenGif(std::u16string_view path) {
  Fail(0);
  std::unique_ptr<GifDecoder> decoder(new (std::nothrow) GifDecoder());
  if (!decoder) {
    Fail(kGifErrNoMemory);
    return nullptr;
  }
  // Any backslash marks an archive path. The text before the last backslash is the archive, and
  // the rest is the entry name, converted to UTF-8. A trailing backslash leaves no entry and fails
  // to open.
  size_t slash = path.rfind(u'\\');
  int result = 0;
  if (slash == std::u16string_view::npos) {
    result = ReadPlainFile(path, decoder->m_bytes);
  } else {
    std::u16string archive(path.substr(0, slash));
    std::u16string_view entryWide = path.substr(slash + 1);
    if (entryWide.empty()) {
      result = kGifErrOpenFailed;
    } else {
      std::string entry = platform::Utf16ToUtf8(entryWide);
      // A reader installed with SetPackEntryReader replaces the default archive reader.
      result = g_packReader ? g_packReader(archive, entry, decoder->m_bytes)
                            : ReadPackEntryDefault(archive, entry, decoder->m_bytes);
    }
  }
  if (result != 0) {
    // A detail set while reading stays with its code.
    if (result != g_lastError) Fail(result);
    return nullptr;
  }
  const std::vector<uint8_t>& bytes = decoder->m_bytes;
  if (bytes.size() < kGifSignatureBytes) {
    Fail(kGifErrReadFailed, "%zu bytes, fewer than the %zu of a GIF signature", bytes.size(),
         kGifSignatureBytes);
    return nullptr;
  }
  // Only "GIF" is checked here; the version bytes are left to the library.
  if (std::memcmp(bytes.data(), "GIF", 3) != 0) {
    Fail(kGifErrNotGif, "starts with 0x%02X 0x%02X 0x%02X, not \"GIF\"", bytes[0], bytes[1],
         bytes[2]);
    return nullptr;
  }
  int error = 0;
  decoder->m_file = DGifOpen(decoder.get(), &GifDecoder::Read, &error);
  if (!decoder->m_file) {
    Fail(error != 0 ? error : kGifErrReadFailed, "%s, header read to byte %zu of %zu",
         GifErrorText(error), decoder->m_position, bytes.size());
    return nullptr;
  }
  // A successful open leaves the code at 0.
  g_lastError = 0;
  return decoder;
}

namespace {
// Reads the first image: the graphic-control blocks before it give its transparent index. A
// refusal the library did not describe gets its detail here.
std::unique_ptr<platform::gdi::Dib8> DecodeFirstImage(GifFileType* gif) {
  // -1 means no transparent colour. A later graphic-control block replaces what an earlier one
  // set.
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return nullptr;
    if (type == TERMINATE_RECORD_TYPE) {
      Fail(D_GIF_ERR_NO_IMAG_DSCR);
      return nullptr;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return nullptr;
      bool first = true;
      while (block) {
        // The graphic-control block's first sub-block is 4 bytes long: bit 0 of its packed byte
        // flags transparency, and its last byte is the transparent index. Only the first sub-block
        // is used; the rest are read and skipped.
        if (first && code == GRAPHICS_EXT_FUNC_CODE && block[0] == 4) {
          transparent = (block[1] & 1) ? block[4] : -1;
        }
        first = false;
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return nullptr;
      }
      continue;
    }
    // Any other record type is passed over.
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return nullptr;
    const GifImageDesc& desc = gif->Image;
    // The image's own colour map takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) {
      Fail(D_GIF_ERR_NO_COLOR_MAP, "the first image has no colour map (%d colours)",
           map ? map->ColorCount : 0);
      return nullptr;
    }
    auto dib = std::make_unique<platform::gdi::Dib8>();
    if (desc.Width <= 0 || desc.Height <= 0 || !dib->Create(desc.Width, desc.Height)) {
      Fail(D_GIF_ERR_DATA_TOO_BIG, "the first image is %dx%d pixels", desc.Width, desc.Height);
      return nullptr;
    }
    int colours = std::min(map->ColorCount, 256);
    for (int j = 0; j < colours; ++j) {
      auto& entry = dib->Palette()[j];
      entry.red = map->Colors[j].Red;
      entry.green = map->Colors[j].Green;
      entry.blue = map->Colors[j].Blue;
      // The transparent index gets an alpha of 0, and every other entry gets 0xFF.
      entry.reserved = (j == transparent) ? 0 : 0xFF;
    }
    dib->SetColorsUsed(colours);
    auto readRow = [&](int y) {
      uint8_t* row = dib->Row(y);
      if (DGifGetLine(gif, row, desc.Width) == GIF_ERROR) return false;
      for (int x = 0; x < desc.Width; ++x) {
        // Pixel values past the palette are clamped to its last entry: with a 4-colour map, 9
        // becomes 3.
        if (row[x] >= colours) row[x] = static_cast<uint8_t>(colours - 1);
      }
      return true;
    };
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes, each written to its true row. With a height of 10,
      // the order is 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
      static constexpr int kStart[4] = {0, 4, 2, 1};
      static constexpr int kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
          if (!readRow(y)) return nullptr;
        }
      }
    } else {
      for (int y = 0; y < desc.Height; ++y) {
        if (!readRow(y)) return nullptr;
      }
    }
    return dib;
  }
}
}  // namespace

std::unique_ptr<platform::gdi::Dib8> LoadGifBitmap(std::u16string_view path) {
  std::unique_ptr<GifDecoder> decoder = OpenGif(path);
  if (!decoder) {
    // A missing image is the caller's to report; a damaged one is named here.
    if (g_lastProblem[0] != '\0') {
      platform::DebugOutput(u"GIF image could not be read: " + std::u16string(path) + u": " +
                            platform::Utf8ToUtf16(g_lastProblem));
    }
    return nullptr;
  }
  g_lastProblem[0] = '\0';
  std::unique_ptr<platform::gdi::Dib8> dib = DecodeFirstImage(decoder->File());
  if (!dib) {
    // A refusal that DecodeFirstImage did not record takes the library's error, or read-failed
    // when the library has none.
    if (g_lastError == 0) g_lastError = decoder->File()->Error ? decoder->File()->Error : kGifErrReadFailed;
    if (g_lastProblem[0] == '\0') {
      // When there is no detail, it becomes the error's text and how far into the bytes decoding
      // got.
      std::snprintf(g_lastProblem, sizeof g_lastProblem, "%s at byte %zu of %zu",
                    GifErrorText(g_lastError), decoder->Position(), decoder->Size());
    }
    platform::DebugOutput(u"GIF image could not be read: " + std::u16string(path) + u": " +
                          platform::Utf8ToUtf16(g_lastProblem));
  }
  return dib;
}

}  // namespace shellbase
