/*
 * Tests how skin documents build the T9 character map and how text is run through it. In the first
 * test only the 't9' menu is read: the 'plain' menu has t9='0', 'unknown' names no keyboard of the
 * language list, and 'T9' has type 'list'. Each character of each item name maps to that name's
 * first letter, upper-cased. The second test uses the process's shared map: the manager's own Load
 * fills it, a later document adds to it and overwrites entries, and ClearT9CharMap empties it.
 */
#include "ui/toolkit/search/T9CharMap.h"

#include <gtest/gtest.h>

#include "tests/support/skin/PhoneKeypad.h"
#include "tests/support/skin/T9MapGuard.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace toolkit {
namespace {

TEST(T9CharMap, KeysMapTheirCharactersToTheirFirstLetterUpperCased) {
  testsupport::T9MapGuard guard;
  CLangManager manager;
  CTinyXMLDocument doc;
  ASSERT_EQ(doc.Load(
      u"<skin><langlist name=''><lang id='1' kbd='T9'/><lang id='2' kbd='plain'/></langlist>"
      u"<menu name='t9' type='KBD' t9='1'><items>"
      u"<item name='abc'/><item name='DEF'/><item name='2\\x'/><item name=''/><item/>"
      u"</items></menu>"
      u"<menu name='plain' type='kbd' t9='0'><items><item name='pq'/></items></menu>"
      u"<menu name='unknown' type='kbd' t9='1'><items><item name='rs'/></items></menu>"
      u"<menu name='T9' type='list' t9='1'><items><item name='tu'/></items></menu>"
      u"</skin>", false), S_OK);
  ASSERT_EQ(manager.Load(doc), S_OK);
  T9CharMap map;
  TiXmlNode* before = doc.GetNode();
  EXPECT_EQ(LoadT9CharMap(map, doc, &manager), S_OK);
  // Loading must leave the document's current node where it was.
  EXPECT_EQ(doc.GetNode(), before);
  const T9CharMap expected = {{u'a', u'A'}, {u'b', u'A'}, {u'c', u'A'},
                              {u'D', u'D'}, {u'E', u'D'}, {u'F', u'D'},  // capitals only
                              {u'2', u'2'}, {u'x', u'2'}};  // the name unescaped
  EXPECT_EQ(map, expected);
  // Mapping is case-sensitive and leaves unmapped characters alone: 'b' and 'a' become 'A', 'F'
  // becomes 'D', while 'd', 'e' and the blank stay as they are, giving "AAd DAAe".
  std::u16string text = u"bad Face";
  MapT9Chars(map, text);
  EXPECT_EQ(text, u"AAd DAAe");
}

TEST(T9CharMap, LaterDocumentsAddAndOverwrite) {
  testsupport::T9MapGuard guard;
  CLangManager manager;
  CTinyXMLDocument first;
  ASSERT_EQ(first.Load(testsupport::PhoneKeypadSkin(), false), S_OK);
  ASSERT_EQ(manager.Load(first), S_OK);  // the manager's own loading fills the process's map
  EXPECT_EQ(MapT9Text(u"Lenina"), u"536462");
  EXPECT_EQ(MapT9Text(u"Ленина улица"), u"435452 64472");
  CTinyXMLDocument second;
  ASSERT_EQ(second.Load(u"<skin><menu name='T9' type='kbd' t9='1'><items><item name='Lz'/></items></menu></skin>",
                        false),
            S_OK);
  // The second document maps 'L' and 'z' to 'L', replacing the entry 'L' had from the keypad skin.
  ASSERT_EQ(LoadT9CharMap(GetT9CharMap(), second, &manager), S_OK);
  // A document without a root element leaves the map alone and says why.
  CTinyXMLDocument empty;
  EXPECT_NE(LoadT9CharMap(GetT9CharMap(), empty, &manager), S_OK);
  // 'e' and 'n' still map as the keypad skin set them, while 'L' and 'z' now map to 'L'. This also
  // shows that the failed load of the empty document changed nothing.
  EXPECT_EQ(MapT9Text(u"Lenz"), u"L36L");
  ClearT9CharMap();
  EXPECT_EQ(MapT9Text(u"Lenina"), u"Lenina");
}

}  // namespace
}  // namespace toolkit
