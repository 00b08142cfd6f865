// Skin start-up and path queries.
//  - BM_InitSkin: InitSkin on a generated pack of 40 documents (each a string table of 50 texts
//    and a menu of 10 items) and 400 images in four sections (aim: under 30 ms). Images are only
//    registered, so this is the walk and the documents' parse and take-in.
//  - BM_SelectNodeCached: an absolute SelectNode answered from the path cache (aim: under 1 us).
//  - BM_DefaultPackStart: the default pack built from data/skin, started as on a 480 x 640
//    screen: InitSkin, then every image of the day_2x set decoded through the image store, as
//    the screens preload them (aim: under 100 ms together).
#include <benchmark/benchmark.h>

#include <string>

#include "host/ShellHost.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/SkinPackBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "ui/toolkit/skin/LangManager.h"
#include "tools/skinpack/SkinPackWriter.h"
#include "tools/skinpack/SkinSource.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace {

constexpr int kDocuments = 40;
constexpr int kTextsPerDocument = 50;
constexpr int kItemsPerMenu = 10;
constexpr int kImages = 400;
constexpr const char* kSections[] = {"day", "night", "day_2x", "general"};

std::string Document(int d) {
  const std::string n = std::to_string(d);
  std::string xml = "<skin><stringtable><table langid='1252'>";
  for (int t = 0; t < kTextsPerDocument; ++t) {
    xml += "<string name='text" + n + "_" + std::to_string(t) + "' value='Value " + std::to_string(t) + "'/>";
  }
  xml += "</table></stringtable><menu name='menu" + n + "'><props layout='grid'/><items>";
  for (int i = 0; i < kItemsPerMenu; ++i) {
    xml += "<item name='cmd" + std::to_string(i) + "' tip='@text" + n + "_" + std::to_string(i) +
           "' image='icon" + std::to_string(i) + "'/>";
  }
  return xml + "</items></menu><layout name='layout" + n + "'><row><cell/></row></layout></skin>";
}

void BM_InitSkin(benchmark::State& state) {
  testsupport::ScopedProgramFolder folder;
  testsupport::SkinPackBuilder pack;
  for (int d = 0; d < kDocuments; ++d) pack.AddXml("xml/doc" + std::to_string(d) + ".xml", Document(d));
  for (int i = 0; i < kImages; ++i) {
    pack.AddGif(std::string(kSections[i % 4]) + "/img" + std::to_string(i) + ".gif",
                gifwriter::GradientGif(16, 16, 8));
  }
  if (!pack.WriteTo(folder.File(toolkit::kLangPackName))) {
    state.SkipWithError("pack not written");
    return;
  }
  for (auto _ : state) {
    toolkit::InitSkin();
    benchmark::DoNotOptimize(toolkit::CLangManager::Instance()->DocumentCount());
  }
  state.counters["documents"] = static_cast<double>(toolkit::CLangManager::Instance()->DocumentCount());
  toolkit::ClearSkin();
  toolkit::CloseResourcePackage();
}
BENCHMARK(BM_InitSkin)->Unit(benchmark::kMillisecond);

void BM_SelectNodeCached(benchmark::State& state) {
  toolkit::CTinyXMLDocument doc;
  const std::string xml = Document(7);
  if (doc.Load(std::u16string(xml.begin(), xml.end()), false) != 0 ||
      doc.SelectNode(u"\\\\menu:name=menu7\\items", 0) != 0) {
    state.SkipWithError("query not found");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.SelectNode(u"\\\\menu:name=menu7\\items", 0));
  }
}
BENCHMARK(BM_SelectNodeCached);

void BM_DefaultPackStart(benchmark::State& state) {
  testsupport::ScopedProgramFolder folder;
  skinpack::SkinSources sources;
  std::vector<skinpack::PackEntry> entries;
  std::vector<std::string> errors;
  std::string error;
  if (!skinpack::ReadSkinSources(ORTNAV_SOURCE_DIR "/data/skin", sources, errors) ||
      !skinpack::BuildPackEntries(sources, entries, errors) ||
      !skinpack::WritePack(entries, folder.NativePath() + "LangPack.rsr", error)) {
    state.SkipWithError("default pack not built");
    return;
  }
  shellbase::SetScreenSize(480, 640);
  toolkit::CSkinImageStore& store = *toolkit::CSkinImageStore::Instance();
  int decoded = 0;
  for (auto _ : state) {
    toolkit::ClearSkin();
    toolkit::InitSkin();
    decoded = 0;
    for (const skinpack::SourceIcon& icon : sources.icons) {
      decoded += store.GetImage(u"day_2x:" + std::u16string(icon.name.begin(), icon.name.end()), u"", u"", false) != nullptr;
    }
  }
  state.counters["images"] = decoded;
  state.counters["documents"] = static_cast<double>(toolkit::CLangManager::Instance()->DocumentCount());
  toolkit::ClearSkin();
  toolkit::CloseResourcePackage();
}
BENCHMARK(BM_DefaultPackStart)->Unit(benchmark::kMillisecond);

}  // namespace
