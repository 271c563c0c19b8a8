// The C++ client calls a .NET service: a Mono-hosted ServiceHost
// (ShopHost.cs, compiled with mcs) on loopback ports, over both HTTP
// bindings and over net.tcp (NetTcpBinding, security None).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ClientShop.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace std::chrono_literals;

unsigned short FreeLoopbackPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

class MonoShopHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The port is free when chosen; should another program take it before
    // Mono binds it, a second port is tried.
    for (int attempt = 0; attempt < 3 && !host_; ++attempt) {
      port_ = FreeLoopbackPort();
      tcpPort_ = FreeLoopbackPort();
      if (tcpPort_ == port_) continue;
      auto host = std::make_unique<ClientTests::ChildProcess>(
          std::vector<std::string>{VALDRA_MONO, VALDRA_SHOP_HOST, std::to_string(port_), std::to_string(tcpPort_)});
      if (host->WaitForLine("READY", 60s)) host_ = std::move(host);
    }
  }
  static void TearDownTestSuite() { host_.reset(); }

  void SetUp() override { ASSERT_TRUE(host_) << "the Mono ShopHost did not start"; }

  static std::string Address(const char* path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  static std::string NetTcpAddress() { return "net.tcp://127.0.0.1:" + std::to_string(tcpPort_) + "/shop"; }
  // NetTcp: the binding of the net.tcp calls; a reply that does not come
  // fails the call within seconds, not the default minute.
  static NetTcpBinding NetTcp() {
    NetTcpBinding binding(SecurityMode::None);
    binding.SetSendTimeout(std::chrono::seconds(10));
    return binding;
  }

  struct Endpoint {
    const char* name;
    std::shared_ptr<Binding> binding;
    const char* path;
  };
  static std::vector<Endpoint> Endpoints() {
    return {{"BasicHttpBinding", std::make_shared<BasicHttpBinding>(), "/shop11"},
            {"Soap12HttpBinding", std::make_shared<Soap12HttpBinding>(), "/shop12"}};
  }

  static inline std::unique_ptr<ClientTests::ChildProcess> host_;
  static inline unsigned short port_ = 0;
  static inline unsigned short tcpPort_ = 0;
};

TEST_F(MonoShopHost, GetsTheReply) {
  for (const Endpoint& e : Endpoints()) {
    SCOPED_TRACE(e.name);
    ChannelFactory<Shop::IShopService> shop(*e.binding, Address(e.path));
    EXPECT_EQ(shop.Invoke<std::string>("Get", 7), "order 7");
    EXPECT_EQ(shop.Invoke("Get", {Platform::Reflection::Object(8)}).As<std::string>(), "order 8");
  }
}

// ExpectShopHostsTypedFault: Get(42) raises the host's NotFoundFault, every
// field of its detail and its inner chain as ShopHost.cs fills them.
void ExpectShopHostsTypedFault(ChannelFactory<Shop::IShopService>& shop) {
  try {
    shop.Invoke<std::string>("Get", 42);
    ADD_FAILURE() << "no fault";
  } catch (const FaultException<Shop::NotFoundFault>& fault) {
    const Shop::NotFoundFault& detail = fault.Detail();
    EXPECT_EQ(detail.Type(), "Shop.NotFoundError");
    EXPECT_EQ(detail.Message(), "Order 42 not found");
    EXPECT_EQ(detail.StackTrace(), "   at Shop.ShopService.Get(Int32 id) in ShopHost.cs:line 60");
    EXPECT_EQ(detail.HelpLink(), "https://example.com/help/orders");
    EXPECT_EQ(detail.ItemKey(), "order-42");
    ASSERT_NE(detail.InnerException(), nullptr);
    const auto& inner = *detail.InnerException();
    EXPECT_EQ(inner.Type(), "Shop.StorageError");
    EXPECT_EQ(inner.Message(), "Shelf 7 is empty");
    EXPECT_EQ(inner.StackTrace(), "   at Shop.Storage.Read(Int32 shelf)");
    EXPECT_EQ(inner.HelpLink(), std::nullopt);
    ASSERT_NE(inner.InnerException(), nullptr);
    EXPECT_EQ(inner.InnerException()->Type(), "System.IO.IOException");
    EXPECT_EQ(inner.InnerException()->Message(), "Disk unreadable");
    EXPECT_EQ(inner.InnerException()->StackTrace(), std::nullopt);
    EXPECT_EQ(inner.InnerException()->InnerException(), nullptr);
    EXPECT_TRUE(fault.Code().IsSenderFault());
    EXPECT_EQ(fault.Reason().GetMatchingTranslation().Text(), "Order 42 not found");
  }
}

