#include "shell/frame/CAboutDlg.h"

#include <cstdio>
#include <ctime>

#include "engine/core/jTime.h"
#include "engine/draw/jams/jJamLoader.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/VersionResource.h"
#include "host/DeviceDependent.h"
#include "host/DialogTemplates.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "ui/toolkit/skin/SkinTextFormat.h"

namespace shell {
namespace {

using platform::fw::ControlKind;
using platform::fw::DialogTemplate;
using platform::gdi::Rect;

// Seconds in a day; the jam expiry is shown only when it falls within this span after the file
// time.
constexpr int64_t kDayS = 86400;
struct AboutTexts {
  std::u16string caption, version, map, mapVersion, copyright, jams;
};
// The language pack's texts in the template's language: the labels with the no-map placeholder
// and the jams' "none" in them, which the dialog replaces when a map is open.
AboutTexts TextsIn(int codePage) {
  auto text = [codePage](const char16_t* key) { return toolkit::InterfaceText(key, codePage); };
  const std::u16string noMap = text(u"@about_no_map");
  return {text(u"@about_caption"),
          text(u"@about_version"),
          toolkit::FormatSkinText(text(u"@about_map"), noMap),
          toolkit::FormatSkinText(text(u"@about_map_version"), noMap),
          noMap,
          toolkit::FormatSkinText(text(u"@about_jams"), text(u"@about_none"))};
}

// Rectangles of the 240-pixel reference screen.
DialogTemplate MakeTemplate(int id, const AboutTexts& t) {
  auto text = [](std::u16string_view v) { return std::u16string(v); };
  return DialogTemplate{
      static_cast<uint32_t>(id),
      text(t.caption),
      Rect{0, 0, 240, 240},
      {{kIdcAboutVersion, ControlKind::Static, text(t.version), Rect{8, 8, 232, 28}},
       {kIdcAboutMap, ControlKind::Static, text(t.map), Rect{8, 36, 232, 56}},
       {kIdcAboutMapVersion, ControlKind::Static, text(t.mapVersion), Rect{8, 60, 232, 80}},
       {kIdcAboutCopyright, ControlKind::Static, text(t.copyright), Rect{8, 84, 232, 120}},
       {kIdcAboutJams, ControlKind::Static, text(t.jams), Rect{8, 124, 232, 144}},
       {kIdcAboutLogin, ControlKind::Static, u"", Rect{8, 148, 232, 168}},
       {platform::fw::kIdOk, ControlKind::Button, u"OK", Rect{80, 190, 160, 220}}}};
}

const DialogTemplate& TemplateFor(int id) {
  // Each template is built on its first use and kept; any id other than the Russian template gets
  // the English one.
  static const DialogTemplate english = MakeTemplate(kAboutTemplate, TextsIn(1252));
  static const DialogTemplate russian = MakeTemplate(kAboutTemplateRussian, TextsIn(1251));
  return id == kAboutTemplateRussian ? russian : english;
}

// snprintf truncates the output to 95 characters plus the terminator.
std::u16string Format(const char* format, auto... values) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return platform::Utf8ToUtf16(buffer);
}

// Only the first occurrence is removed. An empty placeholder leaves the text unchanged, because
// find would match it at position 0.
std::u16string WithoutPlaceholder(std::u16string text, int codePage) {
  const std::u16string placeholder = toolkit::InterfaceText(u"@about_no_map", codePage);
  const size_t at = text.find(placeholder);
  if (!placeholder.empty() && at != std::u16string::npos) text.erase(at, placeholder.size());
  return text;
}

// Converts from the map's own code page into at most 127 units. The count may include the
// terminator, so trailing zeros are trimmed.
std::u16string MapText(const char* text, int codePage) {
  char16_t wide[128] = {};
  const int n = shellbase::ToWideCharsCp(codePage, text, -1, wide, 127);
  std::u16string out(wide, n > 0 ? static_cast<size_t>(n) : 0);
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

}  // namespace

std::u16string AboutJamTime(int64_t fileTimeS, int64_t expiryS) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  SplitTime(fileTimeS, &year, &month, &day, &hour, &minute, &second);
  // The day is unpadded and the month takes two digits, so day 5 of month 3 begins "5.03.".
  std::u16string text = Format("%d.%02d.%d %02d:%02d", day, month, year, hour, minute);
  // The expiry time is appended as " (hh:mm:ss)" only when it is later than the file time and less
  // than 86400 s after it.
  if (expiryS > fileTimeS && expiryS - fileTimeS < kDayS) {
    SplitTime(expiryS, nullptr, nullptr, nullptr, &hour, &minute, &second);
    text += Format(" (%02d:%02d:%02d)", hour, minute, second);
  }
  return text;
}

