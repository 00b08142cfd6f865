// The tree keeps its layers: no source file includes a header of a layer above its own. The
// order is docs/BUILD.md's, so the list a newcomer reads is the list that is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir{ORTNAV_SOURCE_DIR};

std::vector<std::string> ReadmeLayers() {
  std::ifstream in(kSourceDir / "docs" / "BUILD.md");
  std::vector<std::string> layers;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      inside = line == "```layers";
    } else if (line.rfind("```", 0) == 0) {
      break;
    } else if (!line.empty()) {
      layers.push_back(line);
    }
  }
  return layers;
}

// The index of the layer a path (relative to the checkout, '/'-separated) belongs to: the
// longest listed folder it lies in, or -1 outside every layer.
int LayerOf(const std::vector<std::string>& layers, const std::string& path) {
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string folder = layers[i] + "/";
    if (path.rfind(folder, 0) == 0 && folder.size() > bestLength) {
      best = static_cast<int>(i);
      bestLength = folder.size();
    }
  }
  return best;
}

// The file an include names, relative to the checkout, as the compiler finds it: beside the
// including file first, then from the top of the tree (the one include folder).
std::string ResolveInclude(const std::string& file, const std::string& include) {
  const fs::path beside = (fs::path(file).parent_path() / include).lexically_normal();
  if (fs::exists(kSourceDir / beside)) return beside.generic_string();
  return include;
}

std::vector<std::string> SourcesUnder(const std::string& top) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / top)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
      files.push_back(fs::relative(entry.path(), kSourceDir).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The folders that hold the program's own code; tests, benchmarks and fuzz targets sit above
// everything and may include any layer.
const char* const kCodeFolders[] = {"platform", "engine", "host", "ui", "traffic", "shell",
                                    "relief3d", "tools"};

TEST(LayerOrder, TheReadmeListsEveryCodeFolder) {
  const auto layers = ReadmeLayers();
  ASSERT_GE(layers.size(), 8u) << "no ```layers block in docs/BUILD.md";
  for (const char* top : kCodeFolders) {
    for (const auto& file : SourcesUnder(top)) {
      EXPECT_GE(LayerOf(layers, file), 0) << file << " lies in no layer of docs/BUILD.md's list";
    }
  }
}

TEST(LayerOrder, NoFileIncludesAHigherLayer) {
  const auto layers = ReadmeLayers();
  ASSERT_FALSE(layers.empty());
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::ostringstream faults;
  size_t checked = 0;
  for (const char* top : kCodeFolders) {
    for (const auto& file : SourcesUnder(top)) {
      const int own = LayerOf(layers, file);
      std::ifstream in(kSourceDir / file);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) {
          continue;
        }
        const int target = LayerOf(layers, ResolveInclude(file, match[1].str()));
        ++checked;
        if (target > own) {
          faults << file << ":" << number << " includes " << match[1].str() << " (layer "
                 << layers[target] << " lies above " << layers[own] << ")\n";
        }
      }
    }
  }
  EXPECT_GT(checked, 1000u);
  EXPECT_EQ(faults.str(), "");
}

TEST(LayerOrder, AnIncludeIsFoundBesideTheFileFirst) {
  struct Case {
    const char* file;
    const char* include;
    const char* found;
  } const cases[] = {
      {"engine/draw/route/jRouteLineFile.cpp", "jRouteFileNumbers.h",
       "engine/draw/route/jRouteFileNumbers.h"},
      {"engine/draw/route/jRouteLineFile.cpp", "../../core/geometry/jTrig.h",
       "engine/core/geometry/jTrig.h"},
      {"engine/draw/route/jRouteLineFile.cpp", "engine/core/geometry/jTrig.h",
       "engine/core/geometry/jTrig.h"},
      {"engine/draw/route/jRouteLineFile.cpp", "gtest/gtest.h", "gtest/gtest.h"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveInclude(c.file, c.include), c.found) << c.file << " " << c.include;
  }
}

TEST(LayerOrder, APathBelongsToItsLongestListedFolder) {
  const std::vector<std::string> layers = {"platform", "engine/core", "engine/draw", "host"};
  EXPECT_EQ(LayerOf(layers, "engine/draw/painter/jCellPainter.h"), 2);
  EXPECT_EQ(LayerOf(layers, "platform/files/Path.h"), 0);
  EXPECT_EQ(LayerOf(layers, "engine/coreish/X.h"), -1);
  EXPECT_EQ(LayerOf(layers, "gtest/gtest.h"), -1);
}

}  // namespace
