/*
 * Tests CTinyXMLDocument, a cursor over a parsed XML tree. SelectNode walks steps separated by
 * backslashes: from the root when the path starts with two backslashes, and from the cursor
 * otherwise. It caches absolute paths that are found and refreshes the attributes that
 * GetAttribute reads at every cursor move. PushCursor and PopCursor save and restore the cursor,
 * and RemoveChildren must drop cached and saved nodes that lie under the removed children. Further
 * tests cover the helpers for splitting, unescaping, entry decoding and depth, then loading
 * documents from package paths and the error each bad load gives.
 */
#include "ui/toolkit/skin/TinyXMLDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/skin/SkinPackBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace toolkit {
namespace {

// Three menus. main holds props and two items groups, with three and two item children, which the
// index tests count against.
constexpr char16_t kMenus[] =
    u"<skin>"
    u"<menu name='first'><items id='f'/></menu>"
    u"<menu name='main'><props layout='L'/><items id='m0'><item n='0'/><item n='1'/><item n='2'/></items>"
    u"<items id='m1'><item n='a'/><item n='b'/></items></menu>"
    u"<menu name='third'><items id='t'/></menu>"
    u"</skin>";

// Reads with - as the fallback, so a missing attribute is told apart from an empty one.
std::u16string Attr(CTinyXMLDocument& doc, const char16_t* name) { return doc.GetAttribute(name, u"-"); }

TEST(TinyXMLDocument, AbsoluteQueryFindsTheNamedMenuAndIsAnsweredFromTheCache) {
  CTinyXMLDocument doc;
  ASSERT_EQ(doc.Load(kMenus, false), S_OK);
  // The step menu:name=main picks the menu whose name attribute matches, and items then takes the
  // first items child, m0.
  EXPECT_EQ(doc.SelectNode(u"\\\\menu:name=main\\items", 0), S_OK);
  EXPECT_EQ(Attr(doc, u"id"), u"m0");
  EXPECT_EQ(doc.CachedPathCount(), 1u);
  doc.GoRoot();
  // Index 5 would fail every step; the cache does not look at it.
  EXPECT_EQ(doc.SelectNode(u"\\\\menu:name=main\\items", 5), S_OK);
  EXPECT_EQ(Attr(doc, u"id"), u"m0");
  // The cache is keyed by the exact text.
  EXPECT_EQ(doc.SelectNode(u"\\\\menu:name=MAIN\\items", 5), S_FALSE);
}

TEST(TinyXMLDocument, StepsAndIndexesFollowTheGrammar) {
  CTinyXMLDocument doc;
  ASSERT_EQ(doc.Load(kMenus, false), S_OK);
  ASSERT_EQ(doc.SelectNode(u"\\\\menu:name=Main", 0), S_OK);  // values ignore case
  EXPECT_EQ(doc.GetAttribute(u"name"), u"main");

  // Two relative steps with index 1: the second items, then its second item.
  doc.PushCursor();
  ASSERT_EQ(doc.SelectNode(u"items\\item", 1), S_OK);
  EXPECT_EQ(Attr(doc, u"n"), u"b");
  doc.PopCursor();

  // A step with a colon but no '=' is its bare tag.
  doc.PushCursor();
  ASSERT_EQ(doc.SelectNode(u"items:id", 0), S_OK);
  EXPECT_EQ(Attr(doc, u"id"), u"m0");

  // Three item children: index 3 is not found and the cursor stays.
  EXPECT_EQ(doc.SelectNode(u"item", 3), S_FALSE);
  EXPECT_EQ(Attr(doc, u"id"), u"m0");
  EXPECT_EQ(doc.SelectNode(u"item", 2), S_OK);
  EXPECT_EQ(Attr(doc, u"n"), u"2");
  doc.PopCursor();

  // A negative index fails a step without a test and passes the gate of one with a test.
  EXPECT_EQ(doc.SelectNode(u"items", -1), E_FAIL);
  doc.GoRoot();
  EXPECT_EQ(doc.SelectNode(u"menu:name=third", -1), S_OK);
  // The index gates attribute steps too: only three menus.
  doc.GoRoot();
  EXPECT_EQ(doc.SelectNode(u"menu:name=first", 3), S_FALSE);

  // An absolute path whose first step fails leaves the cursor on the root; empty steps never match.
  EXPECT_EQ(doc.SelectNode(u"\\\\nothing\\items", 0), S_FALSE);
  EXPECT_EQ(doc.GetName(), u"skin");
  EXPECT_EQ(doc.SelectNode(u"\\\\menu:name=main\\\\items", 0), S_FALSE);
  EXPECT_EQ(doc.SelectNode(u"\\\\", 0), S_FALSE);
  EXPECT_EQ(doc.CachedPathCount(), 1u);  // only the path that was found
}

TEST(TinyXMLDocument, NameAttributeIsUnescapedButMapsKeepTheStoredText) {
  CTinyXMLDocument doc;
  ASSERT_EQ(doc.Load(u"<r><e name='a\\\\b\\:c\\' other='x\\\\y'/></r>", false), S_OK);
  ASSERT_EQ(doc.SelectNode(u"e", 0), S_OK);
  EXPECT_EQ(doc.GetAttribute(u"name"), u"a\\b:c");
  EXPECT_EQ(doc.GetAttribute(u"NAME", u"d"), u"d");  // the map's keys are exact
  EXPECT_EQ(doc.GetAttribute(u"other"), u"x\\\\y");
  // The attribute map holds the text as stored; only GetAttribute of name unescapes it.
  EXPECT_EQ(doc.GetAttributes().GetString(u"name"), u"a\\\\b\\:c\\");
  EXPECT_EQ(UnescapeName(u"\\"), u"");
}

TEST(TinyXMLDocument, CursorMovesRefreshTheAttributes) {
  CTinyXMLDocument doc;
  ASSERT_EQ(doc.Load(u"<r v='root'><a v='1' n='5'/><b v='2'/></r>", false), S_OK);
  EXPECT_EQ(Attr(doc, u"v"), u"root");
  ASSERT_EQ(doc.SelectNode(u"a", 0), S_OK);
  EXPECT_EQ(Attr(doc, u"v"), u"1");
  EXPECT_EQ(doc.GetIntAttribute(u"n", 0), 5);
  EXPECT_EQ(doc.GoParent(), S_OK);
  EXPECT_EQ(Attr(doc, u"v"), u"root");
  // SetAttribute writes to the node, and the refreshed attributes show the new value at once.
  EXPECT_EQ(doc.SetAttribute(u"v", u"changed"), S_OK);
  EXPECT_EQ(Attr(doc, u"v"), u"changed");
  // With true, AddChild moves the cursor onto the new child, which has no attributes yet.
  EXPECT_EQ(doc.AddChild(u"c", true), S_OK);
  EXPECT_EQ(doc.GetName(), u"c");
  EXPECT_EQ(Attr(doc, u"v"), u"-");
  doc.GoRoot();
  int32_t count = -1;
  EXPECT_EQ(doc.CountChildren(u"c", &count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(doc.CountChildren(u"c", nullptr), E_POINTER);

  // The root has no parent to go to; an empty stack pops nothing.
  EXPECT_EQ(doc.GoParent(), S_FALSE);
  EXPECT_EQ(doc.PopCursor(), S_FALSE);
  EXPECT_EQ(doc.GetName(), u"r");

  // A document with nothing loaded answers E_POINTER to every cursor call and gives an empty name.
  CTinyXMLDocument empty;
  EXPECT_EQ(empty.GoRoot(), E_POINTER);
  EXPECT_EQ(empty.GoParent(), E_POINTER);
  EXPECT_EQ(empty.SelectNode(u"a", 0), E_POINTER);
  EXPECT_EQ(empty.RemoveChildren(), E_POINTER);
  EXPECT_EQ(empty.SetAttribute(u"a", u"b"), E_POINTER);
  EXPECT_EQ(empty.GetName(), u"");
}

TEST(TinyXMLDocument, WrapperOverAForeignNodeReadsItAndFindsItsRoot) {
  CTinyXMLDocument doc;
  ASSERT_EQ(doc.Load(kMenus, false), S_OK);
  ASSERT_EQ(doc.SelectNode(u"\\\\menu:name=third", 0), S_OK);
  // A view built over another document's node reads that node's attributes, and GoRoot climbs from
  // it to the tree's root.
  CTinyXMLDocument view(doc.GetNode());
  EXPECT_EQ(view.GetAttribute(u"name"), u"third");
  EXPECT_EQ(view.GoRoot(), S_OK);
  EXPECT_EQ(view.GetName(), u"skin");
}

TEST(TinyXMLDocument, RemoveChildrenNeverLeavesACachedOrSavedNodeBehind) {
  CTinyXMLDocument doc;
  ASSERT_EQ(doc.Load(kMenus, false), S_OK);
  // The cache entry and the pushed cursor both point at the first items under main, which
  // RemoveChildren on main takes away.
  ASSERT_EQ(doc.SelectNode(u"\\\\menu:name=main\\items", 0), S_OK);
  doc.PushCursor();  // a saved cursor inside what will go
  ASSERT_EQ(doc.SelectNode(u"\\\\menu:name=main", 0), S_OK);
  ASSERT_EQ(doc.RemoveChildren(), S_OK);
  EXPECT_EQ(doc.CachedPathCount(), 0u);
  int32_t count = -1;
  doc.CountChildren(u"items", &count);
  EXPECT_EQ(count, 0);
  // Under ASan a dangling node would be reported here.
  EXPECT_EQ(doc.SelectNode(u"\\\\menu:name=main\\items", 0), S_FALSE);
  // The saved cursor comes back on main, the node whose children were removed.
  EXPECT_EQ(doc.PopCursor(), S_OK);
  EXPECT_EQ(doc.GetAttribute(u"name"), u"main");
}

TEST(TinyXMLDocument, SplitStringKeepsEveryEmptyPiece) {
  struct Case {
    const char16_t* text;
    const char16_t* separator;
    std::vector<std::u16string> pieces;
  } cases[] = {
      {u"", u"\\", {u""}},
      {u"a\\b", u"\\", {u"a", u"b"}},
      {u"a\\", u"\\", {u"a", u""}},
      {u"a\\\\b", u"\\", {u"a", u"", u"b"}},
      {u"a::b", u"::", {u"a", u"b"}},
      {u"a\\b", nullptr, {u"a\\b"}},
      {u"a\\b", u"", {u"a\\b"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The stale piece checks that SplitString replaces the output instead of appending to it.
    std::vector<std::u16string> out{u"stale"};
    EXPECT_EQ(SplitString(cases[i].text, cases[i].separator, &out), S_OK);
    EXPECT_EQ(out, cases[i].pieces) << "case " << i;
  }
  EXPECT_EQ(SplitString(u"a", u"\\", nullptr), E_POINTER);
}

TEST(TinyXMLDocument, EntryTextDropsAnOddByteAndTheByteOrderMark) {
  // Five bytes hold two UTF-16LE characters and an odd trailing byte, which is dropped.
  const uint8_t five[] = {'<', 0, 'a', 0, '/'};
  EXPECT_EQ(DecodeUtf16Entry(five, sizeof five), u"<a");
  // FF FE at the start is the little-endian byte order mark and is not part of the text.
  const uint8_t bom[] = {0xFF, 0xFE, 'x', 0};
  EXPECT_EQ(DecodeUtf16Entry(bom, sizeof bom), u"x");
  // Only nested elements count. The > inside the quoted attribute and the <d> inside the comment
  // add nothing, so a holding b and c gives 2.
  EXPECT_EQ(ElementDepth("<a><b/><c x='>'><!-- <d> --></c></a>"), 2);
}

TEST(TinyXMLDocument, BadTextsFailWithTheLibrarysError) {
  CTinyXMLDocument doc;
  EXPECT_EQ(doc.Load(u"<a><b></a>", false), S_FALSE);
  EXPECT_TRUE(doc.Error());
  // A failed load leaves no node to read.
  EXPECT_EQ(doc.GetNode(), nullptr);
  EXPECT_EQ(doc.Load(u"", false), S_FALSE);
  EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
  std::u16string deep;
  // kMaxElementDepth + 1 nested opens, one past the limit, are refused. The good load after it
  // succeeds, so an earlier failure does not spoil the document.
  for (int i = 0; i <= kMaxElementDepth; ++i) deep += u"<a>";
  EXPECT_EQ(doc.Load(deep, false), S_FALSE);
  EXPECT_EQ(doc.Load(u"<ok/>", false), S_OK);
}

class PackageDocument : public ::testing::Test {
 protected:
  void TearDown() override { CloseResourcePackage(); }
  testsupport::ScopedProgramFolder folder;
};

TEST_F(PackageDocument, EntriesLoadThroughThePackagePath) {
  testsupport::SkinPackBuilder pack;
  // huge.xml holds one byte, but its size in the archive directory is declared as 0xFFFFFFFF.
  pack.AddXml("xml/a.xml", "<skin><menu name='m'/></skin>")
      .AddXml("xml/nobom.xml", "<?xml version='1.0' encoding='UTF-16'?><r>\xd0\x96</r>", false)
      .AddRaw("xml/empty.xml", "")
      .AddRaw("xml/five.xml", std::string("<\0a\0/", 5))
      .AddRaw("xml/huge.xml", "<")
      .DeclareSize("xml/huge.xml", 0xFFFFFFFFu);
  ASSERT_TRUE(pack.WriteTo(folder.File(kLangPackName)));

  CTinyXMLDocument doc;
  // With true the argument is a package path (the pack name, a backslash, then the entry path);
  // with false it is the XML text itself.
  ASSERT_EQ(doc.Load(u"LangPack.rsr\\xml/a.xml", true), S_OK);
  EXPECT_EQ(doc.SelectNode(u"\\\\menu:name=m", 0), S_OK);
  ASSERT_EQ(doc.Load(u"LangPack.rsr\\XML/NOBOM.xml", true), S_OK);  // names ignore case
  EXPECT_STREQ(doc.RootElement()->GetText(), "\xd0\x96");

  EXPECT_EQ(doc.Load(u"LangPack.rsr\\xml/empty.xml", true), S_FALSE);
  EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
  EXPECT_THAT(doc.ErrorDesc(), ::testing::StartsWith("Error document empty"));

  // Two characters "<a": a parse error, not an open or empty-document one.
  EXPECT_EQ(doc.Load(u"LangPack.rsr\\xml/five.xml", true), S_FALSE);
  EXPECT_NE(doc.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
  EXPECT_NE(doc.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);

  // Each of these fails to open: a size too large to read, a missing entry, a non-ASCII entry
  // name, a missing pack, and a pack path with no entry or an empty one.
  for (const char16_t* path : {u"LangPack.rsr\\xml/huge.xml", u"LangPack.rsr\\xml/missing.xml",
                               u"LangPack.rsr\\xml/\u00e4.xml", u"Missing.rsr\\xml/a.xml",
                               u"LangPack.rsr", u"LangPack.rsr\\"}) {
    EXPECT_EQ(doc.Load(path, true), S_FALSE);
    EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_THAT(doc.ErrorDesc(), ::testing::StartsWith("Failed to open file"));
  }
}

}  // namespace
}  // namespace toolkit
