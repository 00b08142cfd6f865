// Style texts and style strings: the look of a chart object as the chart itself writes it.
//
// A style text (the UTF-16 text of the object's attribute 1655) is used only when it begins with
// '#'; "##" introduces it as well (the text is then read from its second character). It holds
// style strings, each beginning with '#': the first at that '#', each further one at the next
// '#' after the start of the one before. At most kMaxStyles are read.
//
// A style string is its '#', then key letters, each followed by the key's value (if it has one)
// and one separator character:
//
//   *            the object's own colour and width attributes apply (useObjectValues)
//   f NAME:SIZE  face := NAME (up to the ':'), size := SIZE points
//   z FACTOR     size is multiplied by FACTOR once the whole string is read (default 1)
//   r RRGGBB     colour, hexadecimal; stored as 0x00BBGGRR
//   w, o, x, y   width, offset, x, y (0.01 mm; o is degrees for point symbols)
//   d S V:V:...  a list of doubles; selector S 'x' fills dashes, any other selector dashes2
//   p V:V:...    the same kind of list; lines take it as their dashes, others drop it
//   s C:C:...    glyph codes (decimal), appended to the glyph list
//   k ...}       skipped up to and including the '}'
//   a C N        one character and an integer, dropped
//   l m n t N    an integer, dropped
//   b e V        a double, dropped
//
// A list's count is the number of values the text writes; the text writes only the values
// ("dx400" is the one-value list (1, 400), a 4 mm pattern step).
//
// Numbers are read as the C library reads them (decimal doubles with optional sign, fraction
// and exponent; integers decimal, for r hexadecimal), each ending at the first character that
// cannot continue it. Any character where a key is expected that is not a key has no effect, so
// the separator after a value may be any character, ',' by custom, and may be left out before
// the next key ("#w60r000000" is width 0.6 mm and black). A '#' ends the string wherever it
// stands (so that a string never reaches into the next one), as do the end of the text and a
// zero character.
//
// Style texts come from map files, so the parser trusts nothing: every copy into the record is
// bounded (a longer face or list is cut, and flagged), every number is finite and no larger
// than kMaxStyleMagnitude, and the parse reads only the text it is given.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/draw/painter/jDrawStyle.h"

// Where the 'p' list goes: lines draw it as their dash list, every other routine drops it.
enum class jStylePList : uint8_t { Drop, IntoDashes };

// Numbers beyond this magnitude are cut to it: no style length, size or angle comes near it, and
// the drawing can turn every scaled value into pixels without overflow.
inline constexpr double kMaxStyleMagnitude = 1.0e6;

// What a parse found wrong with its text (bits, OR-ed into the caller's word). The parse goes on
// regardless: a style text with issues still draws what it can.
inline constexpr uint32_t kStyleIssueNoNumber = 0x01;       // a key's number is missing
inline constexpr uint32_t kStyleIssueUnknownKey = 0x02;     // a character that is no key
inline constexpr uint32_t kStyleIssueUnterminated = 0x04;   // f without ':', k without '}', d or a
                                                            // without its character
inline constexpr uint32_t kStyleIssueTruncated = 0x08;      // face, list or number too long
inline constexpr uint32_t kStyleIssueOutOfRange = 0x10;     // colour, glyph code or number too big
inline constexpr uint32_t kStyleIssueTooManyStyles = 0x20;  // more than kMaxStyles strings

// Parses one style string into style, which the caller has cleared (or filled with its own
// defaults). The first character (the '#') is skipped. Returns true when the string holds '*',
// which also sets style.useObjectValues. issues, when given, gains the kStyleIssue bits found.
bool ParseStyleString(std::u16string_view text, jDrawStyle& style,
                      jStylePList pList = jStylePList::Drop, uint32_t* issues = nullptr);

// Cuts a style text into its style strings (views into text, each beginning with its '#'), at
// most min(out.size(), kMaxStyles). Returns the count; 0 when the text is not a style text.
int SplitStyleText(std::u16string_view text, std::span<std::u16string_view> out,
                   uint32_t* issues = nullptr);

// Clears a slot for each style string of the text and parses the string into it, up to
// min(slots.size(), kMaxStyles). A text of exactly one style string sets that style's
// useObjectValues. Returns the number of styles; 0 when the text is not a style text (what the
// object then draws is the routine's choice).
int ParseStyleText(std::u16string_view text, std::span<jDrawStyle> slots,
                   jStylePList pList = jStylePList::Drop, uint32_t* issues = nullptr);
