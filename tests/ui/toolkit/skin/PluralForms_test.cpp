#include "ui/toolkit/skin/PluralForms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using toolkit::PluralForm;

// Tests PluralFormOf for language ids 1251 and 1252. For 1251 a count ending in 1 but not 11 takes
// kOne, a count ending in 2 to 4 but not 12 to 14 takes kFew, and every other count takes kMany:
// 21 gives kOne, 111 ends in 11 and gives kMany, and 1004 ends in 4 and gives kFew. For 1252 only
// 1 and -1 take kOne; 0 and all the rest take kMany. PluralKey builds the '@' reference for a
// form's key, for example "@point_few".
TEST(PluralForms, CountsTakeTheFormsOfTheirLanguage) {
  const struct {
    int64_t count;
    PluralForm russian;
    PluralForm english;
  } cases[] = {
      {0, PluralForm::kMany, PluralForm::kMany},   {1, PluralForm::kOne, PluralForm::kOne},
      {2, PluralForm::kFew, PluralForm::kMany},    {4, PluralForm::kFew, PluralForm::kMany},
      {5, PluralForm::kMany, PluralForm::kMany},   {11, PluralForm::kMany, PluralForm::kMany},
      {12, PluralForm::kMany, PluralForm::kMany},  {14, PluralForm::kMany, PluralForm::kMany},
      {21, PluralForm::kOne, PluralForm::kMany},   {22, PluralForm::kFew, PluralForm::kMany},
      {101, PluralForm::kOne, PluralForm::kMany},  {111, PluralForm::kMany, PluralForm::kMany},
      {1004, PluralForm::kFew, PluralForm::kMany}, {-1, PluralForm::kOne, PluralForm::kOne},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // -1 takes kOne in both languages, the same form as 1.
    EXPECT_EQ(toolkit::PluralFormOf(c.count, 1251), c.russian);
    EXPECT_EQ(toolkit::PluralFormOf(c.count, 1252), c.english);
  }
  EXPECT_EQ(toolkit::PluralKey(u"point", PluralForm::kFew), u"@point_few");
}

}  // namespace
