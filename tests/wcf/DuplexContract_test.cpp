// What a duplex contract declares (callback contract, session mode,
// one-way operations, the service's concurrency mode), as the contract's
// description exposes it, and what a host and a channel factory refuse
// when they open, as .NET refuses it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/OperationContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceBehaviorAttribute.h"
#include "valdra/platform/servicemodel/ServiceContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "wcf/support/Relay.h"
#include "wcf/support/Shop.h"

namespace DuplexChecks {

// The small interfaces here are contracts that each carry a particular combination of one-way,
// fault, callback or session settings, attached by the type declarations further down.
// ContractDescription reads those settings back, while ChannelFactoryBase and ServiceHost are
// given the same kind of contract and must throw with a message naming the problem. The Relay
// types supply the contract that is valid over net.tcp but refused over HTTP. No test makes a call
// on a contract: the outcomes come from describing, constructing or opening.
class INotice {
 public:
  virtual ~INotice() = default;
  virtual void Tell(int value) = 0;
};
// The int result is the conflict: the operation is declared one-way below, and a one-way call has
// no reply that could carry a value.
class IOneWayResult {
 public:
  virtual ~IOneWayResult() = default;
  virtual int Fire(int value) = 0;
};
// Returns void, so the fault contract added in its declaration is the only thing that clashes with
// being one-way.
class IOneWayFault {
 public:
  virtual ~IOneWayFault() = default;
  virtual void Fire(int value) = 0;
};
// Its own Ping is an ordinary operation; what is wrong lies in the callback contract it points to,
// so a check must follow that link to find it.
class ICallbackWithOneWayResult {
 public:
  virtual ~ICallbackWithOneWayResult() = default;
  virtual void Ping() = 0;
};
class ISessionRequired {
 public:
  virtual ~ISessionRequired() = default;
  virtual void Ping() = 0;
};
class ISessionNotAllowed {
 public:
  virtual ~ISessionNotAllowed() = default;
  virtual void Ping() = 0;
};
class IDuplexWithoutSessions {
 public:
  virtual ~IDuplexWithoutSessions() = default;
  virtual void Ping() = 0;
};

// Adds nothing to RelayService; its declaration below names that class as its base.
class RelayOverHttp : public Relay::RelayService {};

}  // namespace DuplexChecks

namespace {
using namespace Valdra::Common::Toolkit::Platform;
using Reflection::Type;
using ServiceModel::FaultContractAttribute;
using ServiceModel::OperationContractAttribute;
using ServiceModel::ServiceContractAttribute;
using ServiceModel::SessionMode;
}  // namespace

// Serves only as the callback contract of IDuplexWithoutSessions. Its one-way operation returns
// nothing, so the refusal there comes from the session mode and not from this interface.
VALDRA_TYPE_DECLARATION(DuplexChecks::INotice, type) {
  type.Interface().Method("Tell", &DuplexChecks::INotice::Tell, OperationContractAttribute::OneWay());
}
VALDRA_TYPE_DECLARATION(DuplexChecks::IOneWayResult, type) {
  type.Interface().Method("Fire", &DuplexChecks::IOneWayResult::Fire, OperationContractAttribute::OneWay());
}
// A fault would have to travel back in a reply, which a one-way operation does not have.
VALDRA_TYPE_DECLARATION(DuplexChecks::IOneWayFault, type) {
  type.Interface().Method("Fire", &DuplexChecks::IOneWayFault::Fire, OperationContractAttribute::OneWay(),
                          FaultContractAttribute::Of<Shop::NotFoundFault>());
}
VALDRA_TYPE_DECLARATION(DuplexChecks::ICallbackWithOneWayResult, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute().WithCallbackContract(Type::Of<DuplexChecks::IOneWayResult>()))
      .Method("Ping", &DuplexChecks::ICallbackWithOneWayResult::Ping);
}
VALDRA_TYPE_DECLARATION(DuplexChecks::ISessionRequired, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute().WithSessionMode(SessionMode::Required))
      .Method("Ping", &DuplexChecks::ISessionRequired::Ping);
}
VALDRA_TYPE_DECLARATION(DuplexChecks::ISessionNotAllowed, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute().WithSessionMode(SessionMode::NotAllowed))
      .Method("Ping", &DuplexChecks::ISessionNotAllowed::Ping);
}
// The two settings contradict each other: a callback contract needs a session to call back on, and
// NotAllowed rules sessions out. It is therefore refused even over a binding that has them.
VALDRA_TYPE_DECLARATION(DuplexChecks::IDuplexWithoutSessions, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute()
                     .WithCallbackContract(Type::Of<DuplexChecks::INotice>())
                     .WithSessionMode(SessionMode::NotAllowed))
      .Method("Ping", &DuplexChecks::IDuplexWithoutSessions::Ping);
}
VALDRA_TYPE_DECLARATION(DuplexChecks::RelayOverHttp, type) { type.Bases<Relay::RelayService>(); }

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using Channels::BasicHttpBinding;
using Channels::NetTcpBinding;
using Channels::SecurityMode;

