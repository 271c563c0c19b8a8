/*
 * Checks a contract's declarations and throws InvalidOperationException at the first one that
 * cannot work. RequireCarriable goes through the reflected methods and searches the types of their
 * parameters, results and fault details, while RequireFit compares the finished
 * ContractDescription with the binding. RequireFit runs the type search for the callback contract
 * alone, so the contract itself needs its own call to RequireCarriable. WarnUnhandledFaults throws
 * nothing of its own and only logs. Nothing is stored between calls.
 */
#include "valdra/platform/servicemodel/internal/ContractCheck.h"

#include <optional>
#include <set>
#include <string>

#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

using Reflection::MethodInfo;
using Reflection::Type;
using Serialization::DataContractSerializer;

namespace {

// Each operation of a contract as ContractDescription finds them: the
// invocable methods of the interface and of those it inherits, the first of
// each name.
template <class Visit>
void ForEachOperation(const Type& contract, Visit visit) {
  // The contract stands before the interfaces it inherits, so its own method wins over an
  // inherited one of the same name. The visitor gets the interface that declares the method, and
  // messages name that one.
  std::vector<const Type*> contracts{&contract};
  for (const Type* inherited : contract.GetInterfaces()) contracts.push_back(inherited);
  std::set<std::string> names;
  for (const Type* each : contracts) {
    for (const MethodInfo* method : each->GetMethods()) {
      // CanInvoke is tested first, so a method that cannot be invoked does not use up its name and
      // hide an invocable one found later.
      if (!method->CanInvoke() || !names.insert(method->Name()).second) continue;
      visit(*each, *method);
    }
  }
}

// The types a type is made of: the element (of a collection or
// std::optional) and the template arguments.
std::vector<const Type*> Components(const Type& type) {
  std::vector<const Type*> parts;
  if (type.IsPrimitive() || type.IsString() || type.IsEnum()) return parts;
  if (type.GetElementType() != nullptr) parts.push_back(type.GetElementType());
  for (const Type* argument : type.GetGenericArguments()) {
    // For std::vector<int> the element int is added once and the equal argument skipped. Only the
    // element is filtered this way: std::map<int,int> gives the pair and then int twice.
    if (argument != type.GetElementType()) parts.push_back(argument);
  }
  return parts;
}

// The type to name for a refused one: the innermost type of the
// application's own (not a template instance) that is refused inside it,
// else the type itself. std::vector<Plant.Unmarked> names Plant.Unmarked;
// std::map<int,int> names itself, not the std::pair it is made of.
const Type& Culprit(const Type& type) {
  for (const Type* part : Components(type)) {
    if (DataContractSerializer::IsSerializable(*part)) continue;
    // For std::map<int,int> the pair is refused, its two ints are not, so the inner call returns
    // the pair itself; that is a template instance and is passed over, and the map is returned in
    // the end.
    const Type& inner = Culprit(*part);
    if (!inner.IsGenericType()) return inner;
  }
  return type;
}

std::string Hint(const Type& type) {
  // The order decides the advice: an enum or a non-generic collection would also pass the third
  // test and be told to become a data contract.
  if (type.IsEnum()) return "its declaration names no members: name them with EnumMember";
  if (type.IsEnumerable()) return "collections are carried as a std::vector of carried items";
  if (!type.IsGenericType() && !type.IsPrimitive() && !type.IsDateTime() && !type.IsString()) {
    return "it is not a data contract: declare it with DataContractAttribute, its members with DataMemberAttribute";
  }
  return "the data-contract serializer has no form for it";
}

// A type no call can carry, found inside a part, and where.
struct Finding {
  const Type* type = nullptr;
  const Type* owner = nullptr;  // the data contract declaring the member; null for the part itself
  std::string member;
};

// Searches depth first for the first type that cannot be carried. One Walk serves all parts of an
// operation, so a type met in a parameter is not walked again for the result. That holds because a
// finding ends the check with an exception: seen_ marks a type before its members are known to
// pass.
class Walk {
 public:
  std::optional<Finding> Find(const Type& type) { return Visit(type, nullptr, {}); }

