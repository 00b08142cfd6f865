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
    // German (compounds below)
    ShortForm{u"straße", u"Str."}, ShortForm{u"strasse", u"Str."}, ShortForm{u"platz", u"Pl."},
    ShortForm{u"allee", u"All."}, ShortForm{u"gasse", u"G."},
    // Italian
    ShortForm{u"via", u"V."}, ShortForm{u"piazza", u"P.za"}, ShortForm{u"piazzale", u"P.le"},
    ShortForm{u"viale", u"V.le"}, ShortForm{u"corso", u"C.so"}, ShortForm{u"vicolo", u"V.lo"},
    ShortForm{u"strada", u"Str."}, ShortForm{u"località", u"Loc."},
    // Spanish
    ShortForm{u"calle", u"C."}, ShortForm{u"avenida", u"Av."}, ShortForm{u"plaza", u"Pl."},
    ShortForm{u"paseo", u"P.º"}, ShortForm{u"carretera", u"Ctra."}, ShortForm{u"camino", u"Cno."},
    ShortForm{u"ronda", u"Rda."}, ShortForm{u"travesía", u"Trva."}, ShortForm{u"glorieta", u"Gta."},
    // Catalan
    ShortForm{u"carrer", u"C."}, ShortForm{u"avinguda", u"Av."}, ShortForm{u"plaça", u"Pl."},
    ShortForm{u"passeig", u"Pg."}, ShortForm{u"passatge", u"Ptge."}, ShortForm{u"rambla", u"Rbla."},
    ShortForm{u"travessera", u"Trav."},
    // Portuguese
    ShortForm{u"rua", u"R."}, ShortForm{u"praça", u"Pç."}, ShortForm{u"travessa", u"Tv."},
    ShortForm{u"alameda", u"Al."}, ShortForm{u"estrada", u"Estr."}, ShortForm{u"rodovia", u"Rod."},
    // Russian
    ShortForm{u"улица", u"ул."}, ShortForm{u"проспект", u"просп."}, ShortForm{u"переулок", u"пер."},
    ShortForm{u"площадь", u"пл."}, ShortForm{u"бульвар", u"бул."}, ShortForm{u"шоссе", u"ш."},
    ShortForm{u"набережная", u"наб."}, ShortForm{u"проезд", u"пр."}, ShortForm{u"тупик", u"туп."},
    ShortForm{u"аллея", u"ал."}, ShortForm{u"микрорайон", u"мкр."},
    // Ukrainian
    ShortForm{u"вулиця", u"вул."}, ShortForm{u"провулок", u"пров."}, ShortForm{u"площа", u"пл."},
    ShortForm{u"набережна", u"наб."}, ShortForm{u"шосе", u"ш."}, ShortForm{u"узвіз", u"узв."},
    // Belarusian
    ShortForm{u"вуліца", u"вул."}, ShortForm{u"праспект", u"прасп."},
    ShortForm{u"завулак", u"зав."}, ShortForm{u"плошча", u"пл."},
    // Serbian, in both its alphabets
    ShortForm{u"булевар", u"бул."}, ShortForm{u"ulica", u"ul."}, ShortForm{u"bulevar", u"bul."},
    // Russian in Latin letters
    ShortForm{u"ulitsa", u"ul."}, ShortForm{u"prospekt", u"prosp."},
    ShortForm{u"pereulok", u"per."}, ShortForm{u"ploshchad", u"pl."}, ShortForm{u"bulvar", u"bul."},
    ShortForm{u"shosse", u"sh."}, ShortForm{u"naberezhnaya", u"nab."},
    // Saints and titles in the names themselves, as street signs write them
    ShortForm{u"saint", u"St"}, ShortForm{u"sainte", u"Ste"}, ShortForm{u"général", u"Gén."},
    ShortForm{u"maréchal", u"Mal"}, ShortForm{u"docteur", u"Dr"}, ShortForm{u"président", u"Pdt"},
    ShortForm{u"professeur", u"Pr"}};

// German writes a street-type word as the end of one word ("Hauptstraße"); the end is shortened
// where a name part of at least kMinCompoundHead letters stands before it.
constexpr std::array kCompoundEnds = {ShortForm{u"straße", u"str."}, ShortForm{u"strasse", u"str."},
                                      ShortForm{u"gasse", u"g."}, ShortForm{u"platz", u"pl."},
                                      ShortForm{u"allee", u"all."}};
constexpr size_t kMinCompoundHead = 3;

char16_t Lower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= u'\u0410' && c <= u'\u042F') return static_cast<char16_t>(c + 0x20);
  if (c >= u'\u0400' && c <= u'\u040F') return static_cast<char16_t>(c + 0x50);
  return c;
}

char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= u'\u0430' && c <= u'\u044F') return static_cast<char16_t>(c - 0x20);
  if (c >= u'\u0450' && c <= u'\u045F') return static_cast<char16_t>(c - 0x50);
  return c;
}

bool Separator(char16_t c) {
  return c == u' ' || c == u'-' || c == u'\'' || c == u'\u2019' || c == u',' || c == u';';
}

// The short form of one word, or empty.
std::u16string ShortFormOf(std::u16string_view word) {
  if (word.empty()) return {};
  const char16_t first = Lower(word[0]);
  const bool capital = first != word[0];
  // Compared in place (the first letter lowered): most words are no street-type word, and
  // their lengths settle most forms.
  for (const ShortForm& form : kShortForms) {
    if (form.word.size() != word.size() || form.word[0] != first ||
        form.word.substr(1) != word.substr(1)) {
      continue;
    }
    std::u16string out(form.shortForm);
    out[0] = capital ? Upper(out[0]) : Lower(out[0]);
    return out;
  }
  return {};
}

// The word with a German street-type end shortened, or empty.
std::u16string CompoundShortFormOf(std::u16string_view word) {
  for (const ShortForm& end : kCompoundEnds) {
    if (word.size() < end.word.size() + kMinCompoundHead || !word.ends_with(end.word)) continue;
    std::u16string out(word.substr(0, word.size() - end.word.size()));
    out.append(end.shortForm);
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
  bool compound = false;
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
    std::u16string shortWord = ShortFormOf(word);
    if (shortWord.empty()) {
      shortWord = CompoundShortFormOf(word);
      compound = compound || !shortWord.empty();
    }
    if (shortWord.empty()) {
      out.append(word);
    } else {
      out.append(shortWord);
      shortened = true;
    }
    i = end;
  }
  // A compound keeps its own name part, so it shortens even alone.
  if (!shortened || (words < 2 && !compound)) return std::u16string(name);
  return out;
}
