// FaultReason: the human-readable reason of a fault, in one or more
// languages.
//
//   FaultReason reason("order 42 not found");            // xml:lang "en-US"
//   reason.GetMatchingTranslation().Text();                // "order 42 not found"
//
// SOAP 1.2 carries every translation; SOAP 1.1 has room for one, the first.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/servicemodel/FaultReasonText.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT FaultReason {
 public:
  // One translation: `text` in language `xmlLang`.
  explicit FaultReason(std::string text, std::string xmlLang = "en-US");
  // Several translations, the first the default; ArgumentException when
  // there are none.
  explicit FaultReason(std::vector<FaultReasonText> translations);

  const std::vector<FaultReasonText>& Translations() const noexcept { return translations_; }
  // GetMatchingTranslation: the first translation (C++ has no current UI
  // culture to match).
  const FaultReasonText& GetMatchingTranslation() const noexcept { return translations_.front(); }
  // GetMatchingTranslation: the translation in `xmlLang` (compared without
  // regard to ASCII case, as language tags are), else the first. O(n).
  const FaultReasonText& GetMatchingTranslation(std::string_view xmlLang) const noexcept;
  // ToString: the first translation's text.
  const std::string& ToString() const noexcept { return translations_.front().Text(); }

  friend bool operator==(const FaultReason&, const FaultReason&) = default;

 private:
  std::vector<FaultReasonText> translations_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
