#include "engine/draw/labels/jStreetAbbreviations.h"

#include <array>

namespace street_abbreviations {
namespace {

struct ShortForm {
  std::u16string_view word;  // first letter lower case
  std::u16string_view shortForm;
};

// The usual postal short forms of each language. Where two languages share a word, the form
// both read is taken.
constexpr std::array kShortForms = {
    // French
    ShortForm{u"boulevard", u"Bd"}, ShortForm{u"avenue", u"Av."}, ShortForm{u"place", u"Pl."},
    ShortForm{u"impasse", u"Imp."}, ShortForm{u"chemin", u"Ch."}, ShortForm{u"route", u"Rte"},
    ShortForm{u"allée", u"All."}, ShortForm{u"square", u"Sq."}, ShortForm{u"escalier", u"Esc."},
    ShortForm{u"passage", u"Pass."}, ShortForm{u"rampe", u"Rpe"},
    // English
    ShortForm{u"street", u"St"}, ShortForm{u"road", u"Rd"}, ShortForm{u"lane", u"Ln"},
    ShortForm{u"drive", u"Dr"}, ShortForm{u"court", u"Ct"}, ShortForm{u"crescent", u"Cres."},
    ShortForm{u"terrace", u"Terr."},
    // German
    ShortForm{u"straße", u"Str."}, ShortForm{u"strasse", u"Str."}, ShortForm{u"platz", u"Pl."},
    // Italian and Spanish
    ShortForm{u"piazza", u"P.za"}, ShortForm{u"viale", u"V.le"}, ShortForm{u"corso", u"C.so"},
    ShortForm{u"calle", u"C."}, ShortForm{u"avenida", u"Av."}, ShortForm{u"plaza", u"Pl."},
    // Russian
    ShortForm{u"улица", u"ул."}, ShortForm{u"проспект", u"просп."},
    ShortForm{u"переулок", u"пер."}, ShortForm{u"площадь", u"пл."},
    ShortForm{u"бульвар", u"бул."}, ShortForm{u"шоссе", u"ш."}, ShortForm{u"набережная", u"наб."},
    ShortForm{u"проезд", u"пр."},
    // Russian in Latin letters
    ShortForm{u"ulitsa", u"ul."}, ShortForm{u"prospekt", u"prosp."},
    ShortForm{u"pereulok", u"per."}, ShortForm{u"ploshchad", u"pl."}, ShortForm{u"bulvar", u"bul."},
    ShortForm{u"shosse", u"sh."}, ShortForm{u"naberezhnaya", u"nab."},
    // Saints and titles in the names themselves, as street signs write them
    ShortForm{u"saint", u"St"}, ShortForm{u"sainte", u"Ste"}, ShortForm{u"général", u"Gén."},
    ShortForm{u"maréchal", u"Mal"}, ShortForm{u"docteur", u"Dr"},
    ShortForm{u"président", u"Pdt"}, ShortForm{u"professeur", u"Pr"}};

char16_t Lower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= u'\u0410' && c <= u'\u042F') return static_cast<char16_t>(c + 0x20);
  return c;
}

char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= u'\u0430' && c <= u'\u044F') return static_cast<char16_t>(c - 0x20);
  return c;
}

bool Separator(char16_t c) {
  return c == u' ' || c == u'-' || c == u'\'' || c == u'\u2019' || c == u',';
}

// The short form of one word, or empty.
std::u16string ShortFormOf(std::u16string_view word) {
  if (word.empty()) return {};
  std::u16string key(word);
  const bool capital = Lower(key[0]) != key[0];
  key[0] = Lower(key[0]);
  for (const ShortForm& form : kShortForms) {
    if (form.word != key) continue;
    std::u16string out(form.shortForm);
    out[0] = capital ? Upper(out[0]) : Lower(out[0]);
    return out;
  }
  return {};
}

}  // namespace
}  // namespace street_abbreviations

std::u16string AbbreviateStreetName(std::u16string_view name) {
  using namespace street_abbreviations;
  std::u16string out;
  out.reserve(name.size());
  size_t words = 0;
  bool shortened = false;
  size_t i = 0;
  while (i < name.size()) {
    if (Separator(name[i])) {
      out.push_back(name[i++]);
      continue;
    }
    size_t end = i;
    while (end < name.size() && !Separator(name[end])) ++end;
    const std::u16string_view word = name.substr(i, end - i);
    ++words;
    const std::u16string shortWord = ShortFormOf(word);
    if (shortWord.empty()) {
      out.append(word);
    } else {
      out.append(shortWord);
      shortened = true;
    }
    i = end;
  }
  if (!shortened || words < 2) return std::u16string(name);
  return out;
}
