/*
 * Builds the names and namespaces under which types appear in data-contract XML, from plain
 * strings and without looking at any type description. ForTypeFullName splits a dotted name and
 * passes the front part to NamespaceForClrNamespace. ForGenericType joins argument names and adds
 * a hash suffix when one of them comes from a foreign namespace.
 */
#include "valdra/platform/serialization/DataContractNames.h"

#include <openssl/evp.h>

#include <algorithm>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

std::string DataContractNames::NamespaceForClrNamespace(std::string_view clrNamespace) {
  std::string ns(DefaultNamespaceBase);
  ns += clrNamespace;
  return ns;
}

XmlQualifiedName DataContractNames::ForTypeFullName(std::string_view fullName) {
  // The search for the dot runs backwards from the first '+', so dots behind it do not count. In
  // "Shop.Outer+Inner" the '+' is at 10 and the dot found at 4. Without a '+', find gives npos and
  // rfind searches the whole name.
  const std::size_t dot = fullName.rfind('.', fullName.find('+'));
  const std::string_view clrNamespace = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
  std::string name(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
  std::replace(name.begin(), name.end(), '+', '.');
  if (!internal::XmlText::IsNcName(name)) {
    throw ArgumentException("The type name \"" + std::string(fullName) + "\" gives no data-contract name.", "fullName");
  }
  return XmlQualifiedName(std::move(name), NamespaceForClrNamespace(clrNamespace));
}

std::string DataContractNames::ForGenericType(std::string_view baseName, const std::vector<XmlQualifiedName>& arguments) {
  std::string name(baseName);
  // Appended, not " " + to_string(...): GCC 12 at -O3 misreads that
  // insertion at the front as an overlapping copy (-Wrestrict).
  std::string namespaces(1, ' ');
  namespaces += std::to_string(arguments.size());
  bool builtIn = true;
  for (const XmlQualifiedName& argument : arguments) {
    name += argument.Name();
    namespaces += ' ';
    namespaces += argument.Namespace();
    // One foreign namespace is enough for a suffix over all of them. An empty argument list leaves
    // the flag true, so the base name comes back unchanged.
    builtIn = builtIn && (argument.Namespace() == XmlSchemaNamespace || argument.Namespace() == SerializationNamespace);
  }
  if (builtIn) return name;
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(namespaces.data(), namespaces.size(), hash, &length, EVP_md5(), nullptr) != 1) {
    throw ArgumentException("OpenSSL computes no MD5 digest here, which the name of '" + name + "' needs.",
                            "arguments");
  }
  // Base64 turns 6 bytes into 8 characters without padding; the ninth place takes the NUL that
  // EVP_EncodeBlock appends.
  unsigned char digest[9];
  const int written = EVP_EncodeBlock(digest, hash, 6);
  for (int i = 0; i < written; ++i) {
    if (digest[i] == '+') {
      name += "_P";
    } else if (digest[i] == '/') {
      name += "_S";
    } else if (digest[i] != '=') {
      name += static_cast<char>(digest[i]);
    }
  }
  return name;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