std::u16string AboutMapVersion(int major, int minor, int32_t correctionDate, int codePage) {
  // correctionDate is split by digits: the day is the last two, the month the two before, and the
  // year the rest. OnInitDialog passes 0, so the dialog itself shows only "major.minor".
  if (correctionDate <= 0) return Format("%d.%d", major, minor);
  const std::u16string mark = toolkit::InterfaceText(u"@about_correction", codePage);
  return Format("%d.%d  ", major, minor) + mark +
         Format(" %02d.%02d.%04d", correctionDate % 100, correctionDate / 100 % 100,
                correctionDate / 10000);
}

std::u16string AboutCopyright(std::u16string_view copyright) {
  std::u16string text(copyright);
  // Every "(C) " and "(c) " is removed, trailing space included; a mark without the space stays.
  // The search resumes at the erase point, so adjacent marks are caught.
  for (std::u16string_view mark : {std::u16string_view(u"(C) "), std::u16string_view(u"(c) ")}) {
    for (size_t at = text.find(mark); at != std::u16string::npos; at = text.find(mark, at)) {
      text.erase(at, mark.size());
    }
  }
  return text;
}

std::u16string AboutProgramVersion(std::u16string_view staticText, std::u16string_view fileVersion) {
  const size_t dot = fileVersion.rfind(u'.');
  return std::u16string(staticText) +
         std::u16string(dot == std::u16string_view::npos ? fileVersion : fileVersion.substr(dot));
}

CAboutDlg::CAboutDlg(int codePage, OrtaviaContext* context, std::u16string login)
    : Dialog(TemplateFor(codePage == 1251 ? kAboutTemplateRussian : kAboutTemplate), nullptr),
      m_context(context),
      m_login(std::move(login)) {}

bool CAboutDlg::OnInitDialog() {
  shellbase::FitDialogToScreen(*this, false);
  const int codePage = shellbase::GetUiCodePage();
  const jChartSet* set =
      m_context != nullptr ? jChartSet::Of(m_context->CurrentChartSet()) : nullptr;
  // Map lines are filled only for an open chart set with an archive; otherwise the placeholders
  // stay.
  if (set != nullptr && set->HasArchive()) {
    const char16_t* path = m_context->GetMapName(set);
    const std::u16string mapPath = path != nullptr ? path : u"";
    std::u16string jamTime;
    const std::u16string jamFile = JamFilePath(*m_context, mapPath);
    // A negative time means no jam file. The jam time then stays empty, and the jam line keeps
    // "none".
    if (const int64_t utc = platform::FileModificationTime(jamFile); utc >= 0) {
      std::time_t t = static_cast<std::time_t>(utc);
      std::tm local{};
      if (localtime_r(&t, &local) != nullptr) {
        // The file's UTC time is turned into local calendar fields, then packed back into a jTimeT
        // for AboutJamTime.
        const jTimeT fileTime = MakeTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                         local.tm_hour, local.tm_min, local.tm_sec);
        jamTime = AboutJamTime(fileTime, m_context->jamExpiry);
      }
    }
    // The title is the map's own (Russian) name, the local title its English one.
    const char* name = codePage == 1251 || set->localTitle[0] == 0 ? set->title : set->localTitle;
    if (auto* map = GetDlgItem(kIdcAboutMap)) {
      SetDlgItemText(kIdcAboutMap,
                     WithoutPlaceholder(map->Text(), codePage) + MapText(name, set->codePage));
    }
    if (auto* version = GetDlgItem(kIdcAboutMapVersion)) {
      SetDlgItemText(kIdcAboutMapVersion,
                     WithoutPlaceholder(version->Text(), codePage) +
                         AboutMapVersion(set->version, set->subversion, 0, codePage));
    }
    if (auto* copyright = GetDlgItem(kIdcAboutCopyright)) {
      SetDlgItemText(kIdcAboutCopyright,
                     WithoutPlaceholder(copyright->Text(), codePage) +
                         AboutCopyright(MapText(set->copyright, set->codePage)));
    }
    // Only the first "none" in the label is replaced by the jam time.
    if (auto* jams = GetDlgItem(kIdcAboutJams); jams != nullptr && !jamTime.empty()) {
      std::u16string text = jams->Text();
      const std::u16string none = toolkit::InterfaceText(u"@about_none", codePage);
      if (const size_t at = text.find(none); at != std::u16string::npos) {
        text.replace(at, none.size(), jamTime);
      }
      SetDlgItemText(kIdcAboutJams, text);
    }
  }
  SetDlgItemText(kIdcAboutLogin, m_login);
  const std::u16string fileVersion = GetVersionString(u"FileVersion");
  if (auto* version = GetDlgItem(kIdcAboutVersion); version != nullptr && !fileVersion.empty()) {
    // The version digits are appended to the template's version label.
    SetDlgItemText(kIdcAboutVersion, AboutProgramVersion(version->Text(), fileVersion));
  }
  return true;
}

}  // namespace shell
