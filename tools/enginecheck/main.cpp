// enginecheck: runs the engine's base services end to end in a program folder and prints what
// they did: the memory pool over its backing file, the settings records, the "layers"
// name-value file, the bookmarks file and a view of the map. Exit status 0 when every step
// behaved, 1 otherwise.
//
//   enginecheck [--folder DIR]
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/OASettings.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/jMemPool.h"
#include "engine/core/text/jNameValueFile.h"
#include "engine/core/points/jPointListFile.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/common/ArgReader.h"

namespace {

// Count of failed checks across every step; main turns it into the exit status, so each check must
// go through Check to be counted.
int g_failures = 0;

// Prints the label padded to 58 columns followed by "ok" or "FAILED" and counts a failure, but
// never stops the run, so later steps still execute after a failed one.
void Check(bool ok, const char* what) {
  std::printf("  %-58s %s\n", what, ok ? "ok" : "FAILED");
  if (!ok) ++g_failures;
}

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// A context with the screen level's duties filled in the simplest way.
class ToolContext final : public jContext {
 public:
  // 96 dots per inch.
  ToolContext() : jContext(96.0 / 25.4) {}
  // Module paths are resolved against the program folder, which --folder can replace before any
  // step runs.
  std::u16string GetModulePath(std::u16string_view fileName) const override {
    return platform::PathJoin(platform::ProgramFolder(), fileName);
  }
  // Every lock reports success at once without waiting for or holding anything.
  int LockMapData(int) override { return 1; }
  int LockView(int) override { return 1; }
  int LockRoute(int) override { return 1; }
  int LockTrail(int) override { return 1; }
  int LockPositionLog(int) override { return 1; }
};

// The order matters: the pool is configured first, blocks are taken and grown, and the backing
// file is checked as gone only after the last pool block is freed and before Destroy.
void MemoryPool() {
  std::printf("memory pool (4 MiB backed by \"~oa_memmgr\" in the program folder)\n");
  Check(jMemPool::InitFromSettings(u"#", 4, 64) == 1, "configured from MemorySize=4, MemoryLimit=64");
  std::vector<void*> blocks;
  // kb runs 64, 128, ..., 512, giving eight blocks that total 2304 KiB.
  for (uint32_t kb = 64; kb <= 512; kb += 64) blocks.push_back(jAlloc(kb * 1024, __FILE__, __LINE__));
  const jMemPool::Stats open = jMemPool::GetStats();
  Check(open.open && platform::FileExists(open.backingPath), "eight blocks taken, backing file exists");
  std::printf("  backing %s, %u of %u bytes free\n", Utf8(open.backingPath).c_str(), open.freeBytes,
              open.poolBytes);
  // The grown pointer replaces blocks[0] so that the final loop frees the live address rather than
  // the old one.
  void* grown = jRealloc(blocks[0], 900 * 1024, __FILE__, __LINE__);
  Check(grown != nullptr && jMemPool::Find(grown) >= 0, "a block grown to 900 KiB stays in the pool");
  blocks[0] = grown;
  void* small = jAlloc(100, __FILE__, __LINE__);
  // A block this small is expected to come from the heap rather than the pool, since Find reports
  // no pool slot for it.
  Check(small != nullptr && jMemPool::Find(small) < 0, "a 100-byte block comes from the heap");
  jFree(small, __FILE__, __LINE__);
  for (void* block : blocks) jFree(block, __FILE__, __LINE__);
  // The backing path is taken from the stats read while the pool was open, so the file can still
  // be tested after the pool has closed.
  Check(!jMemPool::GetStats().open && !platform::FileExists(open.backingPath),
        "last block freed: backing released and its file deleted");
  jMemPool::Destroy();
}

void Settings() {
  std::printf("settings records\n");
  OASettings settings;
  settings.AddSwitch(u"north_up", false);
  settings.AddText(u"subset_login", u"");
  const char16_t* scales[] = {u"1:5000", u"1:25000", u"1:100000"};
  settings.AddChoices(kOASettingSingleChoice, u"scale", scales, 3);
  // Names are matched without regard to case, so "North_Up" here and "NORTH_UP" below both reach
  // the record added as "north_up"; null text is expected to switch it from off to on.
  settings.SetFromText(u"North_Up", nullptr);
  settings.SetFromText(u"scale", u"1:25000");
  const OASettingRecord* northUp = settings.Find(u"NORTH_UP");
  Check(northUp != nullptr && northUp->switchValue == 1 && northUp->changed == 1,
        "\"North_Up\" toggled on and marked changed");
  const OASettingRecord* scale = settings.Find(u"scale");
  // FirstSelectedIndex counts from zero, so 1 is "1:25000".
  Check(scale != nullptr && OAChoiceList{scale->choices, scale->choiceCount}.FirstSelectedIndex() == 1,
        "\"scale\" set to its second choice");
  Check(settings.SetFromText(u"no_such_setting", u"1") == 0, "an unknown name is refused");
}

void LayersFile() {
  std::printf("name-value file \"layers\"\n");
  const std::u16string path = platform::PathJoin(platform::ProgramFolder(), u"layers");
  jNameValueFile layers;
  layers.Set(u"/maps/My City.dcm", 0x1f);
  layers.Set(u"/maps/Москва.dcm", 0xffffffffu);
  // The check expects this key, with backslashes and different case, to overwrite the first entry,
  // which is why the reread file holds two entries rather than three.
  layers.Set(u"\\maps\\MY CITY.dcm", 0x2f);
  Check(layers.Write(path) == 1, "written");
  jNameValueFile reread;
  Check(reread.Read(path) == 2, "read back: two entries");
  const int32_t city = reread.Find(u"My City.dcm");
  // The lookup uses only the file name in mixed case, so it only succeeds if the stored folder
  // part is ignored and the comparison folds Cyrillic case.
  const int32_t moscow = reread.Find(u"москва.DCM");
  Check(city >= 0 && reread.Entry(city)->value == 0x2f, "\"My City.dcm\" keeps its last value 2f");
  Check(moscow >= 0 && reread.Entry(moscow)->value == 0xffffffffu, "the Cyrillic name found without regard to case");
}

void Bookmarks() {
  std::printf("bookmarks and the view\n");
  const std::u16string path = platform::PathJoin(platform::ProgramFolder(), kBookmarksFileName);
  {
    ToolContext context;
    // Bookmarks take radians, so the degree values are multiplied by kRadiansPerDegree.
    context.AddBookmark(55.7539 * kRadiansPerDegree, 37.6208 * kRadiansPerDegree)
        ->SetName(u"Красная площадь");
    context.AddBookmark(48.8584 * kRadiansPerDegree, 2.2945 * kRadiansPerDegree)
        ->SetName(u"Tour Eiffel");
    Check(context.SaveBookmarks(path) == 1, "two bookmarks saved");
  }
  ToolContext context;
  Check(context.LoadBookmarks(path) == 1 && context.Bookmarks().Count() == 2, "loaded again");
  context.SetViewSize(480, 640);
  const jPointNode* first = context.Bookmarks().Head();
  const jGeoPoint centre{first->latitude, first->longitude};
  // For the 480 by 640 view, (240, 320) is its centre pixel, so the bookmark should land at the
  // midpoint of the extent, within 1e-4 radians.
  const jPoint middle{240, 320};
  Check(context.SetView(25000, &centre, &middle), "view centred on the first at 1:25000");
  const jGeoBox box = context.GetViewExtent();
  std::printf("  view: north %.5f west %.5f south %.5f east %.5f (degrees)\n",
              box.north / kRadiansPerDegree, box.west / kRadiansPerDegree,
              box.south / kRadiansPerDegree, box.east / kRadiansPerDegree);
  Check(std::fabs((box.north + box.south) / 2 - first->latitude) < 1e-4 &&
            std::fabs((box.west + box.east) / 2 - first->longitude) < 1e-4,
        "the bookmark lies in its middle");
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: enginecheck [--folder DIR]\n";
  toolcommon::ArgReader args(argc, argv);
  // Each --folder replaces the program folder, so the last one wins; help exits with 0 and an
  // unknown option or missing value exits with 2, both before any step runs.
  while (args.Next()) {
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::string folder;
    if (!args.Is("--folder")) {
      std::fprintf(stderr, "enginecheck: unknown option %s\n%s", args.Option().c_str(), kUsage);
      return 2;
    }
    if (!args.Value(folder)) {
      std::fprintf(stderr, "enginecheck: %s\n%s", args.Error().c_str(), kUsage);
      return 2;
    }
    platform::SetProgramFolder(platform::FromNativePath(folder));
  }
  std::printf("program folder %s\n", Utf8(platform::ProgramFolder()).c_str());
  MemoryPool();
  Settings();
  LayersFile();
  Bookmarks();
  // With no failures the format has no conversion, so the extra argument is ignored.
  std::printf(g_failures == 0 ? "all steps behaved\n" : "%d steps FAILED\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
