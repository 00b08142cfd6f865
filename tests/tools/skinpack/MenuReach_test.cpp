// The main menu's walk from the start screen over a small skin: which screens and commands a
// user reaches, by item cells, literal cells, page links and the menu's own moves.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>

#include "tools/skinpack/MenuReach.h"

namespace {

constexpr const char* kSkin = R"(<skin>
  <menu name="StartUp1"><props layout="two"/><items>
    <item name="allscreens"/><item name="fin_favorites"/><item name="beyond_the_cells"/></items></menu>
  <menu name="mainscreens"><props layout="two"/><items><item name="finish"/><item name="@alias"/></items></menu>
  <menu name="finish"><props layout="lit" nextmenu="page2"/><items/></menu>
  <menu name="page2"><props layout="two" prevmenu="finish"/><items><item name="upright_only"/><item name="lying_only"/></items></menu>
  <menu name="Favorites"><props layout="none"/><items/></menu>
  <menu name="QuickMenuSet"><props layout="two"/><items><item name="set_cmd"/></items></menu>
  <menu name="unlinked"><props layout="two"/><items><item name="never"/></items></menu>
  <layout name="two_vert"><table><tr><td invoke="icon1_invoke"/><td invoke="icon2_invoke"/></tr></table></layout>
  <layout name="two_hor"><table invoke="icon2_invoke"/></layout>
  <layout name="lit_vert"><table><tr><td invoke="s_quickmenu"/><td invoke="secret_hidden"/><td invoke="icon9_invoke"/></tr></table></layout>
  <layout name="lit_hor"><table><tr><td invoke="s_quickmenu"/></tr></table></layout>
</skin>)";

class MenuReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_doc.Parse(kSkin);
    ASSERT_FALSE(m_doc.Error()) << m_doc.ErrorDesc();
    for (const TiXmlElement* e = m_doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
      (std::string(e->Value()) == "menu" ? m_menus : m_layouts)[e->Attribute("name")] = e;
    }
    m_skin.menu = [this](const std::string& n) { return Get(m_menus, n); };
    m_skin.layout = [this](const std::string& n) { return Get(m_layouts, n); };
    m_skin.text = [](const std::string& t) {
      if (t == "@alias") return std::string("aliased_command");
      return t.size() > 1 && t[0] == '@' ? t.substr(1) : t;
    };
    m_skin.screenList = {"finish", "page2"};
  }
  static const TiXmlElement* Get(const std::map<std::string, const TiXmlElement*>& m, const std::string& n) {
    auto found = m.find(n);
    return found == m.end() ? nullptr : found->second;
  }

  TiXmlDocument m_doc;
  std::map<std::string, const TiXmlElement*> m_menus, m_layouts;
  skinpack::MenuSkin m_skin;
};

TEST_F(MenuReachTest, UprightScreensReachWhatTheirCellsAndPagesLeadTo) {
  const std::set<std::string> reached = skinpack::ReachFromStartScreen(m_skin, "_vert");
  // "allscreens" shows mainscreens, whose items show finish and give the text an "@" item
  // names; finish's page link shows page2;
  // finish's literal cell opens the quick-slot editor; "fin_favorites" shows Favorites.
  for (const char* name : {"STARTUP1", "ALLSCREENS", "MAINSCREENS", "FINISH", "PAGE2", "UPRIGHT_ONLY", "LYING_ONLY",
                           "S_QUICKMENU", "QUICKMENUSET", "SET_CMD", "FIN_FAVORITES", "FAVORITES", "ALIASED_COMMAND"}) {
    EXPECT_TRUE(reached.count(name)) << name;
  }
  // An item past the layout's cells, a hidden cell, a cell past the items and a screen nothing
  // names are out of reach.
  for (const char* name : {"BEYOND_THE_CELLS", "SECRET_HIDDEN", "UNLINKED", "NEVER", "@ALIAS"}) {
    EXPECT_FALSE(reached.count(name)) << name;
  }
}

TEST_F(MenuReachTest, LyingScreensReachOnlyWhatTheirOwnLayoutsShow) {
  const std::set<std::string> reached = skinpack::ReachFromStartScreen(m_skin, "_hor");
  // The lying start screen shows only its second item: Favorites, not mainscreens.
  EXPECT_TRUE(reached.count("FAVORITES"));
  EXPECT_FALSE(reached.count("MAINSCREENS"));
  EXPECT_FALSE(reached.count("FINISH"));
  EXPECT_FALSE(reached.count("UPRIGHT_ONLY"));
}

}  // namespace
