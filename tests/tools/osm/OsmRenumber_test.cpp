// The copy of an extract whose ids run from 1, written in mapgen's own pass (OsmRenumber): every
// object and reference numbered exactly as "osmium renumber" numbers it, since the maps of a set
// must not depend on which wrote the copy; the nodes counted as the plan's own pass counts them;
// and a file out of order refused with words that say so.
#include <gtest/gtest.h>

#include <osmium/io/any_input.hpp>
#include <osmium/osm.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/osm/set/OsmDensity.h"
#include "tools/mapgen/osm/set/OsmExtract.h"
#include "tools/mapgen/osm/set/OsmRenumber.h"

namespace {

const std::string kMonaco = MONACO_OSM_PBF;

// Every object of a file in its order, one line each: type, id, position, tags, node references
// and members with their roles.
std::vector<std::string> Objects(const std::string& path) {
  std::vector<std::string> lines;
  osmium::io::Reader reader{osmium::io::File{path}, osmium::osm_entity_bits::nwr,
                            osmium::io::read_meta::no};
  while (osmium::memory::Buffer buffer = reader.read()) {
    for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
      std::ostringstream line;
      line << osmium::item_type_to_char(object.type()) << object.id();
      if (object.type() == osmium::item_type::node) {
        const osmium::Location at = static_cast<const osmium::Node&>(object).location();
        line << " @" << at.x() << "," << at.y();
      }
      for (const osmium::Tag& tag : object.tags()) line << " " << tag.key() << "=" << tag.value();
      if (object.type() == osmium::item_type::way) {
        line << " N";
        for (const osmium::NodeRef& ref : static_cast<const osmium::Way&>(object).nodes()) {
          line << " " << ref.ref();
        }
      }
      if (object.type() == osmium::item_type::relation) {
        line << " M";
        for (const osmium::RelationMember& member :
             static_cast<const osmium::Relation&>(object).members()) {
          line << " " << osmium::item_type_to_char(member.type()) << member.ref() << "@"
               << member.role();
        }
      }
      lines.push_back(line.str());
    }
  }
  reader.close();
  return lines;
}

// A run of ids made together, crowded into one bucket of the look-up, and one node far off that
// sets the buckets' width; the way names the run's ends, its middle, and ids the file lacks just
// before and after the run and between the two.
std::string CrowdedFile() {
  std::ostringstream opl;
  for (int i = 0; i < 300; ++i) opl << "n" << 100000 + i * (i < 200 ? 1 : 3) << " x7.41 y43.73\n";
  opl << "n20000000000 x7.42 y43.74\n";
  opl << "w1 Nn100000,n100199,n100200,n100201,n99999,n100100,n100797,n100798,n100799,"
         "n100897,n100898,n101000,n5000000000,n20000000000,n20000000001,n100050,n99999\n";
  return opl.str();
}

// Nodes with ids as sparse as a tiling's (copies 10^10 apart), ways through nodes near and far
// in the file and through nodes it lacks, and relations naming later, earlier and absent
// relations: enough ids that the look-up's buckets are many and uneven.
std::string SparseFile() {
  std::ostringstream opl;
  std::vector<int64_t> nodes;
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xffff;
  };
  for (int copy = 0; copy < 6; ++copy) {
    int64_t id = int64_t{10000000000} * copy + 1 + next() * (copy % 2 == 0 ? 1 : 9000);
    for (int i = 0; i < 700; ++i) {
      nodes.push_back(id);
      opl << "n" << id << " x7." << (4000 + i) << " y43." << (7000 + copy * 10 + i % 10) << "\n";
      id += 1 + (i % 7 == 0 ? int64_t{next() % 64} * 50000 : int64_t{next() % 5});
    }
  }
  for (int way = 1; way <= 400; ++way) {
    opl << "w" << int64_t{way} * 977 << " Thighway=residential N";
    const int length = 2 + next() % 12;
    size_t at = next() * 65536u % nodes.size();
    for (int i = 0; i < length; ++i) {
      int64_t ref = nodes[at];
      if (next() % 9 == 0) ref += 1;  // one the file lacks, maybe met again
      if (next() % 4 == 0)
        at = next() % nodes.size();  // a jump
      else
        at = (at + 1 + next() % 3) % nodes.size();  // the next few
      opl << (i == 0 ? "n" : ",n") << ref;
    }
    opl << "\n";
  }
  for (int relation = 1; relation <= 60; ++relation) {
    opl << "r" << int64_t{relation} * 31 << " Ttype=multipolygon M";
    opl << "w" << (1 + next() % 400) * 977 << "@outer,w" << (1 + next() % 500) * 977 << "@inner";
    opl << ",r" << (1 + next() % 80) * 31 << "@,n" << nodes[next() % nodes.size()] + 2 << "@label";
    opl << "\n";
  }
  return opl.str();
}

