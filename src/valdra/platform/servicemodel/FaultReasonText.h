// FaultReasonText: one translation of a fault's reason: the text and the
// language it is in (an xml:lang value such as "en-US"; empty: unknown).
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT FaultReasonText {
 public:
  explicit FaultReasonText(std::string text, std::string xmlLang = "en-US")
      : text_(std::move(text)), xmlLang_(std::move(xmlLang)) {}

  const std::string& Text() const noexcept { return text_; }
  const std::string& XmlLang() const noexcept { return xmlLang_; }

  friend bool operator==(const FaultReasonText&, const FaultReasonText&) = default;

 private:
  std::string text_;
  std::string xmlLang_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
