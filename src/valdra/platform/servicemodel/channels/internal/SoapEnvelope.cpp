/*
 * Writes a message as a SOAP 1.1 or 1.2 envelope and reads one back from a parsed XML tree. Write
 * declares the prefixes s and a on the root, and the helpers below it count on them being in
 * scope. FromNode takes the version from the root's namespace, then hands the Header, and a Fault
 * in the Body, to readers that collect pointers to the children before they check and convert
 * them. Violations of the envelope's structure go through Fail, which throws ProtocolException
 * with the byte offset where it is known.
 */
#include "valdra/platform/servicemodel/channels/internal/SoapEnvelope.h"

#include <vector>

#include "valdra/platform/serialization/text/internal/DataContractXml.h"
#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/serialization/internal/XmlWriter.h"
#include "valdra/platform/serialization/text/internal/XmlTreeReader.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"
#include "valdra/platform/servicemodel/channels/internal/SoapNames.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

using Serialization::XmlReaderQuotas;
using Serialization::internal::DataContractXml;
using Serialization::internal::XmlNode;
using Serialization::internal::XmlText;
using Serialization::internal::XmlTreeReader;
using Serialization::internal::XmlWriter;

namespace {

// ---- writing -------------------------------------------------------------

// The text of a qualified fault code: "s:Name" for the envelope's own
// codes, else "a:Name", whose prefix is declared on the element itself
// (`declares`) unless it is the addressing prefix in scope.
std::string CodeText(const MessageVersion& version, const std::string& name, const std::string& ns, bool& declares) {
  declares = false;
  if (ns.empty() || ns == version.EnvelopeNamespace()) {
    std::string wireName = name;
    if (version.Envelope() == EnvelopeVersion::Soap11) {
      // SOAP 1.1 has other names for these two codes: "Sender" goes out as "s:Client" there and as
      // "s:Sender" in SOAP 1.2. ReadCodeValue makes the opposite change, so callers see one set of
      // names.
      if (name == "Sender") wireName = "Client";
      if (name == "Receiver") wireName = "Server";
    }
    return "s:" + wireName;
  }
  // Shadows nothing in SOAP 1.1; in SOAP 1.2 it shadows the addressing
  // prefix on this one element only, as .NET and Mono write it.
  declares = ns != version.AddressingNamespace();
  return "a:" + name;
}

// Writes one qualified code as the text of `element`. The declaration has to come between
// StartElement and Text, because it belongs to the start tag. A code Busy in the namespace urn:x,
// for example, becomes the text "a:Busy" on an element that binds a to urn:x.
void WriteCodeValue(const MessageVersion& version, const FaultCode& code, std::string_view element, XmlWriter& xml) {
  bool declares = false;
  const std::string text = CodeText(version, code.Name(), code.Namespace(), declares);
  xml.StartElement(element);
  if (declares) xml.NamespaceDeclaration("a", code.Namespace());
  xml.Text(text);
  xml.EndElement();
}

void WriteFault11(const MessageVersion& version, const MessageFault& fault, XmlWriter& xml) {
  // SOAP 1.1 has one code: the first subcode where there is one.
  const FaultCode* code = &fault.Code();
  // Only one level is followed: Sender with the subcode X, which has the subcode Y itself, is
  // written as X. The outer code and Y do not reach the wire. The pointer borrows from the fault,
  // which outlives this call.
  if (code->SubCode()) code = code->SubCode().get();
  xml.StartElement("s:Fault");
  WriteCodeValue(version, *code, "faultcode", xml);
  // A SOAP 1.1 fault has room for a single faultstring, so one translation is chosen here, where
  // WriteFault12 writes them all.
  const FaultReasonText& reason = fault.Reason().GetMatchingTranslation();
  xml.StartElement("faultstring");
  if (!reason.XmlLang().empty()) xml.Attribute("xml:lang", reason.XmlLang());
  xml.Text(reason.Text());
  xml.EndElement();
  if (fault.Detail()) {
    xml.StartElement("detail");
    xml.Text({});
    DataContractXml::Write(*fault.Detail(), xml);
    xml.EndElement();
  }
  xml.EndElement();
}

// Calls itself for each nested subcode, putting the Value before the Subcode at every level.
// Sender with the subcode X gives a Value "s:Sender" followed by a Subcode that holds a Value for
// X, and so on until a code has no subcode.
void WriteCode12(const MessageVersion& version, const FaultCode& code, XmlWriter& xml) {
  WriteCodeValue(version, code, "s:Value", xml);
  if (code.SubCode()) {
    xml.StartElement("s:Subcode");
    WriteCode12(version, *code.SubCode(), xml);
    xml.EndElement();
  }
}

// Writes Code, Reason and Detail in the order that SOAP 1.2 prescribes for them. Unlike in SOAP
// 1.1, these elements are all in the envelope namespace, hence the s prefix on each.
void WriteFault12(const MessageVersion& version, const MessageFault& fault, XmlWriter& xml) {
  xml.StartElement("s:Fault");
  xml.StartElement("s:Code");
  WriteCode12(version, fault.Code(), xml);
  xml.EndElement();
  xml.StartElement("s:Reason");
  xml.Text({});
  for (const FaultReasonText& translation : fault.Reason().Translations()) {
    xml.StartElement("s:Text");
    xml.Attribute("xml:lang", translation.XmlLang());
    xml.Text(translation.Text());
    xml.EndElement();
  }
  xml.EndElement();
  if (fault.Detail()) {
    xml.StartElement("s:Detail");
    xml.Text({});
    DataContractXml::Write(*fault.Detail(), xml);
    xml.EndElement();
  }
  xml.EndElement();
}

// ---- reading -------------------------------------------------------------

// The element's name for an error message, cut short if a document makes
// it long.
std::string Named(const Serialization::internal::XmlNode& node) {
  return Serialization::internal::XmlText::Excerpt(node.Name.ToString(), 128);
}

[[noreturn]] void Fail(const std::string& message, const Serialization::internal::XmlNode& node) {
  // A negative offset means that the node's position is not known; the message then goes out
  // without it.
  throw ProtocolException(node.Offset >= 0 ? message + " (at byte " + std::to_string(node.Offset) + ")" : message);
}

void RequireNoText(const Serialization::internal::XmlNode& node) {
  if (node.HasText()) Fail("The element " + Named(node) + " holds text where only elements belong.", node);
}

// The reference returned points into the node, so it is valid only as long as the tree is. An
// element without content passes and yields its Text as it stands; callers that need a value have
// to check for one.
const std::string& RequireTextOnly(const Serialization::internal::XmlNode& node) {
  if (!node.Children.empty()) Fail("The element " + Named(node) + " holds elements where text belongs.", node);
  return node.Text;
}

// The single child element of a detail or body, or null; ProtocolException
// for more than one.
const Serialization::internal::XmlNode* SingleChild(const Serialization::internal::XmlNode& node) {
  RequireNoText(node);
  // One element at most is allowed, since a Content or a fault's detail has a single slot for it.
  // The pointer returned refers to the node's own child.
  if (node.Children.size() > 1) {
    Fail("The element " + Named(node) + " holds more than one element.", node);
  }
  return node.Children.empty() ? nullptr : &node.Children.front();
}

// Assigns `child` to `slot` unless the slot is taken.
void Take(const Serialization::internal::XmlNode*& slot, const Serialization::internal::XmlNode& child) {
  // The readers start each slot at null, so a filled slot means a repeated element. It is refused
  // rather than letting the first or the last one win.
  if (slot != nullptr) Fail("The fault has more than one " + Named(child) + ".", child);
  slot = &child;
}

std::optional<Serialization::DataContractElement> ReadDetail(const Serialization::internal::XmlNode* detail) {
  // A missing detail and an empty one give the same result, a fault without detail.
  if (detail == nullptr) return std::nullopt;
  const Serialization::internal::XmlNode* root = SingleChild(*detail);
  if (root == nullptr) return std::nullopt;
  return Serialization::internal::DataContractXml::FromNode(*root);
}

std::string ReadLang(const Serialization::internal::XmlNode& node) {
  const Serialization::internal::XmlAttributeNode* lang = node.FindAttribute(SoapNames::XmlNamespace, "lang");
  return lang ? lang->Value : std::string();
}

// A code read from the wire: the envelope's own codes (qualified with the
// envelope namespace, or unqualified as Mono writes them) lose their
// namespace, and SOAP 1.1's Client and Server become Sender and Receiver.
FaultCode ReadCodeValue(const MessageVersion& version, const Serialization::internal::XmlNode& value,
                        std::shared_ptr<const FaultCode> subCode) {
  // The text is resolved against the node because the meaning of its prefix depends on the
  // declarations in scope at that element: "a:Busy" may stand for different codes in two places.
  const Serialization::XmlQualifiedName name = value.ResolveQualifiedName(RequireTextOnly(value));
  if (name.Namespace().empty() || name.Namespace() == version.EnvelopeNamespace()) {
    std::string predefined = name.Name();
    if (version.Envelope() == EnvelopeVersion::Soap11) {
      if (predefined == "Client") predefined = "Sender";
      if (predefined == "Server") predefined = "Receiver";
    }
    // The namespace is left empty as the mark of a predefined code, which CodeText turns back into
    // the s prefix. A SOAP 1.1 "s:Client" is thus read as Sender without namespace, and written as
    // "s:Client" again.
    return FaultCode(std::move(predefined), "", std::move(subCode));
  }
  return FaultCode(name.Name(), name.Namespace(), std::move(subCode));
}

// The detail is tested before it is dereferenced, and the overload without one is used when it is
// absent, so that both fault readers can pass on whatever ReadDetail returned.
MessageFault MakeFault(FaultCode code, FaultReason reason, std::optional<Serialization::DataContractElement> detail) {
  if (!detail) return MessageFault::CreateFault(std::move(code), std::move(reason));
  return MessageFault::CreateFault(std::move(code), std::move(reason), std::move(*detail));
}

// Collects the children first and checks them afterwards, so their order does not matter. The
// children of a SOAP 1.1 fault are in no namespace, unlike the Fault element itself; a qualified
// faultcode is therefore refused as unexpected.
MessageFault ReadFault11(const MessageVersion& version, const Serialization::internal::XmlNode& fault) {
  RequireNoText(fault);
  const Serialization::internal::XmlNode* code = nullptr;
  const Serialization::internal::XmlNode* reason = nullptr;
  const Serialization::internal::XmlNode* actor = nullptr;
  const Serialization::internal::XmlNode* detail = nullptr;
  for (const Serialization::internal::XmlNode& child : fault.Children) {
    const std::string& local = child.Name.Name();
    const bool unqualified = child.Name.Namespace().empty();
    if (unqualified && local == "faultcode") {
      Take(code, child);
    } else if (unqualified && local == "faultstring") {
      Take(reason, child);
    } else if (unqualified && local == "faultactor") {
      // The actor is accepted, once at most, but its content is not carried into the MessageFault.
      Take(actor, child);
    } else if (unqualified && local == "detail") {
      Take(detail, child);
    } else {
      Fail("The SOAP 1.1 fault holds the unexpected element " + Named(child) + ".", child);
    }
  }
  if (code == nullptr) Fail("The SOAP 1.1 fault has no faultcode.", fault);
  if (reason == nullptr) Fail("The SOAP 1.1 fault has no faultstring.", fault);
  // The subcode is null since SOAP 1.1 has no nested codes. A code that WriteFault11 took from a
  // subcode comes back as the main code.
  return MakeFault(ReadCodeValue(version, *code, nullptr), FaultReason(RequireTextOnly(*reason), ReadLang(*reason)),
                   ReadDetail(detail));
}

// A Code or Subcode element: a Value and an optional Subcode.
FaultCode ReadCode12(const MessageVersion& version, const Serialization::internal::XmlNode& code) {
  RequireNoText(code);
  const Serialization::internal::XmlNode* value = nullptr;
  const Serialization::internal::XmlNode* subcode = nullptr;
  for (const Serialization::internal::XmlNode& child : code.Children) {
    if (child.Name.Namespace() == version.EnvelopeNamespace() && child.Name.Name() == "Value") {
      Take(value, child);
    } else if (child.Name.Namespace() == version.EnvelopeNamespace() && child.Name.Name() == "Subcode") {
      Take(subcode, child);
    } else {
      Fail("The fault code holds the unexpected element " + Named(child) + ".", child);
    }
  }
  if (value == nullptr) Fail("The fault code has no Value.", code);
  std::shared_ptr<const FaultCode> sub;
  // The inner code is built first because a FaultCode takes its finished subcode on construction.
  // The recursion applies the same rules at every level, so a Subcode without a Value fails just
  // as a Code without one does.
  if (subcode != nullptr) sub = std::make_shared<const FaultCode>(ReadCode12(version, *subcode));
  return ReadCodeValue(version, *value, std::move(sub));
}

FaultReason ReadReason12(const MessageVersion& version, const Serialization::internal::XmlNode& reason) {
  RequireNoText(reason);
  std::vector<FaultReasonText> translations;
  for (const Serialization::internal::XmlNode& child : reason.Children) {
    if (child.Name.Namespace() != version.EnvelopeNamespace() || child.Name.Name() != "Text") {
      Fail("The fault reason holds the unexpected element " + Named(child) + ".", child);
    }
    // Translations keep the order of the document. A Text without xml:lang is accepted and gets an
    // empty language.
    translations.emplace_back(RequireTextOnly(child), ReadLang(child));
  }
  // The check is needed as a Reason without children passes the loop without an error.
  if (translations.empty()) Fail("The fault reason has no Text.", reason);
  return FaultReason(std::move(translations));
}

// Works as ReadFault11 does, but expects the children in the envelope namespace and reads nested
// codes and several translations. Node and Role may each occur once; their content is not kept.
MessageFault ReadFault12(const MessageVersion& version, const Serialization::internal::XmlNode& fault) {
  RequireNoText(fault);
  const Serialization::internal::XmlNode* code = nullptr;
  const Serialization::internal::XmlNode* reason = nullptr;
  const Serialization::internal::XmlNode* node = nullptr;
  const Serialization::internal::XmlNode* role = nullptr;
  const Serialization::internal::XmlNode* detail = nullptr;
  for (const Serialization::internal::XmlNode& child : fault.Children) {
    const std::string& local = child.Name.Name();
    const bool ours = child.Name.Namespace() == version.EnvelopeNamespace();
    if (ours && local == "Code") {
      Take(code, child);
    } else if (ours && local == "Reason") {
      Take(reason, child);
    } else if (ours && local == "Node") {
      Take(node, child);
    } else if (ours && local == "Role") {
      Take(role, child);
    } else if (ours && local == "Detail") {
      Take(detail, child);
    } else {
      Fail("The SOAP 1.2 fault holds the unexpected element " + Named(child) + ".", child);
    }
  }
  if (code == nullptr) Fail("The SOAP 1.2 fault has no Code.", fault);
  if (reason == nullptr) Fail("The SOAP 1.2 fault has no Reason.", fault);
  return MakeFault(ReadCode12(version, *code), ReadReason12(version, *reason), ReadDetail(detail));
}

// Whether the header `child` must be understood by this node: its
// s:mustUnderstand is true and its s:actor (SOAP 1.1) or s:role (SOAP 1.2)
// names none, the next node or the ultimate receiver.
bool MustUnderstand(const MessageVersion& version, const XmlNode& child) {
  const std::string_view ns = version.EnvelopeNamespace();
  const Serialization::internal::XmlAttributeNode* flag = child.FindAttribute(ns, "mustUnderstand");
  if (flag == nullptr) return false;
  // Surrounding white space is dropped before the comparison, so " 1 " counts as true. The
  // comparison is case-sensitive: "True" is refused like any other word, instead of being taken
  // for false.
  const std::string_view value = XmlText::Trim(flag->Value);
  if (value == "0" || value == "false") return false;
  if (value != "1" && value != "true") {
    Fail("The header " + Named(child) + " has the mustUnderstand value \"" + XmlText::Excerpt(value) +
             "\", which is not a boolean.",
         child);
  }
  const bool soap11 = version.Envelope() == EnvelopeVersion::Soap11;
  const Serialization::internal::XmlAttributeNode* role = child.FindAttribute(ns, soap11 ? "actor" : "role");
  if (role == nullptr) return true;
  const std::string_view target = XmlText::Trim(role->Value);
  // An empty role counts as no role, which addresses the header to the ultimate receiver.
  if (target.empty()) return true;
  // A header meant for some other role is not this node's to understand, so it is not reported
  // even with mustUnderstand set to 1.
  return soap11 ? target == SoapNames::Soap11ActorNext
                : target == SoapNames::Soap12RoleNext || target == SoapNames::Soap12RoleUltimateReceiver;
}

// Sorts each header into one of three groups: those it stores, the NotUnderstood reports of a
// peer, and the rest, of which only the mandatory ones are remembered. A mandatory header that is
// not understood does not throw here; its name is passed on in the headers, so that the caller can
// decide on the reply.
MessageHeaders ReadHeaders(const MessageVersion& version, const Serialization::internal::XmlNode& header) {
  RequireNoText(header);
  MessageHeaders headers;
  const bool addressing = version.Addressing() == AddressingVersion::WSAddressing10;
  std::vector<Serialization::XmlQualifiedName> mandatory;
  std::vector<Serialization::XmlQualifiedName> notUnderstood;
  for (const Serialization::internal::XmlNode& child : header.Children) {
    const std::string& ns = child.Name.Namespace();
    const std::string& name = child.Name.Name();
    bool understood = true;
    // This test comes before the ones on `addressing`, so an Action is stored even when the
    // version has no WS-Addressing.
    if (name == "Action" && (ns == SoapNames::Addressing10Namespace || ns == SoapNames::AddressingNoneNamespace)) {
      headers.SetAction(std::string(Serialization::internal::XmlText::Trim(RequireTextOnly(child))));
    } else if (addressing && ns == version.EnvelopeNamespace() && name == "NotUnderstood") {
      const Serialization::internal::XmlAttributeNode* qname = child.FindAttribute("", "qname");
      if (qname == nullptr) Fail("The NotUnderstood header has no qname.", child);
      notUnderstood.push_back(child.ResolveQualifiedName(qname->Value));
    } else if (!addressing || ns != SoapNames::Addressing10Namespace) {
      understood = false;
    } else if (name == "MessageID") {
      headers.SetMessageId(std::string(Serialization::internal::XmlText::Trim(RequireTextOnly(child))));
    } else if (name == "RelatesTo") {
      headers.SetRelatesTo(std::string(Serialization::internal::XmlText::Trim(RequireTextOnly(child))));
    } else if (name == "To") {
      headers.SetTo(std::string(Serialization::internal::XmlText::Trim(RequireTextOnly(child))));
    } else if (name == "ReplyTo") {
      RequireNoText(child);
      // Only the Address is taken from the endpoint reference; its other children are passed over
      // without an error.
      for (const Serialization::internal::XmlNode& part : child.Children) {
        if (part.Name.Namespace() == SoapNames::Addressing10Namespace && part.Name.Name() == "Address") {
          headers.SetReplyTo(std::string(Serialization::internal::XmlText::Trim(RequireTextOnly(part))));
        }
      }
    } else {
      // FaultTo, From and the rest of WS-Addressing: not processed here.
      understood = false;
    }
    // Because understood is tested first, the mustUnderstand value of a header that was processed
    // is not even parsed.
    if (!understood && MustUnderstand(version, child)) mandatory.push_back(child.Name);
  }
  headers.SetMandatoryNotUnderstood(std::move(mandatory));
  headers.SetNotUnderstood(std::move(notUnderstood));
  return headers;
}

// An s:NotUnderstood header: the qname's prefix is declared on the element
// itself, so that it shadows nothing around it; a header in no namespace
// (which SOAP does not allow, but a peer may send) is named unprefixed.
void WriteNotUnderstood(const Serialization::XmlQualifiedName& name, XmlWriter& xml) {
  xml.StartElement("s:NotUnderstood");
  if (name.Namespace().empty()) {
    xml.Attribute("qname", name.Name());
    xml.NamespaceDeclaration("", "");
  } else {
    // The qname is an attribute value, so its prefix has to be bound by a declaration on the same
    // element. A header Security in urn:x is written as "h:Security" with h bound to urn:x, which
    // ReadHeaders resolves back to the same name.
    xml.Attribute("qname", "h:" + name.Name());
    xml.NamespaceDeclaration("h", name.Namespace());
  }
  xml.EndElement();
}

// A header of text; Action and To must be understood.
void WriteHeader(std::string_view element, bool mustUnderstand, const std::string& value, XmlWriter& xml) {
  xml.StartElement(element);
  // The attribute belongs to the start tag and so has to precede the text. Without the flag
  // nothing is written, which MustUnderstand reads as false.
  if (mustUnderstand) xml.Attribute("s:mustUnderstand", "1");
  xml.Text(value);
  xml.EndElement();
}

}  // namespace