struct Case {
  const char* name;
  std::string opl;
};

class OsmRenumberTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return m_folder.NativePath() + name; }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = Path(name);
    EXPECT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(path), text));
    return path;
  }

  // The copy osmium itself writes.
  std::string ByOsmium(const std::string& input, const std::string& name) const {
    const std::string output = Path(name);
    std::string error;
    EXPECT_TRUE(osmimport::RunProgram(
        {osmimport::kOsmiumProgram, "renumber", "--overwrite", "--no-progress", "--output-format",
         osmimport::kOsmScratchFormat, "--output", output, "--", input},
        Path("osmium.log"), &error))
        << error;
    return output;
  }

  testsupport::TempFolder m_folder;
};

TEST_F(OsmRenumberTest, NumbersAsOsmiumDoes) {
  const std::vector<Case> cases = {
      {"plain",
       "n5 x7.41 y43.73\nn9 x7.42 y43.74\nn12 x7.43 y43.73\n"
       "w3 Thighway=primary,name=A Nn5,n9,n12\nw8 Nn12,n5\n"
       "r4 Ttype=route Mw3@,w8@,n9@stop\n"},
      {"references the file lacks",
       "n10 x7.41 y43.73\nn20 x7.42 y43.74\nn30 x7.43 y43.73\n"
       "w1 Nn10,n25,n20,n99,n30,n25\nw2 Nn5,n99,n10\n"
       "r1 Mw7@,n25@,n77@,w2@,w7@\n"},
      {"relations naming later, earlier and absent relations",
       "n1 x7.41 y43.73\nw1 Nn1,n1\n"
       "r10 Mr30@sub,r900@,w1@\nr20 Mr10@,r5@\nr30 Mr20@,r900@,r10@\n"},
      {"new objects' negative ids",
       "n-1 x7.41 y43.73\nn-2 x7.42 y43.74\nn7 x7.43 y43.73\n"
       "w-1 Nn-2,n7,n-3\nw4 Nn7,n-1\nr-1 Mw-1@,w4@,r2@\nr2 Mr-1@\n"},
      {"no relations", "n3 x7.41 y43.73\nn4 x7.42 y43.74\nw9 Nn3,n4,n5\n"},
      {"sparse ids", SparseFile()},
      {"ids crowding a bucket", CrowdedFile()},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = "case" + std::to_string(number++);
    const std::string input = Write(stem + ".opl", c.opl);
    const std::string ours = Path(stem + "-ours.osm.pbf");
    std::string error;
    ASSERT_TRUE(osmimport::RenumberOsm(input, ours, nullptr, &error)) << error;
    const std::vector<std::string> expected = Objects(ByOsmium(input, stem + "-osmium.osm.pbf"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Objects(ours), expected);
  }
}

TEST_F(OsmRenumberTest, MonacoAsOsmiumNumbersItAndCountedAsThePlansPass) {
  const std::string ours = Path("monaco-ours.osm.pbf");
  osmimport::OsmDensity counted;
  std::string error;
  ASSERT_TRUE(osmimport::StartOsmDensity(kMonaco, &counted, &error)) << error;
  ASSERT_TRUE(osmimport::RenumberOsm(kMonaco, ours, &counted, &error)) << error;
  EXPECT_EQ(Objects(ours), Objects(ByOsmium(kMonaco, "monaco-osmium.osm.pbf")));

  osmimport::OsmDensity alone;
  ASSERT_TRUE(osmimport::CountOsmNodes(kMonaco, &alone, &error)) << error;
  EXPECT_GT(alone.nodes, 10000);
  EXPECT_EQ(counted.nodes, alone.nodes);
  EXPECT_EQ(counted.box.west, alone.box.west);
  EXPECT_EQ(counted.box.north, alone.box.north);
  EXPECT_EQ(counted.counts, alone.counts);
}

TEST_F(OsmRenumberTest, AFileOutOfOrderIsRefused) {
  const std::vector<Case> cases = {
      {"a node after a way", "n1 x7.41 y43.73\nw1 Nn1,n2\nn2 x7.42 y43.74\n"},
      {"nodes out of order", "n2 x7.41 y43.73\nn1 x7.42 y43.74\n"},
      {"a relation twice", "n1 x7.41 y43.73\nr1 Mn1@\nr1 Mn1@\n"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Write("bad" + std::to_string(number++) + ".opl", c.opl);
    std::string error;
    EXPECT_FALSE(osmimport::RenumberOsm(input, Path("bad.osm.pbf"), nullptr, &error));
    EXPECT_NE(error.find(input), std::string::npos) << error;
    EXPECT_NE(error.find("osmium sort"), std::string::npos) << error;
  }
}

}  // namespace
