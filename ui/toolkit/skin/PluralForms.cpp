/*
 * Picks the plural form of a count and looks up its text. PluralFormOf chooses one, few or many
 * from the count's last digits. PluralKey turns a word and a form into a skin key, and CountedWord
 * joins the two through the current language of CLangManager.
 */
#include "ui/toolkit/skin/PluralForms.h"

#include "ui/toolkit/skin/LangManager.h"

namespace toolkit {
namespace {

constexpr int kRussianCodePage = 1251;

}  // namespace

PluralForm PluralFormOf(int64_t count, int codePage) {
  // A negative count takes the form of its magnitude, so -3 is "few" like 3.
  const int64_t n = count < 0 ? -count : count;
  // Any code page other than 1251 uses the English rule: only 1 (or -1) is "one", and 0, 2 and 5
  // are all "many".
  if (codePage != kRussianCodePage) return n == 1 ? PluralForm::kOne : PluralForm::kMany;
  const int64_t last = n % 10;
  const int64_t lastTwo = n % 100;
  // Example: 21 has last 1 and lastTwo 21, so it is "one"; 11 has lastTwo 11, so it is "many".
  // Likewise 23 is "few" while 13 falls through to "many".
  if (last == 1 && lastTwo != 11) return PluralForm::kOne;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralForm::kFew;
  return PluralForm::kMany;
}

std::u16string PluralKey(std::u16string_view word, PluralForm form) {
  std::u16string key = u"@";
  key += word;
  switch (form) {
    case PluralForm::kOne: key += u"_one"; break;
    case PluralForm::kFew: key += u"_few"; break;
    case PluralForm::kMany: key += u"_many"; break;
  }
  return key;
}

std::u16string CountedWord(std::u16string_view word, int64_t count) {
  CLangManager* lang = CLangManager::Instance();
  return lang->GetText(PluralKey(word, PluralFormOf(count, lang->GetLanguage())));
}

}  // namespace toolkit
