// The T9 character map: which key letter each character is typed with on a phone-style keypad.
// It is read from the skin's T9 keyboards (a known keyboard menu of type "kbd" with t9="1"):
// every character of a key's name maps to the first character of the upper-cased name, so a key
// "2abc" makes '2', 'a', 'b' and 'c' map to '2', and a key "ABC" maps only the capitals to 'A'.
// One map serves the whole process; starting and clearing the skin empty it, and every further
// document adds to it and overwrites entries. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class CLangManager;
class CTinyXMLDocument;

using T9CharMap = std::map<char16_t, char16_t>;

T9CharMap& GetT9CharMap();
void ClearT9CharMap();

// Adds the T9 keyboards of document to map. manager knows the keyboards (null: the process's
// language manager). The cursor comes back where it was. 0, or the error of going to the root.
int32_t LoadT9CharMap(T9CharMap& map, CTinyXMLDocument& document,
                      const CLangManager* manager = nullptr);

// Replaces each character that has an entry in map by its key letter.
void MapT9Chars(const T9CharMap& map, std::u16string& text);
// text as the process's map types it.
std::u16string MapT9Text(std::u16string_view text);

// The map as a table over all UTF-16 units (0: no entry), for mapping many texts at once.
class CT9Table {
 public:
  explicit CT9Table(const T9CharMap& map);
  char16_t Map(char16_t c) const {
    const char16_t key = m_table[c];
    return key != 0 ? key : c;
  }

 private:
  std::vector<char16_t> m_table;
};

}  // namespace toolkit
