// The Information box: the current map's name, version and copyright, the time of its jam
// file (and of the jams' expiry when it falls within a day of it), the traffic-service login
// and the program's version. Dialog 224 in Russian, 100 in English; its texts are the
// template's, with the placeholders filled from the map.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/Dialog.h"

namespace shell {

class OrtaviaContext;

inline constexpr int kAboutTemplate = 100;
inline constexpr int kAboutTemplateRussian = 224;
inline constexpr uint32_t kIdcAboutLogin = 1027;
inline constexpr uint32_t kIdcAboutMap = 1030;
inline constexpr uint32_t kIdcAboutMapVersion = 1031;
inline constexpr uint32_t kIdcAboutCopyright = 1032;
inline constexpr uint32_t kIdcAboutVersion = 1033;
inline constexpr uint32_t kIdcAboutJams = 1044;

// "%d.%m.%Y %H:%M" of the jam file's local time (program seconds), with " (%02d:%02d:%02d)"
// of the expiry when it lies after the file's time and less than a day after it.
std::u16string AboutJamTime(int64_t fileTimeS, int64_t expiryS);
// "%d.%d", or with a correction date (yyyymmdd > 0) "%d.%d  upd. dd.mm.yyyy" ("кор." in Russian).
std::u16string AboutMapVersion(int major, int minor, int32_t correctionDate, int codePage);
// The copyright without any "(C) " or "(c) ".
std::u16string AboutCopyright(std::u16string_view copyright);
// The static's text and the file version from its last '.' on (all of it without one).
std::u16string AboutProgramVersion(std::u16string_view staticText, std::u16string_view fileVersion);

class CAboutDlg final : public platform::fw::Dialog {
 public:
  // context and login may be absent (no map, no login).
  CAboutDlg(int codePage, OrtaviaContext* context, std::u16string login);
  bool OnInitDialog() override;

 private:
  OrtaviaContext* m_context;
  std::u16string m_login;
};

}  // namespace shell