void SoapEnvelope::Write(const MessageVersion& version, const MessageHeaders& headers, const MessageFault* fault,
                         const Serialization::DataContractElement* body, std::string& out) {
  const bool addressing = version.Addressing() == AddressingVersion::WSAddressing10;
  XmlWriter xml(out);
  xml.StartElement("s:Envelope");
  xml.NamespaceDeclaration("s", version.EnvelopeNamespace());
  if (addressing) xml.NamespaceDeclaration("a", version.AddressingNamespace());
  // The condition names each header written below, so that no empty Header element goes out; a new
  // header has to be added here as well. Without addressing, none of them is written, not even the
  // Action.
  if (addressing && (!headers.Action().empty() || !headers.MessageId().empty() || !headers.ReplyTo().empty() ||
                     !headers.RelatesTo().empty() || !headers.To().empty() || !headers.NotUnderstood().empty())) {
    xml.StartElement("s:Header");
    if (!headers.Action().empty()) WriteHeader("a:Action", true, headers.Action(), xml);
    for (const Serialization::XmlQualifiedName& name : headers.NotUnderstood()) WriteNotUnderstood(name, xml);
    if (!headers.MessageId().empty()) WriteHeader("a:MessageID", false, headers.MessageId(), xml);
    if (!headers.ReplyTo().empty()) {
      xml.StartElement("a:ReplyTo");
      WriteHeader("a:Address", false, headers.ReplyTo(), xml);
      xml.EndElement();
    }
    if (!headers.RelatesTo().empty()) WriteHeader("a:RelatesTo", false, headers.RelatesTo(), xml);
    if (!headers.To().empty()) WriteHeader("a:To", true, headers.To(), xml);
    xml.EndElement();
  }
  xml.StartElement("s:Body");
  // The fault takes precedence when both pointers are set. With neither, the Body stays empty,
  // which FromNode accepts.
  if (fault != nullptr) {
    if (version.Envelope() == EnvelopeVersion::Soap11) {
      WriteFault11(version, *fault, xml);
    } else {
      WriteFault12(version, *fault, xml);
    }
  } else if (body != nullptr) {
    DataContractXml::Write(*body, xml);
  }
  xml.EndElement();
  xml.EndElement();
}

