/*
 * Holds a fault's reason texts and picks one by language, falling back to the first.
 */
#include "valdra/platform/servicemodel/FaultReason.h"

#include <algorithm>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

namespace {

// The sizes are compared first, so std::equal never reads past the end of `right`. Only A-Z is
// folded, whatever the locale: "EN-us" equals "en-US".
bool SameLanguage(std::string_view left, std::string_view right) noexcept {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

FaultReason::FaultReason(std::string text, std::string xmlLang) {
  translations_.emplace_back(std::move(text), std::move(xmlLang));
}

FaultReason::FaultReason(std::vector<FaultReasonText> translations) : translations_(std::move(translations)) {
  // translations_.front() is read without a check elsewhere, so an empty list must be refused
  // here.
  if (translations_.empty()) throw ArgumentException("A fault reason needs at least one translation.", "translations");
}

const FaultReasonText& FaultReason::GetMatchingTranslation(std::string_view xmlLang) const noexcept {
  for (const FaultReasonText& translation : translations_) {
    if (SameLanguage(translation.XmlLang(), xmlLang)) return translation;
  }
  // Tags match only as a whole: "en" does not find "en-US" and gets the first translation.
  return translations_.front();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
