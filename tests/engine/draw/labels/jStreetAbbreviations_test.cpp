/*
 * Checks AbbreviateStreetName on names in several languages and scripts. Each name is converted
 * from UTF-8 to UTF-16, abbreviated, and converted back for comparison with the expected form. The
 * cases pair street words that are shortened with look-alikes that must stay whole.
 */
#include "engine/draw/labels/jStreetAbbreviations.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

// The postal short forms of each language the maps carry, applied to whole words and to the
// street-type end of a German compound; words that only look alike stay.
TEST(StreetAbbreviations, EachLanguagesStreetWordsAreShortened) {
  // A name made only of the street word, as in the lone "Straße" and "Улица" cases, stays
  // unshortened. Words that merely start like one, such as "Viadotto" or "Roule", also stay whole.
  const struct {
    const char* language;
    const char* name;
    const char* drawn;
  } cases[] = {
      {"French", "Route du Port", "Rte du Port"},
      {"French", "Roule du Port", "Roule du Port"},  // a street word's length and first letter
      {"French", "avenue du Port", "av. du Port"},
      {"German", "Retzer Bundesstraße", "Retzer Bundesstr."},
      {"German", "Hauptstraße", "Hauptstr."},
      {"German", "Kärntner Strasse", "Kärntner Str."},
      {"German", "Herrengasse", "Herreng."},
      {"German", "Platz der Republik", "Pl. der Republik"},
      {"German", "Karl-Marx-Allee", "Karl-Marx-All."},
      {"German", "Straße", "Straße"},
      {"German", "Ostrasse", "Ostrasse"},  // too short a head for a compound
      {"Portuguese", "Rua Cavíana", "R. Cavíana"},
      {"Portuguese", "Avenida da Liberdade", "Av. da Liberdade"},
      {"Portuguese", "Praça do Comércio", "Pç. do Comércio"},
      {"Portuguese", "Travessa do Carmo", "Tv. do Carmo"},
      {"Spanish", "Calle Mayor", "C. Mayor"},
      {"Spanish", "Plaza de España", "Pl. de España"},
      {"Spanish", "Paseo de la Castellana", "P.º de la Castellana"},
      {"Spanish", "Carretera de Valencia", "Ctra. de Valencia"},
      {"Italian", "Via Roma", "V. Roma"},
      {"Italian", "Piazza Navona", "P.za Navona"},
      {"Italian", "Viale Trastevere", "V.le Trastevere"},
      {"Italian", "Corso Buenos Aires", "C.so Buenos Aires"},
      {"Italian", "Viadotto Roma", "Viadotto Roma"},
      {"Catalan", "Carrer de la Vall", "C. de la Vall"},
      {"Catalan", "Avinguda Meritxell", "Av. Meritxell"},
      {"Catalan", "Plaça del Poble", "Pl. del Poble"},
      {"Catalan", "Passeig de Gràcia", "Pg. de Gràcia"},
      {"Russian", "улица Королёва", "ул. Королёва"},
      {"Russian", "Кривоколенный переулок", "Кривоколенный пер."},
      {"Russian", "Улица", "Улица"},
      {"Ukrainian", "вулиця Хрещатик", "вул. Хрещатик"},
      {"Ukrainian", "Андріївський узвіз", "Андріївський узв."},
      {"Ukrainian", "провулок Шевченка", "пров. Шевченка"},
      {"Belarusian", "вуліца Леніна", "вул. Леніна"},
      {"Belarusian", "праспект Незалежнасці", "прасп. Незалежнасці"},
      {"Serbian", "Булевар краља Александра", "Бул. краља Александра"},
      {"Serbian", "Улица Краља Милана", "Ул. Краља Милана"},
      {"Serbian", "Bulevar oslobođenja", "Bul. oslobođenja"},
  };
  for (const auto& c : cases) {
    // The trace names the language and the input, so a failing row can be told apart from the
    // others.
    SCOPED_TRACE(std::string(c.language) + ": " + c.name);
    // The round trip lets the expected forms be written as UTF-8 literals, while the function
    // itself works on UTF-16.
    EXPECT_EQ(platform::Utf16ToUtf8(AbbreviateStreetName(platform::Utf8ToUtf16(c.name))), c.drawn);
  }
}

}  // namespace
