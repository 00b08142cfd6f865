// Short forms of the common street-type words, and of the saints and titles street names carry,
// for a street name drawn along a road too short for the whole name: "Boulevard Princesse
// Charlotte" goes as "Bd Princesse Charlotte", "Avenue Saint-Laurent" as "Av. St-Laurent". Only
// the drawn label is shortened; search, point information and the navigation panel keep the
// full name.
//
// Whole words, in the languages the maps are made for (French, English, German, Italian,
// Spanish, Catalan, Portuguese; Russian, Ukrainian, Belarusian and Serbian in Cyrillic, Russian
// and Serbian in Latin letters), and the street-type end of a German compound ("Hauptstraße" ->
// "Hauptstr."); a word is matched with its first letter in either case and keeps that case. A
// name that is nothing but the street-type word stays whole.
#pragma once

#include <string>
#include <string_view>

// The name with its street-type words shortened; the name itself when none is found.
std::u16string AbbreviateStreetName(std::u16string_view name);
