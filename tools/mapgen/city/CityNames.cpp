/*
 * Builds each pool's fixed list of names, shuffles it once from the city's random numbers when a
 * NameSource is made, and then hands the names out in that shuffled order, pool by pool. The pools
 * are shuffled in kPools order, so the draws they take from CityRandom depend on that order and on
 * each pool's size. Changing either one renames every street of a seeded city. Take finds a pool's
 * list and counter by the pool's enum value.
 */
#include "tools/mapgen/city/CityNames.h"

#include <string>

#include "platform/Text.h"

namespace mapgen {

namespace {

// The five pools hold 25, 8, 20, 6 and 6 names.
std::vector<std::u16string> PoolNames(NamePool pool) {
  switch (pool) {
    case NamePool::CyrillicStreet:
      return {u"Садовая",   u"Лесная",   u"Речная",    u"Школьная",   u"Полевая",
              u"Солнечная", u"Луговая",  u"Берёзовая", u"Вишнёвая",   u"Заречная",
              u"Озёрная",   u"Липовая",  u"Сиреневая", u"Рябиновая",  u"Кленовая",
              u"Тихая",     u"Светлая",  u"Цветочная", u"Южная",      u"Северная",
              u"Восточная", u"Западная", u"Торговая",  u"Мельничная", u"Фабричная"};
    case NamePool::CyrillicAvenue:
      return {u"Центральный", u"Солнечный", u"Северный", u"Речной",
              u"Строителей",  u"Мирный",    u"Звёздный", u"Лесной"};
    case NamePool::LatinStreet:
      return {u"Oak Street",     u"Maple Street",  u"Elm Street",    u"Station Road",
              u"Harbour Road",   u"Church Street", u"Market Street", u"Bridge Street",
              u"King Street",    u"Queen Street",  u"High Street",   u"Birch Road",
              u"Orchard Street", u"Hill Road",     u"Mill Road",     u"Garden Street",
              u"Water Street",   u"School Road",   u"Chapel Street", u"Victoria Road"};
    case NamePool::LatinAvenue:
      return {u"Park Avenue", u"Chestnut Avenue", u"Riverside Boulevard",
              u"Lime Avenue", u"Castle Avenue",   u"Lakeside Avenue"};
    case NamePool::LatinLane:
      return {u"Mill Lane", u"Cedar Close", u"Willow Way",
              u"Rose Lane", u"Ivy Close",   u"Cherry Lane"};
  }
  return {};
}

// Must list the pools in enum order, because the constructor pushes one list per pool in this
// order and Take indexes the lists by enum value.
constexpr NamePool kPools[] = {NamePool::CyrillicStreet, NamePool::CyrillicAvenue,
                               NamePool::LatinStreet, NamePool::LatinAvenue, NamePool::LatinLane};

std::u16string Number(size_t n) { return platform::Utf8ToUtf16(std::to_string(n)); }

}  // namespace

NameSource::NameSource(CityRandom& random) {
  for (NamePool pool : kPools) {
    std::vector<std::u16string> names = PoolNames(pool);
    // Fisher-Yates with the city's own random numbers.
    for (size_t i = names.size(); i > 1; --i) {
      // Each step swaps position i-1 with an index drawn from [0, i). The loop stops at i = 2
      // because the first element has nothing left to swap with.
      std::swap(names[i - 1], names[random.Below(static_cast<uint32_t>(i))]);
    }
    m_pools.push_back(std::move(names));
    m_next.push_back(0);
  }
}

std::u16string NameSource::Take(NamePool pool) {
  const auto p = static_cast<size_t>(pool);
  const std::vector<std::u16string>& names = m_pools[p];
  // The counter keeps rising past the pool's size. In a pool of 6, the 8th take (n = 7) gives
  // names[1] followed by " 2", and the 13th take (n = 12) gives names[0] followed by " 3".
  const size_t n = m_next[p]++;
  if (n < names.size()) return names[n];
  // A big grid outgrows the pool: the same names again with a number.
  return names[n % names.size()] + u" " + Number(n / names.size() + 1);
}

}  // namespace mapgen
