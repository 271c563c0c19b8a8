/*
 * Builds XML by appending to the caller's string as calls arrive. A start tag stays without its
 * closing bracket until the next call shows what follows: attributes extend it, content closes it,
 * and an immediate end makes it self-closing. A stack of open elements, paired with one string of
 * their names, supplies each end tag and, when indenting, its depth.
 */
#include "valdra/platform/serialization/internal/XmlWriter.h"

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

void XmlWriter::Declaration() {
  *out_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
}

void XmlWriter::StartElement(std::string_view name) {
  // Room for the usual depth at the first element, rather than growing
  // the two lists step by step as an envelope opens.
  if (open_.capacity() == 0) {
    open_.reserve(8);
    names_.reserve(128);
  }
  // The parent's pending '>' has to come before the child's line break and indent.
  CloseStartTag();
  if (!open_.empty()) open_.back().hasElements = true;
  NewLine(open_.size());
  *out_ += '<';
  *out_ += name;
  // The offset is taken before the name is appended: with "a" and "bc" open, names_ is "abc" and
  // the offsets are 0 and 1.
  open_.push_back({names_.size(), false});
  names_ += name;
  startTagOpen_ = true;
}

void XmlWriter::Attribute(std::string_view name, std::string_view value) {
  if (!startTagOpen_) throw InvalidOperationException("An XML attribute follows the content of its element.");
  *out_ += ' ';
  *out_ += name;
  *out_ += "=\"";
  XmlText::AppendEscapedAttribute(*out_, value);
  *out_ += '"';
}

void XmlWriter::NamespaceDeclaration(std::string_view prefix, std::string_view ns) {
  if (!startTagOpen_) throw InvalidOperationException("A namespace declaration follows the content of its element.");
  *out_ += " xmlns";
  if (!prefix.empty()) {
    *out_ += ':';
    *out_ += prefix;
  }
  *out_ += "=\"";
  XmlText::AppendEscapedAttribute(*out_, ns);
  *out_ += '"';
}

void XmlWriter::Text(std::string_view text) {
  if (open_.empty()) throw InvalidOperationException("XML text outside of any element.");
  CloseStartTag();
  XmlText::AppendEscapedText(*out_, text);
}

void XmlWriter::Markup(std::string_view xml) {
  if (open_.empty()) throw InvalidOperationException("XML markup outside of any element.");
  CloseStartTag();
  // Empty markup still closes the start tag but asks for no line break before the end tag.
  if (!xml.empty()) open_.back().hasElements = true;
  *out_ += xml;
}

void XmlWriter::EndElement() {
  if (open_.empty()) throw InvalidOperationException("An XML end tag without an open element.");
  const Open element = open_.back();
  open_.pop_back();
  if (startTagOpen_) {
    *out_ += indent_.empty() ? "/>" : " />";
    startTagOpen_ = false;
  } else {
    // The element is already popped, so the size is its own depth and the end tag lines up with
    // its start tag. Text-only elements skip this, as a line break would become part of their
    // text.
    if (element.hasElements) NewLine(open_.size());
    *out_ += "</";
    out_->append(names_, element.nameOffset);
    *out_ += '>';
  }
  names_.resize(element.nameOffset);
}

void XmlWriter::CloseStartTag() {
  if (!startTagOpen_) return;
  *out_ += '>';
  startTagOpen_ = false;
}

void XmlWriter::NewLine(std::size_t depth) {
  // Nothing before the root of a whole document.
  if (indent_.empty() || (out_->empty() && baseDepth_ == 0)) return;
  *out_ += '\n';
  for (std::size_t level = 0; level < baseDepth_ + depth; ++level) *out_ += indent_;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