 private:
  std::optional<Finding> Visit(const Type& type, const Type* owner, const std::string& member) {
    // Tested before seen_, so a refused type is reported wherever it turns up and never enters the
    // set.
    if (!DataContractSerializer::IsSerializable(type)) return Finding{&Culprit(type), owner, member};
    // A type met before passed or is being walked (a contract that refers
    // to itself).
    if (!seen_.insert(&type).second || DataContractSerializer::IsExceptionContract(type)) return std::nullopt;
    if (DataContractSerializer::IsDataContract(type)) {
      // Goes up the chain of base contracts, so that inherited members are checked too and are
      // named with the contract that declares them.
      for (const Type* level = &type; level != nullptr; level = DataContractSerializer::GetBaseContract(*level)) {
        for (const auto& data : DataContractSerializer::GetDataMembers(*level)) {
          if (auto found = Visit(*data.MemberType, level, data.Name)) return found;
        }
      }
      return std::nullopt;
    }
    // The components the serializer accepts are carried inside this type;
    // those it refuses are not (an allocator, a comparator).
    for (const Type* part : Components(type)) {
      if (!DataContractSerializer::IsSerializable(*part)) continue;
      // For a parameter std::vector<Order> the vector and Order are both accepted; a member Tag of
      // Order with a refused type is then found by the loop above, with Order as its owner and
      // "Tag" as its name.
      if (auto found = Visit(*part, owner, member)) return found;
    }
    return std::nullopt;
  }

  std::set<const Type*> seen_;
};

[[noreturn]] void Refuse(const Type& contract, const MethodInfo& operation, const std::string& part,
                         const Finding& found) {
  // With the part "its parameter 'order'", the owner Plant.Order and the member Tag, this becomes
  // "the data member 'Plant.Order.Tag' of its parameter 'order'". Without an owner the part stands
  // alone.
  std::string where = part;
  if (found.owner != nullptr) {
    where = "the data member '" + found.owner->FullName() + "." + found.member + "' of " + part;
  }
  throw InvalidOperationException("The operation '" + operation.Name() + "' of the contract '" + contract.FullName() +
                                  "' cannot be called: " + where + " has the type '" + found.type->FullName() +
                                  "', which no call can carry; " + Hint(*found.type) + ".");
}

}  // namespace

void ContractCheck::RequireCarriable(const Type& contractType) {
  if (!contractType.IsInterface()) return;
  ForEachOperation(contractType, [](const Type& contract, const MethodInfo& operation) {
    // A new Walk for each operation, shared by its parameters, result and fault details.
    Walk walk;
    for (const auto& parameter : operation.GetParameters()) {
      // A parameter without a name is called by its position, so position 2 becomes "arg2".
      const std::string name =
          parameter.Name().empty() ? "arg" + std::to_string(parameter.Position()) : parameter.Name();
      if (auto found = walk.Find(parameter.ParameterType())) {
        Refuse(contract, operation, "its parameter '" + name + "'", *found);
      }
    }
    // Null means the operation returns nothing, so there is no result to check.
    if (operation.ReturnType() != nullptr) {
      if (auto found = walk.Find(*operation.ReturnType())) Refuse(contract, operation, "its result", *found);
    }
    for (const auto& fault : operation.GetCustomAttributes<FaultContractAttribute>()) {
      const Type& detail = fault->DetailType();
      // A stricter test than the one for parameters: a type that the serializer can carry but that
      // is neither of these two kinds would pass the walk, yet is refused as a detail.
      if (!DataContractSerializer::IsDataContract(detail) && !DataContractSerializer::IsExceptionContract(detail)) {
        throw InvalidOperationException(
            "The operation '" + operation.Name() + "' of the contract '" + contract.FullName() +
            "' cannot be called: the detail '" + detail.FullName() +
            "' of its fault contract is neither a data contract nor an exception class; declare it with "
            "DataContractAttribute.");
      }
      // Looks into the members of a data contract. An exception class is accepted or refused as a
      // whole, since the walk stops at it.
      if (auto found = walk.Find(detail)) {
        Refuse(contract, operation, "the detail '" + detail.FullName() + "' of its fault contract", *found);
      }
    }
  });
}