SoapEnvelope::Content SoapEnvelope::Read(std::string_view xml, const XmlReaderQuotas& quotas) {
  // The whole document is parsed under the quotas before any SOAP rule is checked, so malformed
  // XML is reported ahead of a wrong envelope.
  return FromNode(XmlTreeReader::Read(xml, quotas, XmlTreeReader::Payloads::Soap));
}

SoapEnvelope::Content SoapEnvelope::FromNode(const XmlNode& envelope) {
  Content content;
  if (envelope.Name.Name() != "Envelope") {
    Fail("The document is not a SOAP envelope; its root is " + Named(envelope) + ".", envelope);
  }
  // The namespace alone decides the version, and with it how the rest is read: the names of codes,
  // the layout of faults and the treatment of headers.
  if (envelope.Name.Namespace() == SoapNames::Soap11Namespace) {
    content.Version = MessageVersion::Soap11;
  } else if (envelope.Name.Namespace() == SoapNames::Soap12Namespace) {
    content.Version = MessageVersion::Soap12WSAddressing10;
  } else {
    Fail("The envelope's namespace \"" + XmlText::Excerpt(envelope.Name.Namespace()) +
             "\" is neither SOAP 1.1 nor SOAP 1.2.",
         envelope);
  }
  const std::string_view ns = content.Version.EnvelopeNamespace();

  RequireNoText(envelope);
  const XmlNode* header = nullptr;
  const XmlNode* body = nullptr;
  for (const XmlNode& child : envelope.Children) {
    const bool ours = child.Name.Namespace() == ns;
    // A Header counts only as the first of its kind and before the Body. A second Header, one
    // after the Body, a second Body or a foreign element ends up in the last branch and fails.
    if (ours && child.Name.Name() == "Header" && header == nullptr && body == nullptr) {
      header = &child;
    } else if (ours && child.Name.Name() == "Body" && body == nullptr) {
      body = &child;
    } else {
      Fail("The envelope holds the unexpected element " + Named(child) + ".", child);
    }
  }
  if (body == nullptr) Fail("The envelope has no Body.", envelope);
  // Headers are read before the payload, so an error in them is the one reported when both are
  // wrong.
  if (header != nullptr) content.Headers = ReadHeaders(content.Version, *header);

  const XmlNode* payload = SingleChild(*body);
  // An empty Body is valid: the content then has its version and headers, but neither Fault nor
  // Body.
  if (payload == nullptr) return content;
  // Only a Fault in the envelope's own namespace is a SOAP fault; an element named Fault in
  // another namespace is ordinary content.
  if (payload->Name.Namespace() == ns && payload->Name.Name() == "Fault") {
    content.Fault = content.Version.Envelope() == EnvelopeVersion::Soap11 ? ReadFault11(content.Version, *payload)
                                                                          : ReadFault12(content.Version, *payload);
  } else {
    content.Body = DataContractXml::FromNode(*payload);
  }
  return content;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
