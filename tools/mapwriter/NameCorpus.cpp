/*
 * Builds address-index-like names from one splitmix64 stream, so each name depends only on the
 * seed and on how many draws came before it. Next chooses a Russian or a Latin name, and each is
 * assembled from fixed word tables. Words are picked uniformly through Pick, or with Zipf weights
 * through PickZipf, or taken as made-up stems indexed by a Zipf-drawn rank, so that low ranks
 * recur. ZipfOver keeps one cumulative table per table size in a function-local static shared by
 * every corpus. Each word is drawn into a local before joining, which keeps the order of draws
 * fixed.
 */
#include "tools/mapwriter/NameCorpus.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <span>

namespace mapwriter {

namespace {

// Zipf weights as whole numbers: rank k (from 0) weighs kZipfScale / (k + 1).
constexpr uint64_t kZipfScale = 1u << 20;
// One name in this many gets a double blank.
constexpr size_t kDoubleBlankOdds = 128;
// Ranks drawn over this many stems. RussianStem only varies over 24 × 32 first and second
// syllables, and above that it uses the parity of i / 768 to add a third syllable.
constexpr size_t kGeneratedRussianStems = 2400;
// LatinStem has 18 first syllables × 10 endings, so it repeats every 180 ranks: ranks 0 and 180
// give the same stem.
constexpr size_t kGeneratedLatinStems = 1200;

using Words = std::span<const char16_t* const>;

// Indexed in parallel with kRussianTypeIsFeminine. Both have 12 entries, and a drawn type index is
// used in both.
constexpr const char16_t* kRussianStreetTypes[] = {
    u"улица", u"переулок", u"проспект", u"проезд", u"площадь", u"шоссе",
    u"бульвар", u"набережная", u"тупик", u"аллея", u"линия", u"микрорайон"};
constexpr const char16_t* kRussianGenitives[] = {
    u"Ленина", u"Мира", u"Гагарина", u"Пушкина", u"Кирова", u"Горького", u"Победы",
    u"Чехова", u"Лермонтова", u"Маяковского", u"Суворова", u"Жукова", u"Калинина",
    u"Чапаева", u"Фрунзе", u"Свердлова", u"Некрасова", u"Гоголя", u"Толстого", u"Энгельса"};
// Feminine and masculine forms side by side.
constexpr const char16_t* kRussianAdjectives[][2] = {
    {u"Садовая", u"Садовый"}, {u"Лесная", u"Лесной"}, {u"Школьная", u"Школьный"},
    {u"Центральная", u"Центральный"}, {u"Молодёжная", u"Молодёжный"}, {u"Новая", u"Новый"},
    {u"Заречная", u"Заречный"}, {u"Полевая", u"Полевой"}, {u"Советская", u"Советский"},
    {u"Октябрьская", u"Октябрьский"}, {u"Красная", u"Красный"}, {u"Зелёная", u"Зелёный"},
    {u"Речная", u"Речной"}, {u"Солнечная", u"Солнечный"}, {u"Весёлая", u"Весёлый"}};
// Must keep the order and length of kRussianStreetTypes. It picks the adjective column (0
// feminine, 1 masculine) and the ordinal suffix "-я" or "-й".
constexpr bool kRussianTypeIsFeminine[] = {true,  false, false, false, true, false,
                                           false, true,  false, true,  true, false};
constexpr const char16_t* kRussianFirstSyllables[] = {
    u"Ба", u"Ва", u"Га", u"До", u"Ко", u"Ло", u"Ми", u"Но", u"Пе", u"Ра", u"Си", u"То",
    u"Ху", u"Че", u"Ша", u"Бо", u"Ве", u"Ли", u"Мо", u"Ру", u"Зе", u"Жу", u"Ер", u"Ус"};
constexpr const char16_t* kRussianSyllables[] = {
    u"ба", u"ва", u"га", u"да", u"ко", u"ло", u"ми", u"но", u"пе", u"ра", u"си", u"то",
    u"ху", u"че", u"ша", u"бо", u"ве", u"ли", u"мо", u"ру", u"ст", u"кр", u"зе", u"жу",
    u"ян", u"ов", u"ор", u"ел", u"ук", u"ар", u"ёл", u"ыш"};
constexpr const char16_t* kRussianSurnameEndings[] = {u"ова", u"ина", u"ева", u"ского", u"ына"};
constexpr const char16_t* kRussianPlaceEndings[] = {u"ово", u"ино", u"ск", u"ка", u"град", u"евка", u"ное"};
constexpr const char16_t* kRussianPlaceNouns[] = {u"Деревня", u"Поляна", u"Горка", u"Слобода", u"Роща"};
constexpr const char16_t* kRussianObjects[] = {
    u"школа", u"аптека", u"магазин", u"кафе", u"АЗС", u"больница", u"гостиница", u"банк",
    u"почта", u"парк", u"ресторан", u"стоянка", u"детский сад", u"музей"};
constexpr const char16_t* kRussianObjectNames[] = {
    u"Ромашка", u"Берёзка", u"Уют", u"Лидер", u"Продукты", u"Весна", u"Сказка", u"Аврора", u"Радуга"};

constexpr const char16_t* kLatinStreetTypes[] = {
    u"Street", u"Road", u"Avenue", u"Lane", u"Drive", u"Square", u"Place", u"Way", u"Close", u"Crescent"};
constexpr const char16_t* kLatinNames[] = {
    u"Main", u"High", u"Church", u"Park", u"Station", u"Mill", u"Victoria", u"King", u"Queen",
    u"Green", u"North", u"South", u"West", u"Oak", u"Elm", u"Bridge", u"School", u"Manor", u"Lenina"};
constexpr const char16_t* kLatinFirstSyllables[] = {
    u"Ash", u"Bel", u"Brad", u"Car", u"Dun", u"Fair", u"Glen", u"Hol", u"Kings", u"Lang",
    u"Mar", u"Nor", u"Red", u"Sal", u"Stan", u"Wel", u"Ox", u"Pem"};
constexpr const char16_t* kLatinEndings[] = {
    u"ford", u"ton", u"ley", u"field", u"wood", u"ham", u"bury", u"mont", u"dale", u"worth"};
constexpr const char16_t* kLatinObjects[] = {
    u"Hotel", u"School", u"Cafe", u"Bank", u"Hospital", u"Church", u"Pharmacy", u"Museum"};
constexpr const char16_t* kLatinLinks[] = {u"upon", u"on", u"under"};

// The digits are ASCII, so widening each char gives the matching UTF-16 code unit.
std::u16string Decimal(size_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Cumulative Zipf weights over n ranks.
class ZipfTable {
 public:
  // Each entry is the running sum of kZipfScale / (k + 1). For n = 3 that gives 1048576, 1572864,
  // 1922389, so rank 0 gets twice the weight of rank 1.
  explicit ZipfTable(size_t n) : m_cumulative(n) {
    uint64_t total = 0;
    for (size_t k = 0; k < n; ++k) m_cumulative[k] = total += kZipfScale / (k + 1);
  }
  size_t Draw(NameCorpus& random) const {
    // upper_bound returns the first rank whose running sum exceeds r. With n = 3, r = 1500000
    // lands on rank 1 and r = 1048575 lands on rank 0.
    const uint64_t r = random.NextRandom() % m_cumulative.back();
    return static_cast<size_t>(std::upper_bound(m_cumulative.begin(), m_cumulative.end(), r) -
                               m_cumulative.begin());
  }

 private:
  std::vector<uint64_t> m_cumulative;
};

// Uniform choice over the table through Below.
const char16_t* Pick(NameCorpus& random, Words words) { return words[random.Below(words.size())]; }

// try_emplace builds a table only for an n not yet seen. std::map never moves its elements, so the
// returned reference stays valid after later sizes are added.
const ZipfTable& ZipfOver(size_t n) {
  static std::map<size_t, ZipfTable> tables;
  return tables.try_emplace(n, n).first->second;
}

// The Zipf ranks follow table order, so the first word of each table is the most common.
const char16_t* PickZipf(NameCorpus& random, Words words) {
  return words[ZipfOver(words.size()).Draw(random)];
}

// The i-th made-up stem of a fixed vocabulary (same i, same stem).
std::u16string RussianStem(size_t i) {
  // Example: i = 769. 769 % 24 = 1 gives "Ва", 32 % 32 = 0 gives "ба", and 1 is odd, so syllable 7
  // is added, giving "Вабано".
  std::u16string stem = kRussianFirstSyllables[i % std::size(kRussianFirstSyllables)];
  i /= std::size(kRussianFirstSyllables);
  stem += kRussianSyllables[i % std::size(kRussianSyllables)];
  i /= std::size(kRussianSyllables);
  if (i % 2 == 1) stem += kRussianSyllables[(i * 7) % std::size(kRussianSyllables)];
  return stem;
}

// Example: i = 19 gives "Bel" (19 % 18 = 1) plus "ton" ((19 / 18) % 10 = 1), so "Belton".
std::u16string LatinStem(size_t i) {
  std::u16string stem = kLatinFirstSyllables[i % std::size(kLatinFirstSyllables)];
  return stem + kLatinEndings[(i / std::size(kLatinFirstSyllables)) % std::size(kLatinEndings)];
}

// Joins words with single blanks. Every word is drawn before this is called: the order in which
// the operands of one expression are evaluated is the compiler's choice, and the draws must not
// depend on it.
std::u16string Join(std::initializer_list<std::u16string> words) {
  // A blank goes in only once out holds text, so there is no leading blank.
  std::u16string out;
  for (const std::u16string& word : words) {
    if (!out.empty()) out += u' ';
    out += word;
  }
  return out;
}

}  // namespace

NameCorpus::NameCorpus(uint64_t seed) : m_state(seed) {}

// The state only ever advances by one fixed step. The n-th output after seeding is therefore a
// pure function of the seed and n.
uint64_t NameCorpus::NextRandom() {
  // splitmix64
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The modulo maps the 64-bit draw into [0, n). n == 0 draws nothing and keeps the stream
// untouched.
size_t NameCorpus::Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(NextRandom() % n); }

// The type and adjective draws happen before the case draw for every name, used or not. Below(20)
// then picks a form: 8 in 20 type + surname, 3 adjective + type, 1 ordinal, 1 with a house number,
// 2 place, 1 place noun, 1 double place, 1 numbered object, 2 named object.
std::u16string NameCorpus::RussianName() {
  // One in three surnames comes from the genitive list. The rest use a stem rank, whose ending is
  // fixed by rank % 5, so one rank always gives the same surname.
  auto surname = [&] {
    if (Below(3) == 0) return std::u16string(PickZipf(*this, kRussianGenitives));
    const size_t rank = ZipfOver(kGeneratedRussianStems).Draw(*this);
    return RussianStem(rank) + kRussianSurnameEndings[rank % std::size(kRussianSurnameEndings)];
  };
  auto place = [&] {
    const size_t rank = ZipfOver(kGeneratedRussianStems).Draw(*this);
    return RussianStem(rank) + kRussianPlaceEndings[rank % std::size(kRussianPlaceEndings)];
  };
  const size_t type = ZipfOver(std::size(kRussianStreetTypes)).Draw(*this);
  const std::u16string typeWord = kRussianStreetTypes[type];
  const bool feminine = kRussianTypeIsFeminine[type];
  // Column 0 or 1 so that the adjective's gender agrees with the street type, as in "Лесной
  // переулок".
  const std::u16string adjective = kRussianAdjectives[Below(std::size(kRussianAdjectives))][feminine ? 0 : 1];
  switch (Below(20)) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
      return Join({typeWord, surname()});
    case 8: case 9: case 10:
      return Join({adjective, typeWord});
    case 11: {
      // Example: Below(5) = 1 with the masculine "переулок" gives "2-й", which yields "2-й Лесной
      // переулок".
      const std::u16string number = Decimal(1 + Below(5)) + (feminine ? u"-я" : u"-й");
      return Join({number, adjective, typeWord});
    }
    case 12: {
      const std::u16string name = surname();
      const std::u16string house = Decimal(1 + Below(120));
      return Join({typeWord, name, house});
    }
    case 13: case 14:
      return place();
    case 15: {
      // Always the feminine column, matching the place nouns listed.
      const std::u16string first = kRussianAdjectives[Below(std::size(kRussianAdjectives))][0];
      return Join({first, Pick(*this, kRussianPlaceNouns)});
    }
    case 16: {
      // The first place is drawn into a local so that it comes before the second place() in the
      // stream, whatever order the operands of + are evaluated in.
      const std::u16string first = place();
      const std::u16string link = Below(2) ? u"-на-" : u"-";
      return first + link + place();
    }
    case 17: {
      const std::u16string object = PickZipf(*this, kRussianObjects);
      // "№" is its own word, as in "школа № 15".
      return Join({object, u"№", Decimal(1 + Below(200))});
    }
    default: {
      const std::u16string object = PickZipf(*this, kRussianObjects);
      return Join({object, Pick(*this, kRussianObjectNames)});
    }
  }
}

// typeWord is drawn first for every name. Below(10) then gives 5 in 10 proper + type, and 1 each
// for numbered, hyphenated pair, linked place, object and bare proper name.
std::u16string NameCorpus::LatinName() {
  // Half the proper names come from the list and half are generated stems.
  auto proper = [&] {
    if (Below(2) == 0) return std::u16string(PickZipf(*this, kLatinNames));
    return LatinStem(ZipfOver(kGeneratedLatinStems).Draw(*this));
  };
  const std::u16string typeWord = PickZipf(*this, kLatinStreetTypes);
  switch (Below(10)) {
    case 0: case 1: case 2: case 3: case 4:
      return Join({proper(), typeWord});
    case 5: {
      const std::u16string number = Decimal(1 + Below(300));
      return Join({number, proper(), typeWord});
    }
    case 6: {
      const std::u16string first = proper();
      // first is drawn on its own line, so only one draw remains inside the expression.
      return Join({first + u"-" + proper(), typeWord});
    }
    case 7: {
      const std::u16string first = proper();
      const std::u16string link = Pick(*this, kLatinLinks);
      return first + u"-" + link + u"-" + proper();
    }
    case 8: {
      const std::u16string object = PickZipf(*this, kLatinObjects);
      return Join({object, proper()});
    }
    default:
      return proper();
  }
}

std::u16string NameCorpus::Next() {
  // 7 in 10 names are Russian.
  std::u16string name = Below(10) < 7 ? RussianName() : LatinName();
  if (Below(kDoubleBlankOdds) == 0) {
    // Only the first blank is doubled. A one-word name keeps its form, but the odds draw is still
    // consumed.
    const size_t blank = name.find(u' ');
    if (blank != std::u16string::npos) name.insert(blank, 1, u' ');
  }
  return name;
}

// A fresh corpus per call means a seed always gives the same list, and a shorter count gives a
// prefix of a longer one.
std::vector<std::u16string> NameCorpus::Make(size_t count, uint64_t seed) {
  NameCorpus corpus(seed);
  std::vector<std::u16string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) names.push_back(corpus.Next());
  return names;
}

}  // namespace mapwriter
