#include "valdra/platform/servicemodel/channels/MessageHeaders.h"

#include <cstdint>
#include <random>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

std::string MessageHeaders::NewMessageId() {
  // Identifiers only need to be unique, not secret: a per-thread generator
  // seeded from the system's random source.
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  std::uint64_t high = generator();
  std::uint64_t low = generator();
  high = (high & ~0xF000ULL) | 0x4000ULL;                       // version 4
  low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
  static const char* digits = "0123456789abcdef";
  std::string id = "urn:uuid:";
  auto hex = [&](std::uint64_t value, int fromNibble, int count) {
    for (int i = 0; i < count; ++i) id += digits[(value >> (4 * (15 - fromNibble - i))) & 0xF];
  };
  hex(high, 0, 8);
  id += '-';
  hex(high, 8, 4);
  id += '-';
  hex(high, 12, 4);
  id += '-';
  hex(low, 0, 4);
  id += '-';
  hex(low, 4, 12);
  return id;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
