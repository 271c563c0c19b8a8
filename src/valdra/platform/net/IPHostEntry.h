// IPHostEntry: what name resolution knows of a host, its name and addresses.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <utility>
#include <vector>

#include "valdra/platform/net/IPAddress.h"

namespace Valdra::Common::Toolkit::Platform::Net {

class VALDRA_TOOLKIT_EXPORT IPHostEntry {
 public:
  IPHostEntry(std::string hostName, std::vector<IPAddress> addressList)
      : hostName_(std::move(hostName)), addressList_(std::move(addressList)) {}

  // HostName: the host's canonical name where the resolver gives one, else
  // the name that was asked for.
  const std::string& HostName() const noexcept { return hostName_; }
  // AddressList: the host's addresses in the resolver's order of
  // preference, each once; may be empty.
  const std::vector<IPAddress>& AddressList() const noexcept { return addressList_; }

 private:
  std::string hostName_;
  std::vector<IPAddress> addressList_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Net