TEST(DuplexContractTest, TheDescriptionExposesTheCallbackContractSessionModeAndOneWayOperations) {
  const ContractDescription& relay = ContractDescription::GetContract(Type::Of<Relay::IRelay>());
  EXPECT_TRUE(relay.IsDuplex());
  // Types are compared by address, so this relies on Type::Of giving the same object for the same
  // type each time.
  EXPECT_EQ(relay.CallbackContract(), &Type::Of<Relay::IRelayCallback>());
  EXPECT_EQ(relay.SessionMode(), SessionMode::Allowed);
  EXPECT_TRUE(relay.FindOperation("Post")->IsOneWay());
  EXPECT_FALSE(relay.FindOperation("Echo")->IsOneWay());
  const ContractDescription& callback = ContractDescription::GetContract(Type::Of<Relay::IRelayCallback>());
  // Being named as a callback contract does not make an interface duplex itself; it can be
  // described like any other contract.
  EXPECT_FALSE(callback.IsDuplex());
  EXPECT_TRUE(callback.FindOperation("Notice")->IsOneWay());
  EXPECT_EQ(ContractDescription::GetContract(Type::Of<DuplexChecks::ISessionRequired>()).SessionMode(),
            SessionMode::Required);

  // An endpoint of a duplex contract knows its callback contract.
  const ServiceEndpoint endpoint(Type::Of<Relay::IRelay>(), NetTcpBinding(SecurityMode::None), "net.tcp://h:1/r");
  EXPECT_EQ(endpoint.CallbackContractType(), &Type::Of<Relay::IRelayCallback>());

  // The mode belongs to the service class and not to the contract, so the lookup takes the service
  // types.
  EXPECT_EQ(ServiceBehaviorAttribute::ConcurrencyModeOf(Type::Of<Relay::RelayService>()), ConcurrencyMode::Single);
  EXPECT_EQ(ServiceBehaviorAttribute::ConcurrencyModeOf(Type::Of<Relay::ReentrantRelayService>()),
            ConcurrencyMode::Reentrant);
  EXPECT_EQ(ServiceBehaviorAttribute::ConcurrencyModeOf(Type::Of<Relay::MultipleRelayService>()),
            ConcurrencyMode::Multiple);
}

