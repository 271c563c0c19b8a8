// OperationDescription: one operation of a service contract as the wire
// sees it: its name and actions, the parts of its request and reply, and
// the typed faults it may answer with. ContractDescription makes them.
//
// For an operation Get of contract IShopService in namespace NS
// (ServiceContractAttribute; "http://tempuri.org/" by default):
//   Action()          NS + "IShopService/Get" ('/' added after an NS
//                     that does not end with one, "urn:x/IShopService/Get")
//   ReplyAction()     NS + "IShopService/GetResponse"
//   request body      <Get xmlns="NS"><id>42</id></Get>
//   reply body        <GetResponse xmlns="NS"><GetResult>order 7</GetResult></GetResponse>
//   fault action      NS + "IShopService/Get" + detail contract name + "Fault"
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <vector>

#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/serialization/XmlQualifiedName.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// One parameter of an operation: an element of the request body.
struct VALDRA_TOOLKIT_EXPORT MessagePartDescription {
  // Name: the declared parameter name (Parameters("id")), or "arg0",
  // "arg1" ... for a declaration that names none.
  std::string Name;
  const Reflection::Type* PartType = nullptr;
  // AcceptsNull: a pointer or std::optional parameter; when its element is
  // missing the operation gets null.
  bool AcceptsNull = false;
};

// One FaultContractAttribute of an operation.
struct VALDRA_TOOLKIT_EXPORT FaultDescription {
  const Reflection::Type* DetailType = nullptr;
  // DetailName: the detail's data-contract name, the root element of the
  // fault's detail.
  Serialization::XmlQualifiedName DetailName;
  std::string Action;
  // ThrowTyped: throws FaultException<DetailType> for a fault with such a
  // detail; null when the attribute was made from a bare descriptor.
  void (*ThrowTyped)(const Channels::MessageFault& fault, const std::string& action) = nullptr;
};

class VALDRA_TOOLKIT_EXPORT OperationDescription {
 public:
  OperationDescription(std::string name, std::string ns, std::string action, std::string replyAction,
                       const Reflection::MethodInfo& method, std::vector<MessagePartDescription> parameters,
                       std::vector<FaultDescription> faults, bool isOneWay = false)
      : name_(std::move(name)),
        namespace_(std::move(ns)),
        action_(std::move(action)),
        replyAction_(std::move(replyAction)),
        method_(&method),
        parameters_(std::move(parameters)),
        faults_(std::move(faults)),
        isOneWay_(isOneWay) {}

  // Name: the operation's name, the request body's element name.
  const std::string& Name() const noexcept { return name_; }
  // Namespace: the contract namespace of the bodies.
  const std::string& Namespace() const noexcept { return namespace_; }
  const std::string& Action() const noexcept { return action_; }
  const std::string& ReplyAction() const noexcept { return replyAction_; }
  // ResponseName, ResultName: "GetResponse", "GetResult".
  std::string ResponseName() const { return name_ + "Response"; }
  std::string ResultName() const { return name_ + "Result"; }
  const Reflection::MethodInfo& Method() const noexcept { return *method_; }
  // ReturnType: null for a void operation.
  const Reflection::Type* ReturnType() const noexcept { return method_->ReturnType(); }
  const std::vector<MessagePartDescription>& Parameters() const noexcept { return parameters_; }
  const std::vector<FaultDescription>& Faults() const noexcept { return faults_; }
  // IsOneWay: declared with OperationContractAttribute::OneWay(): sent
  // without a MessageID, never answered.
  bool IsOneWay() const noexcept { return isOneWay_; }

 private:
  std::string name_;
  std::string namespace_;
  std::string action_;
  std::string replyAction_;
  const Reflection::MethodInfo* method_;
  std::vector<MessagePartDescription> parameters_;
  std::vector<FaultDescription> faults_;
  bool isOneWay_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
