// The codes the maps' point symbols are written under in the glyph font's "S52-C" face. The
// point information screen names a symbol by its code: kinds it has a name for take that name's
// code, the others codes it names nothing by (never a code that names another kind). mapgen
// writes these codes, oafgen draws a picture under each; header-only so both can share it.
#pragma once

namespace oafgen {

// Codes the point information screen names.
inline constexpr char kPoiFuelCode = '7';
inline constexpr char kPoiHospitalCode = ';';
inline constexpr char kPoiPharmacyCode = '<';
inline constexpr char kPoiRestaurantCode = 'b';  // cafés too
inline constexpr char kPoiShopCode = 'z';
inline constexpr char kPoiBusStationCode = '?';
inline constexpr char kPoiPostCode = '8';
inline constexpr char kPoiTownHallCode = '9';
// Codes it names nothing by.
inline constexpr char kPoiPointCode = 'R';  // a plain point, the default
inline constexpr char kPoiParkingCode = 'T';
inline constexpr char kPoiHotelCode = 'U';
inline constexpr char kPoiInformationCode = 'V';
inline constexpr char kPoiWorshipCode = 'W';
inline constexpr char kParkCode = 'X';  // a tree
// Kinds drawn under the picture's own code.
inline constexpr char kPoiPoliceCode = 'A';  // the plain point picture
inline constexpr char kPoiAirportCode = 'J';
inline constexpr char kPoiStationCode = 'K';

}  // namespace oafgen
