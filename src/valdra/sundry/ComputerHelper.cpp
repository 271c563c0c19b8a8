/*
 * Answers each query afresh from name resolution or the management classes, keeping no state
 * between calls. The overloads without a scope pass the local machine's scope to those that take
 * one. These list the instances of one class, throw ManagementException if there are none, and
 * read a property of one instance as text. A missing value ends differently in each: empty text
 * for the adapter, nullopt for the disk, an exception for the processor.
 */
#include "valdra/sundry/ComputerHelper.h"

#include "valdra/platform/management/ManagementClass.h"
#include "valdra/platform/management/ManagementException.h"
#include "valdra/platform/net/Dns.h"
#include "valdra/sundry/internal/HostAddressText.h"

namespace Valdra::Common::Toolkit::Sundry {

using Platform::Management::ManagementClass;
using Platform::Management::ManagementException;
using Platform::Management::ManagementObjectCollection;
using Platform::Management::ManagementObjectEnumerator;
using Platform::Management::ManagementScope;
using Platform::Management::ManagementValue;
using Platform::Net::Dns;

namespace {

constexpr const char* kNetworkAdapterClass = "Linux_NetworkAdapter";
constexpr const char* kAdapterSelector = "IPEnabled";
constexpr const char* kAdapterAddress = "MACAddress";
constexpr const char* kDiskClass = "Linux_DiskDrive";
constexpr const char* kDiskIdentifier = "SerialNumber";
constexpr const char* kProcessorClass = "Linux_Processor";
constexpr const char* kProcessorIdentifier = "ProcessorId";

}  // namespace

std::string ComputerHelper::GetComputerName() { return Dns::GetHostName(); }

std::string ComputerHelper::GetIPAddress() {
  return internal::HostAddressText::FirstAddress(Dns::GetHostEntry(Dns::GetHostName()));
}

std::string ComputerHelper::GetMACAddress() { return GetMACAddress(ManagementScope::LocalMachine()); }

std::string ComputerHelper::GetMACAddress(const ManagementScope& scope) {
  const ManagementObjectCollection adapters = ManagementClass(scope, kNetworkAdapterClass).GetInstances();
  // Only an empty list throws; a list in which no adapter is selected runs through the loop and
  // gives the empty text.
  if (adapters.Count() == 0) throw ManagementException("The machine has no network adapter.");
  std::string result;
  ManagementObjectEnumerator adapter = adapters.GetEnumerator();
  while (adapter.MoveNext()) {
    // The type is tested before As<bool>, so a selector that holds no bool counts as not selected.
    const ManagementValue& selected = adapter.Current()[kAdapterSelector];
    if (selected.Is<bool>() && selected.As<bool>()) {
      // The first selected adapter ends the search even without an address: the result is then
      // empty, and a later adapter that has one is not tried.
      result = adapter.Current()[kAdapterAddress].ToText().value_or("");
      break;
    }
  }
  adapter.Dispose();
  return result;
}

std::optional<std::string> ComputerHelper::GetDiskSequenceID() {
  return GetDiskSequenceID(ManagementScope::LocalMachine());
}

std::optional<std::string> ComputerHelper::GetDiskSequenceID(const ManagementScope& scope) {
  const ManagementObjectCollection disks = ManagementClass(scope, kDiskClass).GetInstances();
  if (disks.Count() == 0) throw ManagementException("The machine has no physical disk.");
  ManagementObjectEnumerator disk = disks.GetEnumerator();
  // The enumerator must be advanced once before Current; the count check above ensures that there
  // is a first element, so the result is not tested.
  disk.MoveNext();
  return disk.Current()[kDiskIdentifier].ToText();
}

std::string ComputerHelper::GetCPUSequenceID() { return GetCPUSequenceID(ManagementScope::LocalMachine()); }

std::string ComputerHelper::GetCPUSequenceID(const ManagementScope& scope) {
  const ManagementObjectCollection processors = ManagementClass(scope, kProcessorClass).GetInstances();
  if (processors.Count() == 0) throw ManagementException("The machine lists no processor.");
  ManagementObjectEnumerator processor = processors.GetEnumerator();
  processor.MoveNext();
  std::optional<std::string> identifier = processor.Current()[kProcessorIdentifier].ToText();
  // The return type cannot express a missing value, so it becomes an exception here.
  if (!identifier) throw ManagementException("The processor's identifier cannot be told on this machine.");
  return *identifier;
}

}  // namespace Valdra::Common::Toolkit::Sundry