TEST_F(MonoShopHost, CatchesTheTypedFaultWithEveryDetailFieldAndTheInnerChain) {
  for (const Endpoint& e : Endpoints()) {
    SCOPED_TRACE(e.name);
    ChannelFactory<Shop::IShopService> shop(*e.binding, Address(e.path));
    ExpectShopHostsTypedFault(shop);
  }
}

// ExpectShopHostsGenericFault: Get(13) throws what is no fault, so the host
// answers with its generic InternalServiceFault, which tells nothing of the
// exception; `more` checks what else a case expects of that fault.
void ExpectShopHostsGenericFault(ChannelFactory<Shop::IShopService>& shop,
                                 const std::function<void(const FaultException<>&)>& more = {}) {
  try {
    shop.Invoke<std::string>("Get", 13);
    ADD_FAILURE() << "no fault";
  } catch (const FaultException<Shop::NotFoundFault>&) {
    ADD_FAILURE() << "a typed fault for a fault without detail";
  } catch (const FaultException<>& fault) {
    const std::string& reason = fault.Reason().GetMatchingTranslation().Text();
    EXPECT_EQ(fault.Code().Name(), "InternalServiceFault");
    EXPECT_EQ(reason.rfind("The server was unable to process the request", 0), 0u) << reason;
    EXPECT_EQ(reason.find("Unlucky"), std::string::npos);
    if (more) more(fault);
  }
}

// Over net.tcp, calls share the factory's one session: replies, the typed
// fault and the generic fault come back on it in turn, and it carries on
// after each. Mono's fault names no request (it sends no RelatesTo), so the
// client matches it to the one call it waits for.
TEST_F(MonoShopHost, NetTcpCallsAndCatchesTheTypedFaultOnOneSession) {
  ChannelFactory<Shop::IShopService> shop(NetTcp(), NetTcpAddress());
  EXPECT_EQ(shop.Invoke<std::string>("Get", 7), "order 7");
  ExpectShopHostsTypedFault(shop);
  EXPECT_EQ(shop.Invoke<std::string>("Get", 8), "order 8");
  ExpectShopHostsGenericFault(shop);
  ExpectShopHostsTypedFault(shop);
  EXPECT_EQ(shop.Invoke<std::string>("Get", 9), "order 9");
}