namespace {

// Both refusals have the same ground: result and fault travel in a reply, and a one-way operation
// has none. Operations that are not one-way are skipped, and a null ReturnType counts as no
// result.
void RequireOneWayShape(const ContractDescription& contract) {
  for (const OperationDescription& operation : contract.Operations()) {
    if (!operation.IsOneWay()) continue;
    if (operation.ReturnType() != nullptr) {
      throw InvalidOperationException("The one-way operation '" + operation.Name() + "' of the contract '" +
                                      contract.ContractType().FullName() +
                                      "' returns a value: a one-way operation gets no reply, so it returns nothing.");
    }
    if (!operation.Faults().empty()) {
      throw InvalidOperationException("The one-way operation '" + operation.Name() + "' of the contract '" +
                                      contract.ContractType().FullName() + "' declares the fault contract '" +
                                      operation.Faults().front().DetailType->FullName() +
                                      "': a one-way operation sends no reply, so no fault reaches its caller.");
    }
  }
}

}  // namespace

// Decided by the scheme alone, so a binding with any other scheme counts as one without sessions
// and RequireFit treats it so.
bool ContractCheck::HasSessions(const Channels::Binding& binding) noexcept { return binding.Scheme() == "net.tcp"; }

void ContractCheck::RequireFit(const Type& contractType, const Channels::Binding* binding) {
  const ContractDescription& contract = ContractDescription::GetContract(contractType);
  // The checks that need no binding come before the test for null, so an in-process endpoint is
  // held to them as well.
  RequireOneWayShape(contract);
  if (contract.CallbackContract() != nullptr) {
    RequireCarriable(*contract.CallbackContract());
    RequireOneWayShape(ContractDescription::GetContract(*contract.CallbackContract()));
  }
  if (binding == nullptr) return;
  const std::string named = "The contract '" + contractType.FullName() + "' ";
  // Without sessions, a duplex contract and one that requires a session are refused; duplex is
  // tested first, so a contract that is both gets the message about its callbacks. With sessions,
  // only NotAllowed is refused. A contract that is not duplex and has neither of these two modes
  // passes on both kinds of binding.
  if (!HasSessions(*binding)) {
    if (contract.IsDuplex()) {
      throw InvalidOperationException(named + "is a duplex contract, but the binding '" + binding->Name() +
                                      "' has no sessions to carry its callbacks; use NetTcpBinding.");
    }
    if (contract.SessionMode() == SessionMode::Required) {
      throw InvalidOperationException(named + "requires a session (SessionMode Required), but the binding '" +
                                      binding->Name() + "' has none; use NetTcpBinding.");
    }
  } else if (contract.SessionMode() == SessionMode::NotAllowed) {
    // A duplex contract with NotAllowed can run on neither kind of binding, so the message adds
    // that it needs a session and changing the binding is no way out.
    throw InvalidOperationException(named + (contract.IsDuplex() ? "is a duplex contract, which needs a session, and " : "") +
                                    "does not allow sessions (SessionMode NotAllowed), but the binding '" +
                                    binding->Name() + "' carries every call in one.");
  }
}

void ContractCheck::WarnUnhandledFaults(const Type& serviceType,
                                        const std::vector<std::shared_ptr<ChannelDispatcher>>& dispatchers) {
  for (const auto& dispatcher : dispatchers) {
    // One handler is enough for a dispatcher to be passed over; the search goes on with the next.
    if (!dispatcher->ErrorHandlers().empty()) continue;
    std::string declared;
    ForEachOperation(dispatcher->ContractType(), [&](const Type& contract, const MethodInfo& operation) {
      const auto faults = operation.GetCustomAttributes<FaultContractAttribute>();
      // ForEachOperation cannot be stopped early, so the test for empty keeps the first operation
      // found as the example in the warning.
      if (declared.empty() && !faults.empty()) {
        declared = "the operation '" + operation.Name() + "' of '" + contract.FullName() + "' declares '" +
                   faults.front()->DetailType().FullName() + "'";
      }
    });
    if (declared.empty()) continue;
    Log::ValdraLogger::WriteLog(
        LoggerName,
        "The service '" + serviceType.FullName() + "' declares fault contracts (" + declared +
            ") but has no error handler: an operation's exception reaches the client as InternalServiceFault, "
            "never as its typed fault. Attach WCFErrorHandlerBehaviorAttribute to the service class.",
        Log::LogLevel::Warning);
    // Ends the search at the first dispatcher that needs the warning; later ones are not looked
    // at.
    return;
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
