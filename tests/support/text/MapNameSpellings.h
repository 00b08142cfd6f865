// Map names in four scripts and how the English interface spells them, for the tests that check
// that every part of the program (map labels, lists, the info screen, render) shows a name the
// same way. Written out by hand, independently of the spelling rule's tables.
#pragma once

namespace testsupport {

struct MapNameSpelling {
  const char* script;
  const char* name;   // UTF-8, as the map stores it
  const char* latin;  // UTF-8, as the English interface shows it
};

inline constexpr MapNameSpelling kMapNameSpellings[] = {
    {"Russian Cyrillic", "улица Королёва", "ulitsa Koroleva"},
    {"Russian Cyrillic", "Щербаковская", "Shcherbakovskaya"},
    {"Serbian Cyrillic", "Радичевића",
     "Radi\xC4\x8D"
     "evi\xC4\x87"
     "a"},
    {"Ukrainian Cyrillic", "вулиця Київська", "vulytsia Kyivska"},
    {"Belarusian Cyrillic", "вуліца Ўсходняя",
     "vulitsa \xC5\xAC"
     "skhodnyaya"},
    {"Latin with marks the font has", "Plaça Reial", "Plaça Reial"},
    {"Latin with marks the font lacks", "Strada Ștefan cel Mare", "Strada Stefan cel Mare"},
    {"two values", "Retzer Bundesstraße;Ringstraße", "Retzer Bundesstraße / Ringstraße"},
};

}  // namespace testsupport
