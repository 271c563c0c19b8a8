// BinaryRecords: the record types of .NET Binary XML and the sizes of the
// fixed-width values the typed text records and array records carry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

namespace Record {

constexpr std::uint8_t EndElement = 0x01;
constexpr std::uint8_t Comment = 0x02;
constexpr std::uint8_t Array = 0x03;

constexpr std::uint8_t ShortAttribute = 0x04;
constexpr std::uint8_t Attribute = 0x05;
constexpr std::uint8_t ShortDictionaryAttribute = 0x06;
constexpr std::uint8_t DictionaryAttribute = 0x07;
constexpr std::uint8_t ShortXmlnsAttribute = 0x08;
constexpr std::uint8_t XmlnsAttribute = 0x09;
constexpr std::uint8_t ShortDictionaryXmlnsAttribute = 0x0A;
constexpr std::uint8_t DictionaryXmlnsAttribute = 0x0B;
// A single-letter prefix 'a'..'z' is the record type minus the first.
constexpr std::uint8_t PrefixDictionaryAttributeA = 0x0C;
constexpr std::uint8_t PrefixDictionaryAttributeZ = 0x25;
constexpr std::uint8_t PrefixAttributeA = 0x26;
constexpr std::uint8_t PrefixAttributeZ = 0x3F;

constexpr std::uint8_t ShortElement = 0x40;
constexpr std::uint8_t Element = 0x41;
constexpr std::uint8_t ShortDictionaryElement = 0x42;
constexpr std::uint8_t DictionaryElement = 0x43;
constexpr std::uint8_t PrefixDictionaryElementA = 0x44;
constexpr std::uint8_t PrefixDictionaryElementZ = 0x5D;
constexpr std::uint8_t PrefixElementA = 0x5E;
constexpr std::uint8_t PrefixElementZ = 0x77;

// Text records come in pairs: the odd one of each is followed by an
// implied EndElement.
constexpr std::uint8_t ZeroText = 0x80;
constexpr std::uint8_t OneText = 0x82;
constexpr std::uint8_t FalseText = 0x84;
constexpr std::uint8_t TrueText = 0x86;
constexpr std::uint8_t Int8Text = 0x88;
constexpr std::uint8_t Int16Text = 0x8A;
constexpr std::uint8_t Int32Text = 0x8C;
constexpr std::uint8_t Int64Text = 0x8E;
constexpr std::uint8_t FloatText = 0x90;
constexpr std::uint8_t DoubleText = 0x92;
constexpr std::uint8_t DecimalText = 0x94;
constexpr std::uint8_t DateTimeText = 0x96;
constexpr std::uint8_t Chars8Text = 0x98;
constexpr std::uint8_t Chars16Text = 0x9A;
constexpr std::uint8_t Chars32Text = 0x9C;
constexpr std::uint8_t Bytes8Text = 0x9E;
constexpr std::uint8_t Bytes16Text = 0xA0;
constexpr std::uint8_t Bytes32Text = 0xA2;
constexpr std::uint8_t StartListText = 0xA4;
constexpr std::uint8_t EndListText = 0xA6;
constexpr std::uint8_t EmptyText = 0xA8;
constexpr std::uint8_t DictionaryText = 0xAA;
constexpr std::uint8_t UniqueIdText = 0xAC;
constexpr std::uint8_t TimeSpanText = 0xAE;
constexpr std::uint8_t UuidText = 0xB0;
constexpr std::uint8_t UInt64Text = 0xB2;
constexpr std::uint8_t BoolText = 0xB4;
constexpr std::uint8_t UnicodeChars8Text = 0xB6;
constexpr std::uint8_t UnicodeChars16Text = 0xB8;
constexpr std::uint8_t UnicodeChars32Text = 0xBA;
constexpr std::uint8_t QNameDictionaryText = 0xBC;
constexpr std::uint8_t LastText = 0xBD;

constexpr bool IsAttribute(std::uint8_t type) noexcept { return type >= ShortAttribute && type <= PrefixAttributeZ; }
constexpr bool IsElement(std::uint8_t type) noexcept { return type >= ShortElement && type <= PrefixElementZ; }
constexpr bool IsText(std::uint8_t type) noexcept {
  return type >= ZeroText && type <= LastText && type != 0xA5 && type != 0xA7;
}

// ArrayValueSize: the bytes of one value of an array record's value type
// (a *TextWithEndElement record type), or 0 for a type arrays cannot hold.
constexpr std::size_t ArrayValueSize(std::uint8_t type) noexcept {
  switch (type) {
    case BoolText + 1:
      return 1;
    case Int16Text + 1:
      return 2;
    case Int32Text + 1:
    case FloatText + 1:
      return 4;
    case Int64Text + 1:
    case DoubleText + 1:
    case DateTimeText + 1:
    case TimeSpanText + 1:
      return 8;
    case DecimalText + 1:
    case UuidText + 1:
      return 16;
    default:
      return 0;
  }
}

}  // namespace Record

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
