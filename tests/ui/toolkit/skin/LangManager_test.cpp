/*
 * Tests CLangManager. The manager owns adopted skin documents, and Load collects from each one its
 * per-language string tables, its named menus, layouts and control buttons, its keyboard lists,
 * language names and transliteration rules. A later document overrides texts and node
 * registrations from earlier ones. DropDocument removes a document's registrations, and Clear
 * forgets everything and resets the language to 0. GetText resolves '@' references through chains,
 * falls back to the language 0 table, and gives up after a step limit. ExpandMenuIcons turns a
 * menu's props and first twelve items into text keys.
 */
#include "ui/toolkit/skin/LangManager.h"

#include <gtest/gtest.h>

#include "ui/toolkit/skin/SkinStatus.h"

namespace toolkit {
namespace {

std::unique_ptr<CTinyXMLDocument> Parse(const std::u16string& text) {
  auto doc = std::make_unique<CTinyXMLDocument>();
  // Every document used here must parse, or the test fails at this point.
  EXPECT_EQ(doc->Load(text, false), S_OK);
  return doc;
}

// Loads text into manager as the pack walk does, keeping the document.
CTinyXMLDocument* Take(CLangManager& manager, const std::u16string& text) {
  // The manager takes ownership. The returned pointer is the one FindNode later reports as the
  // document that declared a node.
  CTinyXMLDocument* doc = manager.AdoptDocument(Parse(text));
  EXPECT_EQ(manager.Load(*doc), S_OK);
  return doc;
}

// Table 1251 holds a two-step chain ok -> yes, a reference back to its own key, an empty value, a
// plain value and a circle a <-> b. Table 0 serves as the fallback for languages that have no
// table.
constexpr char16_t kTexts[] =
    u"<skin><stringtable>"
    u"<table langid='1251'>"
    u"<string name='ok' value='@yes'/><string name='yes' value='\u0434\u0430'/>"
    u"<string name='x' value='@X'/><string name='blank' value=''/><string name='plain' value='P'/>"
    u"<string name='a' value='@b'/><string name='b' value='@a'/>"
    u"</table>"
    u"<table langid='0'><string name='ok' value='zero'/></table>"
    u"</stringtable></skin>";

TEST(LangManager, GetTextFollowsChainsAndFallsBack) {
  CLangManager manager;
  Take(manager, kTexts);
  manager.SetLanguage(1251);
  struct Case {
    const char16_t* text;
    int32_t language;
    const char16_t* def;
    std::u16string expected;
  } cases[] = {
      {u"@ok", 0, nullptr, u"\u0434\u0430"},  // "@ok" -> "@yes" -> the word
      {u"@x", 0, u"D", u"D"},                 // a self-reference
      {u"@x", 0, nullptr, u"x"},
      {u"@blank", 0, nullptr, u"blank"},      // empty is missing
      {u"@missing", 0, u"D", u"D"},
      {u"plain", 0, nullptr, u"plain"},       // no '@': unchanged though the key exists
      {u"", 0, u"D", u""},
      {u"@ok", 1252, nullptr, u"zero"},       // no table for 1252: language 0's
      {u"@a", 0, u"D", u"D"},                 // a two-key circle ends after the step limit
      {u"@a", 0, nullptr, u"a"},
  };
  // Language 0 means the current language (1251 here). An unresolved reference gives the default
  // when one is passed and otherwise the key without its '@'.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(manager.GetText(cases[i].text, cases[i].language, cases[i].def), cases[i].expected)
        << "case " << i;
  }
}

TEST(LangManager, LaterDocumentsReplaceTextsAndRegistrations) {
  CLangManager manager;
  CTinyXMLDocument* first = Take(manager,
      u"<skin><stringtable><table langid='1252'><string name='k' value='one'/></table></stringtable>"
      u"<menu name='main'/><layout name='L'/><menu name=''/></skin>");
  CTinyXMLDocument* second = Take(manager,
      u"<skin><stringtable><table langid='1252'><string name='k' value='two'/></table></stringtable>"
      u"<menu name='main'/><controlbuttons name='cb'/></skin>");
  // The second document's "main" menu replaces the first's registration, while "L", declared only
  // by the first document, still points there.
  EXPECT_EQ(manager.FindNode(u"menu", u"main"), second);
  EXPECT_EQ(manager.FindNode(u"layout", u"L"), first);
  EXPECT_EQ(manager.FindNode(u"controlbuttons", u"cb"), second);
  // An empty name or tag never matches, so the nameless menu was not registered.
  EXPECT_EQ(manager.FindNode(u"menu", u""), nullptr);
  EXPECT_EQ(manager.FindNode(u"", u"main"), nullptr);
  EXPECT_EQ(manager.GetText(u"@k", 1252), u"two");

  // The key is added to each language table that exists; no new language is created, as the id
  // list still holds only 1252.
  manager.SetTextAllLanguages(u"new", u"v");
  EXPECT_EQ(manager.GetText(u"@new", 1252), u"v");
  EXPECT_EQ(manager.GetLanguageIds(), std::vector<int32_t>{1252});

  manager.DropDocument(second);
  // After the drop there is no "main" at all; the first document's earlier registration is not
  // restored.
  EXPECT_EQ(manager.FindNode(u"menu", u"main"), nullptr);
  manager.SetLanguage(1252);
  manager.Clear();
  EXPECT_EQ(manager.DocumentCount(), 0u);
  EXPECT_EQ(manager.GetLanguage(), 0);
  EXPECT_EQ(manager.FindNode(u"layout", u"L"), nullptr);
  EXPECT_TRUE(manager.GetLanguageIds().empty());
}

// The default list, named '', has three keyboards; the one without an id gets id 0. The second
// list is stored under its upper-cased name "CAPS". Language 1251 has extfont='1' and 1252 has
// extfont='2'.
constexpr char16_t kLanguages[] =
    u"<skin>"
    u"<langlist name=''><lang id='1252' kbd='a'/><lang id='1251' kbd='b'/><lang kbd='c'/></langlist>"
    u"<langlist name='caps'><lang id='1252' kbd='A-CAP'/></langlist>"
    u"<langname id='1251' extfont='1' name='\u0420\u0443\u0441' sname='ru'/>"
    u"<langname id='1252' sname='en' extfont='2'/>"
    u"<translit><item name='\u0436x' value='zh'/><item name='' value='lost'/><item name='\u0430' value='a'/></translit>"
    u"</skin>";

TEST(LangManager, KeyboardsWrapWithinTheirList) {
  CLangManager manager;
  Take(manager, kLanguages);
  ASSERT_EQ(manager.LanguageLists().count(u"CAPS"), 1u);
  EXPECT_EQ(manager.LanguageLists().at(u"").size(), 3u);
  EXPECT_EQ(manager.LanguageLists().at(u"").back().id, 0);
  // Next and previous wrap within the keyboard's own list: after "c" comes "a", and before "a"
  // comes "c".
  EXPECT_EQ(manager.NextKeyboard(u"c"), u"a");
  EXPECT_EQ(manager.PrevKeyboard(u"a"), u"c");
  // Keyboard names match regardless of case: "A" finds "a", so "b" follows.
  EXPECT_EQ(manager.NextKeyboard(u"A"), u"b");
  EXPECT_EQ(manager.NextKeyboard(u"a-cap"), u"A-CAP");  // a list of one
  // An unknown keyboard gives the first of the default list going forward and the last going back.
  EXPECT_EQ(manager.NextKeyboard(u"unknown"), u"a");
  EXPECT_EQ(manager.PrevKeyboard(u"unknown"), u"c");
  EXPECT_TRUE(manager.IsKnownKeyboard(u"B"));
  EXPECT_FALSE(manager.IsKnownKeyboard(u"d"));
  ASSERT_NE(manager.FindKeyboard(u"b"), nullptr);
  EXPECT_EQ(manager.FindKeyboard(u"b")->id, 1251);

  CLangManager none;
  // A manager with no keyboards at all gives "alpha-en".
  EXPECT_EQ(none.NextKeyboard(u"x"), u"alpha-en");
}

TEST(LangManager, LanguageNamesGiveKeyboardNamesAndFonts) {
  CLangManager manager;
  Take(manager, kLanguages);
  // The name is "alpha-" plus the language's short name, then "-cap" and "-qwerty" when the flags
  // ask for them. An unknown id uses "en".
  EXPECT_EQ(manager.GetKeyboardName(1251, true, true), u"alpha-ru-cap-qwerty");
  EXPECT_EQ(manager.GetKeyboardName(999, true, true), u"alpha-en-cap-qwerty");
  EXPECT_EQ(manager.GetKeyboardName(1252, false, false), u"alpha-en");
  EXPECT_TRUE(manager.UsesExtFont(1251));
  EXPECT_FALSE(manager.UsesExtFont(1252));  // only 1 means yes
  EXPECT_FALSE(manager.UsesExtFont(7));
  ASSERT_NE(manager.FindLanguage(1251), nullptr);
  EXPECT_EQ(manager.FindLanguage(1251)->name, u"\u0420\u0443\u0441");

  std::u16string out;
  // A length of -1 converts the whole text. A character with no rule, here 'b', is copied
  // unchanged, and the result is 1 when a conversion happened.
  EXPECT_EQ(manager.Transliterate(u"\u0436\u0430b", -1, &out), 1);
  EXPECT_EQ(out, u"zhab");
  // A length of 1 converts only the first character.
  EXPECT_EQ(manager.Transliterate(u"\u0436\u0430b", 1, &out), 1);
  EXPECT_EQ(out, u"zh");
  // A null input or a null output gives 0.
  EXPECT_EQ(manager.Transliterate(nullptr, -1, &out), 0);
  EXPECT_EQ(manager.Transliterate(u"a", -1, nullptr), 0);
}

TEST(LangManager, ClearForgetsEverythingADocumentBrought) {
  CLangManager manager;
  Take(manager, kLanguages);
  Take(manager, kTexts);
  manager.SetLanguage(1251);
  manager.Clear();
  EXPECT_EQ(manager.GetLanguage(), 0);
  EXPECT_EQ(manager.DocumentCount(), 0u);
  EXPECT_TRUE(manager.GetLanguageIds().empty());
  EXPECT_TRUE(manager.LanguageLists().empty());
  EXPECT_TRUE(manager.LanguageNames().empty());
  EXPECT_EQ(manager.FindLanguage(1251), nullptr);
  EXPECT_FALSE(manager.HasTransliteration());

  // A later table converts only what it names; the earlier rules are gone.
  Take(manager, u"<skin><translit><item name='\u0436' value='J'/></translit></skin>");
  std::u16string out;
  EXPECT_EQ(manager.Transliterate(u"\u0436\u0430", -1, &out), 1);
  // Only the later rule applies, so 'ж' becomes "J" and the following character is kept as it was.
  EXPECT_EQ(out, u"J\u0430");
  // Loading the translit document does not bring back the language names that Clear removed.
  EXPECT_EQ(manager.LanguageNames().size(), 0u);
}

std::u16string MenuWithItems(int count) {
  // Builds a skin whose table sets curpalette to "day" and holds an "img" value that carries its
  // own "night:" section, plus a stale key. The "main" menu has props and `count` items named cmdN
  // with tip tipN and image iN, except item 2, whose image is "@img". The "bare" menu has no
  // items.
  std::u16string text =
      u"<skin><stringtable><table langid='1252'><string name='curpalette' value='day'/>"
      u"<string name='img' value='night:moon'/><string name='stale' value='s'/></table></stringtable>"
      u"<menu name='main'><props layout='grid' title='T'/><items>";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    const std::u16string w(n.begin(), n.end());
    text += u"<item name='cmd" + w + u"' tip='tip" + w + u"' image='" + (i == 2 ? u"@img" : u"i" + w) + u"'/>";
  }
  return text + u"</items></menu><menu name='bare'/></skin>";
}

