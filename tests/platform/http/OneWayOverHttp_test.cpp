// A one-way operation over HTTP: the host answers 202 Accepted with no
// body, whatever the operation did, as a .NET host does, and keeps the
// connection; ChannelFactory sends such calls and takes that answer.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/SoapCalls.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/ParameterNames.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/OperationContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace Journal {

// IJournal: Note is one-way and throws for "fail"; Notes tells what came.
class IJournal {
 public:
  virtual ~IJournal() = default;
  virtual void Note(std::string text) = 0;
  virtual std::vector<std::string> Notes() = 0;
};

// The notes live in function statics rather than in the object, so whichever instance serves a
// call, a JournalService made by the test reads the same list.
class JournalService : public IJournal {
 public:
  void Note(std::string text) override {
    // Thrown before the lock and the append, so "fail" never reaches the list.
    if (text == "fail") throw Valdra::Common::Toolkit::Platform::Exception("no note today");
    const std::lock_guard lock(Mutex());
    Kept().push_back(std::move(text));
  }
  std::vector<std::string> Notes() override {
    const std::lock_guard lock(Mutex());
    // The copy is made while the guard still holds the mutex, so the caller gets a list that later
    // notes cannot change.
    return Kept();
  }
  // The list outlives each test and its host, so SetUp empties it before a new host opens.
  static void Clear() {
    const std::lock_guard lock(Mutex());
    Kept().clear();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  // Hands out a bare reference: callers hold Mutex() for as long as they use it.
  static std::vector<std::string>& Kept() {
    static std::vector<std::string> kept;
    return kept;
  }
};

}  // namespace Journal

VALDRA_TYPE_DECLARATION(Journal::IJournal, type) {
  using Valdra::Common::Toolkit::Platform::ServiceModel::OperationContractAttribute;
  // The parameter name "text" is the element that NoteBody writes inside Note. Notes returns a
  // value and so stays an ordinary call with a reply.
  type.Interface()
      .Method("Note", &Journal::IJournal::Note, Valdra::Common::Toolkit::Platform::Reflection::Parameters("text"),
              OperationContractAttribute::OneWay())
      .Method("Notes", &Journal::IJournal::Notes);
}
VALDRA_TYPE_DECLARATION(Journal::JournalService, type) { type.Bases<Journal::IJournal>(); }

// Named, not anonymous: test files may be compiled several to a unit.
namespace OneWayOverHttpTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

constexpr const char* NoteAction = "http://tempuri.org/IJournal/Note";

// The text goes into the XML unescaped, so it must hold no markup characters. With soap12 the
// envelope also carries the action and the destination as addressing headers; without it, it has a
// body only.
std::string NoteBody(const std::string& text, bool soap12) {
  const std::string body = "<s:Body><Note xmlns=\"http://tempuri.org/\"><text>" + text + "</text></Note></s:Body>";
  if (!soap12) return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">" + body + "</s:Envelope>";
  return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
         "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>"
         "<a:Action s:mustUnderstand=\"1\">" +
         std::string(NoteAction) +
         "</a:Action><a:To s:mustUnderstand=\"1\">http://127.0.0.1/journal</a:To></s:Header>" + body +
         "</s:Envelope>";
}

struct BindingCase {
  const char* name;
  bool soap12;
};

class OneWayOverHttp : public testing::TestWithParam<BindingCase> {
 protected:
  void SetUp() override {
    Journal::JournalService::Clear();
    host_ = std::make_unique<ServiceHost>(Type::Of<Journal::JournalService>());
    host_->SetTransportThreadCount(2);
    host_->AddServiceEndpoint(Type::Of<Journal::IJournal>(), *Binding(), "http://127.0.0.1:0/journal");
    host_->Open();
    // The endpoint asks for port 0, which lets the system choose a free one, so the real address
    // can be read only after Open.
    address_ = host_->Description().Endpoints()[0]->ListenUri();
    port_ = static_cast<std::uint16_t>(std::stoi(address_.substr(address_.rfind(':') + 1)));
  }
  void TearDown() override { host_->Close(); }

  bool Soap12() const { return GetParam().soap12; }
  // Host and ChannelFactory both take their binding from here, so the two ends speak the same SOAP
  // version in each run.
  std::shared_ptr<Channels::Binding> Binding() const {
    if (Soap12()) return std::make_shared<Soap12HttpBinding>();
    return std::make_shared<BasicHttpBinding>();
  }

  std::unique_ptr<ServiceHost> host_;
  std::string address_;
  std::uint16_t port_ = 0;
};

TEST_P(OneWayOverHttp, TheHostAnswers202WithNoBodyAndKeepsTheConnection) {
  // One client makes all three calls, so the calls after "fail" also show that the exception did
  // not cost the connection.
  HttpTests::KeepAliveClient client(port_);
  // "fail" throws in the operation: a one-way caller is told nothing of it.
  for (const char* text : {"first", "fail", "second"}) {
    SCOPED_TRACE(text);
    const auto response = client.Call("/journal", NoteBody(text, Soap12()), Soap12(), NoteAction);
    EXPECT_EQ(response.result_int(), 202);
    EXPECT_TRUE(response.body().empty()) << response.body();
    EXPECT_TRUE(response.keep_alive());
  }
  // Read straight after the third answer without waiting, so the operation must have finished by
  // the time its 202 arrives.
  EXPECT_EQ(Journal::JournalService().Notes(), (std::vector<std::string>{"first", "second"}));
}

TEST_P(OneWayOverHttp, AChannelFactorySendsOneWayCallsAndThenCallsOnTheSameConnection) {
  ChannelFactory<Journal::IJournal> journal(*Binding(), address_);
  journal.Call(&Journal::IJournal::Note, std::string("one"));
  // An exception from this call would end the test, so getting past it shows that the caller does
  // not hear of the failure.
  journal.Call(&Journal::IJournal::Note, std::string("fail"));
  journal.Call(&Journal::IJournal::Note, std::string("two"));
  // This call needs a real reply after three bodiless answers, and the list it returns proves that
  // both good notes arrived in order and "fail" left nothing.
  EXPECT_EQ(journal.Call(&Journal::IJournal::Notes), (std::vector<std::string>{"one", "two"}));
}

// Every test runs once per binding. The case name becomes the end of the test's name, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bindings, OneWayOverHttp,
                         testing::Values(BindingCase{"BasicHttpBinding", false}, BindingCase{"Soap12HttpBinding", true}),
                         [](const testing::TestParamInfo<BindingCase>& info) { return info.param.name; });

}  // namespace OneWayOverHttpTests
