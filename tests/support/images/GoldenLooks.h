// The looks each screen's golden pictures are drawn in: English and Russian (by the interface
// code page), by day and by night. Header-only.
#pragma once

namespace testsupport {

struct GoldenLook {
  int codePage;
  const char* language;  // the golden's name part: "en" or "ru"
  bool night;
};

inline constexpr GoldenLook kGoldenLooks[] = {
    {1252, "en", false}, {1252, "en", true}, {1251, "ru", false}, {1251, "ru", true}};

}  // namespace testsupport
