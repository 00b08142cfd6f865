/*
 * Checks how a T9 character map is built from a skin document and then applied to text. The first
 * test loads a hand-built skin into a local map and checks which menus and items contribute. The
 * second lets the language manager fill the process-wide map, loads a second document on top of
 * it, and then empties it. The guard clears the process-wide map around the second test so its
 * mappings do not reach other tests.
 */
#include "ui/toolkit/T9CharMap.h"

#include <gtest/gtest.h>

#include "tests/support/PhoneKeypad.h"
#include "ui/toolkit/LangManager.h"
#include "ui/toolkit/SkinStatus.h"

namespace toolkit {
namespace {

// Empties the process-wide map both when it is created and when it is destroyed, so the test
// holding it starts and ends with no mappings.
class T9MapGuard {
 public:
  T9MapGuard() { ClearT9CharMap(); }
  ~T9MapGuard() { ClearT9CharMap(); }
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; a failed load still returns the document.
std::unique_ptr<CTinyXMLDocument> Parse(const std::u16string& text) {
  auto doc = std::make_unique<CTinyXMLDocument>();
  EXPECT_EQ(doc->Load(text, false), S_OK);
  return doc;
}

TEST(T9CharMap, KeysMapTheirCharactersToTheirFirstLetterUpperCased) {
  CLangManager manager;
  // Only the menu named like a language's T9 keyboard contributes, with type kbd in any case and
  // t9='1'. 'plain' has t9='0', 'unknown' belongs to no language and 'T9' is a list, so the
  // letters p to u stay out of the expected map.
  auto doc = Parse(
      u"<skin><langlist name=''><lang id='1' kbd='T9'/><lang id='2' kbd='plain'/></langlist>"
      u"<menu name='t9' type='KBD' t9='1'><items>"
      u"<item name='abc'/><item name='DEF'/><item name='2\\x'/><item name=''/><item/>"
      u"</items></menu>"
      u"<menu name='plain' type='kbd' t9='0'><items><item name='pq'/></items></menu>"
      u"<menu name='unknown' type='kbd' t9='1'><items><item name='rs'/></items></menu>"
      u"<menu name='T9' type='list' t9='1'><items><item name='tu'/></items></menu>"
      u"</skin>");
  ASSERT_EQ(manager.Load(*doc), S_OK);
  T9CharMap map;
  TiXmlNode* before = doc->GetNode();
  EXPECT_EQ(LoadT9CharMap(map, *doc, &manager), S_OK);
  // Loading must leave the document's current node where it was.
  EXPECT_EQ(doc->GetNode(), before);
  // Each character of an item maps to the item's first character in upper case: 'abc' sends a, b
  // and c to 'A', and 'DEF' adds no lower-case d. The name '2\\x' gives 2 and x but not the
  // backslash, and the empty and missing names add nothing.
  const T9CharMap expected = {{u'a', u'A'}, {u'b', u'A'}, {u'c', u'A'},
                              {u'D', u'D'}, {u'E', u'D'}, {u'F', u'D'},  // capitals only
                              {u'2', u'2'}, {u'x', u'2'}};  // the name unescaped
  EXPECT_EQ(map, expected);
  std::u16string text = u"bad Face";
  // Mapped characters are replaced and the rest kept: b, a, F, a, c become A, A, D, A, A, while d,
  // e and the space stay.
  MapT9Chars(map, text);
  EXPECT_EQ(text, u"AAd DAAe");
}

TEST(T9CharMap, LaterDocumentsAddAndOverwrite) {
  T9MapGuard guard;
  CLangManager manager;
  auto first = Parse(testsupport::PhoneKeypadSkin());
  ASSERT_EQ(manager.Load(*first), S_OK);  // the manager's own loading fills the process's map
  // Each letter becomes its keypad digit (L 5, e 3, n 6, i 4, a 2); Cyrillic letters are mapped as
  // well and the space is kept.
  EXPECT_EQ(MapT9Text(u"Lenina"), u"536462");
  EXPECT_EQ(MapT9Text(u"Ленина улица"), u"435452 64472");
  auto second = Parse(
      u"<skin><menu name='T9' type='kbd' t9='1'><items><item name='Lz'/></items></menu></skin>");
  // The second document maps L and z to 'L', overwriting L's digit, while e and n keep the digits
  // from the first document.
  ASSERT_EQ(LoadT9CharMap(GetT9CharMap(), *second, &manager), S_OK);
  EXPECT_EQ(MapT9Text(u"Lenz"), u"L36L");
  ClearT9CharMap();
  // Once the map is cleared no character is mapped, so text comes back unchanged.
  EXPECT_EQ(MapT9Text(u"Lenina"), u"Lenina");
}

}  // namespace
}  // namespace toolkit
