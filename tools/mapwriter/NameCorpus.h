// List names like those of a country's address index, made from a seed: streets ("улица
// Ленина", "2-й Лесной переулок", "Church Street"), places ("Ростов-на-Дону", "Новая
// Деревня"), objects ("школа № 15", "Hotel Victoria"), Russian and Latin, of one to four words.
// Common words ("улица", "проспект", "Street") and names follow a Zipf law, so a first letter
// narrows a large list slowly and many names repeat; numbers, hyphens and now and then a double
// blank appear as in real indexes.
//
// Only integer arithmetic on a fixed generator is used, so a seed gives the same names on every
// machine and compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mapwriter {

class NameCorpus {
 public:
  explicit NameCorpus(uint64_t seed);

  std::u16string Next();
  static std::vector<std::u16string> Make(size_t count, uint64_t seed);

  // The generator behind the names, for tests that want more draws from the same seed.
  uint64_t NextRandom();
  // Uniform in [0, n); 0 for n == 0.
  size_t Below(size_t n);

 private:
  std::u16string RussianName();
  std::u16string LatinName();

  uint64_t m_state;
};

}  // namespace mapwriter