// Each props attribute becomes a text key. Items 1 to 12 give iconN_invoke from the name,
// iconN_text from the tip and iconN_image from the image prefixed with the current palette, so
// "i1" becomes "day:i1". With 14 items, 13 and 14 get no slots.
TEST(LangManager, ExpandMenuIconsFillsTwelveSlots) {
  CLangManager manager;
  Take(manager, MenuWithItems(14));
  manager.SetLanguage(1252);
  EXPECT_EQ(manager.ExpandMenuIcons(u"main"), 1);
  EXPECT_EQ(manager.GetText(u"@layout"), u"grid");
  EXPECT_EQ(manager.GetText(u"@title"), u"T");
  EXPECT_EQ(manager.GetText(u"@icon1_invoke"), u"cmd1");
  EXPECT_EQ(manager.GetText(u"@icon1_image"), u"day:i1");
  EXPECT_EQ(manager.GetText(u"@icon2_image"), u"night:moon");  // resolved, with its own section
  EXPECT_EQ(manager.GetText(u"@icon3_text"), u"tip3");
  EXPECT_EQ(manager.GetText(u"@icon12_text"), u"tip12");
  EXPECT_EQ(manager.GetText(u"@icon13_text", 0, u"none"), u"none");

  CLangManager few;
  Take(few, MenuWithItems(2));
  few.SetLanguage(1252);
  few.SetTextAllLanguages(u"icon5_text", u"old");
  // With two items, slots 3 to 12 are cleared, even icon5_text, which was set beforehand.
  EXPECT_EQ(few.ExpandMenuIcons(u"main"), 1);
  EXPECT_EQ(few.GetText(u"@icon2_text"), u"tip2");
  EXPECT_EQ(few.GetText(u"@icon3_text", 0, u"empty"), u"empty");
  EXPECT_EQ(few.GetText(u"@icon5_text", 0, u"empty"), u"empty");
  EXPECT_EQ(few.GetText(u"@icon12_invoke", 0, u"empty"), u"empty");

  // A menu without items clears the props keys but expands nothing.
  EXPECT_EQ(few.ExpandMenuIcons(u"bare"), 0);
  EXPECT_EQ(few.GetText(u"@layout", 0, u"empty"), u"empty");
  // An unknown menu and a null props node each give 0.
  EXPECT_EQ(few.ExpandMenuIcons(u"unknown"), 0);
  EXPECT_EQ(few.SetProps(nullptr), 0);
}

}  // namespace
}  // namespace toolkit