// Calls from many threads share the factory's one session; each gets its
// own reply, matched by a:RelatesTo. One session, not one per thread:
// Mono's net.tcp host loses replies and drops sessions when several open
// at once on a busy machine (its own client hangs against it the same
// way), so concurrent sessions are checked against the C++ host and
// Microsoft's client instead.
TEST_F(MonoShopHost, NetTcpCallsFromManyThreadsGetTheirOwnReplies) {
  ChannelFactory<Shop::IShopService> shop(NetTcp(), NetTcpAddress());
  std::vector<std::string> errors(3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      try {
        for (int i = 0; i < 5 && errors[t].empty(); ++i) {
          const int id = 100 + t * 5 + i;
          const std::string reply = shop.Invoke<std::string>("Get", id);
          if (reply != "order " + std::to_string(id)) errors[t] = "Get(" + std::to_string(id) + ") gave " + reply;
        }
      } catch (const std::exception& error) {
        errors[t] = error.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 3; ++t) EXPECT_EQ(errors[t], "") << "thread " << t;
}

TEST_F(MonoShopHost, CatchesAnUndeclaredFaultWithItsCodeReasonAndAction) {
  for (const Endpoint& e : Endpoints()) {
    SCOPED_TRACE(e.name);
    ChannelFactory<Shop::IShopService> shop(*e.binding, Address(e.path));
    ExpectShopHostsGenericFault(shop, [&](const FaultException<>& fault) {
      // Mono sends the request's action on this fault (SOAP 1.2 only: 1.1
      // carries none in the envelope).
      if (e.binding->MessageVersion() == MessageVersion::Soap12WSAddressing10) {
        EXPECT_EQ(fault.Action(), "http://tempuri.org/IShopService/Get");
      }
    });
  }
}

// Few calls: Mono's thread pool grows slowly, so a .NET host answers
// concurrent calls late; the C++ test servers take the heavy load.
TEST_F(MonoShopHost, OneClientServesManyThreads) {
  ChannelFactory<Shop::IShopService> shop(Soap12HttpBinding(), Address("/shop12"));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        const int id = 100 + t * 5 + i;
        try {
          if (shop.Invoke<std::string>("Get", id) != "order " + std::to_string(id)) ++wrong;
        } catch (const std::exception&) {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(dynamic_cast<HttpRequestChannel&>(shop.RequestChannel()).IdleConnections(), 1u);
}

TEST_F(MonoShopHost, RefusesAnOperationTheContractDoesNotHave) {
  ChannelFactory<Shop::IShopService> shop(BasicHttpBinding(), Address("/shop11"));
  EXPECT_THROW(shop.Invoke<std::string>("Put", 7), Platform::ArgumentException);
  EXPECT_THROW(shop.Invoke<std::string>("Get", std::string("seven")), Platform::ArgumentException);
}

#ifdef VALDRA_SHOP_CLIENT
// shop_client against the .NET service: its output and exit code for a
// reply, the typed fault, another fault and a transport failure.
TEST_F(MonoShopHost, ShopClientPrintsWhatCameBackAndExitsWithItsCode) {
  const std::string typedFault =
      "detail.Type=Shop.NotFoundError\n"
      "detail.Message=Order 42 not found\n"
      "detail.StackTrace=   at Shop.ShopService.Get(Int32 id) in ShopHost.cs:line 60\n"
      "detail.HelpLink=https://example.com/help/orders\n"
      "detail.InnerException.Type=Shop.StorageError\n"
      "detail.InnerException.Message=Shelf 7 is empty\n"
      "detail.InnerException.StackTrace=   at Shop.Storage.Read(Int32 shelf)\n"
      "detail.InnerException.HelpLink=null\n"
      "detail.InnerException.InnerException.Type=System.IO.IOException\n"
      "detail.InnerException.InnerException.Message=Disk unreadable\n"
      "detail.InnerException.InnerException.StackTrace=null\n"
      "detail.InnerException.InnerException.HelpLink=null\n"
      "detail.InnerException.InnerException.InnerException=null\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;  // the whole output, or its start for a failure
  };
  const Case cases[] = {
      {{Address("/shop11"), "7"}, 0, "reply=order 7\n"},
      {{Address("/shop12"), "7", "--version", "soap12"}, 0, "reply=order 7\n"},
      {{Address("/shop11"), "42"}, 3, typedFault},
      {{Address("/shop12"), "42", "--version", "soap12"}, 3, typedFault},
      {{Address("/shop11"), "13"}, 4, "code=InternalServiceFault\nreason=The server was unable to process the request"},
      {{NetTcpAddress(), "7"}, 0, "reply=order 7\n"},
      {{NetTcpAddress(), "42"}, 3, typedFault},
      {{NetTcpAddress(), "13"}, 4, "code=InternalServiceFault\nreason=The server was unable to process the request"},
      {{NetTcpAddress(), "7", "--version", "soap11"}, 2, ""},
      {{"http://127.0.0.1:1/shop11", "7"}, 5, "error=EndpointNotFoundException: Could not connect to"},
      {{Address("/shop11"), "seven"}, 2, ""},
      {{Address("/shop11")}, 2, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{VALDRA_SHOP_CLIENT};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    ClientTests::ChildProcess client(argv);
    const auto result = client.Finish(60s);
    EXPECT_EQ(result.exitCode, c.exitCode);
    if (c.exitCode == 0 || c.exitCode == 3) {
      EXPECT_EQ(result.output, c.output);
    } else {
      EXPECT_EQ(result.output.rfind(c.output, 0), 0u) << result.output;
    }
  }
}
#endif

}  // namespace