TEST(DuplexContractTest, AFactoryRefusesWhatDotNetRefusesNamingIt) {
  // `overTcp` picks the binding and address, and `expected` is a fragment that the message has to
  // contain.
  struct Case {
    const char* name;
    const Type* contract;
    bool overTcp;
    std::string expected;
  };
  // Each row pairs a contract with a binding so that the intended rule is the one broken. The
  // one-way rows run over net.tcp, where a lack of sessions cannot be the cause, while IRelay and
  // ISessionRequired go over HTTP for exactly that lack. The third row expects the message to name
  // IOneWayResult, the callback contract at fault, and not the contract passed to the factory.
  const Case cases[] = {
      {"one-way with a result", &Type::Of<DuplexChecks::IOneWayResult>(), true,
       "The one-way operation 'Fire' of the contract 'DuplexChecks.IOneWayResult' returns a value"},
      {"one-way with a fault contract", &Type::Of<DuplexChecks::IOneWayFault>(), true,
       "declares the fault contract 'Shop.NotFoundFault'"},
      {"a callback contract's one-way with a result", &Type::Of<DuplexChecks::ICallbackWithOneWayResult>(), true,
       "The one-way operation 'Fire' of the contract 'DuplexChecks.IOneWayResult'"},
      {"duplex over HTTP", &Type::Of<Relay::IRelay>(), false,
       "is a duplex contract, but the binding 'BasicHttpBinding' has no sessions"},
      {"session required over HTTP", &Type::Of<DuplexChecks::ISessionRequired>(), false,
       "requires a session (SessionMode Required), but the binding 'BasicHttpBinding' has none"},
      {"sessions not allowed over net.tcp", &Type::Of<DuplexChecks::ISessionNotAllowed>(), true,
       "does not allow sessions (SessionMode NotAllowed), but the binding 'NetTcpBinding'"},
      {"duplex that allows no sessions", &Type::Of<DuplexChecks::IDuplexWithoutSessions>(), true,
       "is a duplex contract, which needs a session"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    try {
      // An opener stands for the transport: nothing is opened before the
      // first call, and the check comes first.
      if (each.overTcp) {
        // Construction alone has to throw, since no call follows. The opener's null session would
        // be of no use to a call, and the explicit return type makes it a null channel pointer
        // instead of a bare nullptr.
        ChannelFactoryBase factory(*each.contract, NetTcpBinding(SecurityMode::None), "net.tcp://127.0.0.1:1/x",
                                   [](auto) -> std::shared_ptr<Channels::IDuplexSessionChannel> { return nullptr; });
      } else {
        ChannelFactoryBase factory(*each.contract, BasicHttpBinding(), "http://127.0.0.1:1/x");
      }
      // Reached only when a constructor accepted the contract. The failure is not fatal, so the
      // remaining rows still run, and SCOPED_TRACE adds the row's name to the report.
      ADD_FAILURE() << "accepted";
    } catch (const InvalidOperationException& error) {
      EXPECT_NE(error.Message().find(each.expected), std::string::npos) << error.Message();
    }
  }
}

TEST(DuplexContractTest, AHostRefusesADuplexContractOverHttpWhenItOpens) {
  ServiceHost host(Type::Of<DuplexChecks::RelayOverHttp>());
  // Stands outside the try block because adding the endpoint must succeed: the refusal is expected
  // from Open. Port 0 asks the system for a free port, so the address cannot collide with one in
  // use.
  host.AddServiceEndpoint(Type::Of<Relay::IRelay>(), BasicHttpBinding(), "http://127.0.0.1:0/relay");
  try {
    host.Open();
    ADD_FAILURE() << "opened";
  } catch (const InvalidOperationException& error) {
    // The quoted name is the contract's, not that of RelayOverHttp, the service class that
    // implements it.
    EXPECT_NE(error.Message().find("'Relay.IRelay' is a duplex contract"), std::string::npos) << error.Message();
  }
  // A refused Open leaves the host Faulted, not back in the state it had before the attempt.
  EXPECT_EQ(host.State(), CommunicationState::Faulted);
}

TEST(DuplexContractTest, ASessionAddressNeedsABindingWithSessions) {
  // The mismatch here is between two constructor arguments, a net.tcp address and an HTTP binding,
  // whatever the contract declares. That is why an ArgumentException is expected and not the
  // InvalidOperationException of the contract checks above.
  EXPECT_THROW(ChannelFactory<Shop::IShopService>(BasicHttpBinding(), "net.tcp://127.0.0.1:1/shop"),
               Valdra::Common::Toolkit::Platform::ArgumentException);
}

}  // namespace
