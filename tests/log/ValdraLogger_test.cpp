/*
 * Checks what the logging facade hands to log4cxx: logger name, level, message text, exception
 * text and call site. The sample classes and functions come first because a call without a logger
 * name takes it from the code that contains the call, so their namespaces and nesting are test
 * data. Most tests write through one or more overloads and then read the kept events back from the
 * capture fixture. The configuration tests come last; a valid file replaces the capture, while a
 * missing or malformed one has to leave it in place.
 */
#include "valdra/log/ValdraLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "log/support/TempDirectory.h"
#include "support/SmallStack.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/FormatException.h"

// An application's classes and functions, whose records are named after
// them.
namespace Acme::Orders {

using Valdra::Common::Toolkit::Log::LogLevel;
using Valdra::Common::Toolkit::Log::ValdraLogger;
using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::Platform::FormatException;

// Each member logs without a logger name, and all of them are expected under
// Acme.Orders.OrderService. Renaming or moving this class changes the expected names in the caller
// table.
class OrderService {
 public:
  void Place() { ValdraLogger::WriteLog("placed"); }
  void PlaceLater() {
    // The call sits in the lambda's own function, whose name the compiler makes up; the record
    // must still go to the enclosing class.
    const auto later = [] { ValdraLogger::WriteLog("placed later"); };
    later();
  }
  static void Count() { ValdraLogger::WriteLog("counted", LogLevel::Info); }
  // The angle brackets in this operator's name look like template brackets, which a reader of
  // function signatures must not mistake for them. The less-than operator below is the same trap
  // with a single, unpaired bracket.
  OrderService& operator<<(int) {
    ValdraLogger::WriteLog("streamed");
    return *this;
  }
  bool operator<(const OrderService&) const {
    ValdraLogger::WriteLog("compared");
    return false;
  }

  // A nested class adds its own part to the name: Acme.Orders.OrderService.Line.
  struct Line {
    void Add() const { ValdraLogger::WriteLog("line added"); }
  };
};

class Invoice {
 public:
  // A constructor's signature has no return type in front of the name, unlike the functions above.
  Invoice() { ValdraLogger::WriteLog("issued"); }
};

// Template arguments are left out of the logger name, so Box<int> logs to Acme.Orders.Box and
// different instances share one logger.
template <typename T>
class Box {
 public:
  void Put() { ValdraLogger::WriteLog("put"); }
};

// With no class around it, the namespace alone names the logger: Acme.Orders.
void Audit() { ValdraLogger::WriteLog("audited"); }

// A lambda of a function template and a class in an unnamed namespace: the
// two compilers spell these differently, the logger names do not.
template <typename T>
void Ship(T) {
  [] { ValdraLogger::WriteLog("shipped"); }();
}

namespace {
// The unnamed namespace stays visible in the logger name as {anonymous}, giving
// Acme.Orders.{anonymous}.Courier.
struct Courier {
  static void Call() { ValdraLogger::WriteLog("called"); }
};
}  // namespace

// The record is named after Courier, which contains the logging call, and not after this wrapper.
void CallCourier() { Courier::Call(); }

// Writes through each overload that takes no logger name.
struct Clerk {
  // The exception is ignored here and in the next function, so that all four fit the one function
  // pointer type of the overload table.
  static void Message(const std::exception*) { ValdraLogger::WriteLog("m"); }
  static void MessageError(const std::exception*) { ValdraLogger::WriteLog("m", LogLevel::Error); }
  static void MessageException(const std::exception* ex) { ValdraLogger::WriteLog("m", ex); }
  static void MessageExceptionDebug(const std::exception* ex) { ValdraLogger::WriteLog("m", ex, LogLevel::Debug); }
};

class OrderFailed : public Exception {
 public:
  using Exception::Exception;
};

// Returned rather than thrown: the stack trace is taken when the object is constructed, so it
// names this function anyway.
FormatException ParseQuantity() { return FormatException("bad quantity"); }

// The inner exception is moved into shared ownership and must keep the trace from ParseQuantity
// instead of getting one from here.
OrderFailed PlaceOrder() { return OrderFailed("could not place", std::make_shared<FormatException>(ParseQuantity())); }

}  // namespace Acme::Orders

// Functions outside any namespace and class: the default names apply.
void GlobalMessage() { Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("global"); }
// Each overload without a logger name has its own default logger, so one global function per
// overload is needed to see all four.
void GlobalMessageLevel() {
  Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("global", Valdra::Common::Toolkit::Log::LogLevel::Info);
}
// The null pointer selects the exception overload without attaching anything.
void GlobalMessageException() { Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("global", nullptr); }
void GlobalMessageExceptionLevel() {
  Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("global", nullptr, Valdra::Common::Toolkit::Log::LogLevel::Info);
}

namespace LogTests {

using testing::ElementsAre;
using testing::HasSubstr;
using Valdra::Common::Toolkit::Log::LogLevel;
using Valdra::Common::Toolkit::Log::ValdraLogger;
using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::Platform::SourceLocation;

// Splits at line feeds. A line feed at the end does not add an empty line, and an empty text gives
// no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Works for any case type with a label. The labels become parts of test names, so within one table
// they must be unique and free of spaces and punctuation.
template <typename Case>
std::string CaseLabel(const testing::TestParamInfo<Case>& info) {
  return info.param.label;
}

// ---------------------------------------------------------------------------
// Levels

struct LevelCase {
  const char* label;
  std::int32_t number;
  std::optional<LogLevel> member;  // the LogLevel member with that number
  // Null means that no overload may write an event for this level.
  const char* written;             // the back end's level, or null for none
};

class LevelTableTest : public LogCaptureTest, public testing::WithParamInterface<LevelCase> {};

// The same level goes in as an enum member and as a plain number, with and without a logger name,
// and all five calls must agree. Two independent mappings inside the logger would show up here as
// differing levels.
TEST_P(LevelTableTest, EveryOverloadWithALevelMapsItTheSameWay) {
  const LevelCase& c = GetParam();
  if (c.member) {
    EXPECT_EQ(static_cast<std::int32_t>(*c.member), c.number);
  }
  // A number without a member is cast, so the enum overloads also meet values such as 7 that no
  // member names.
  const LogLevel level = c.member.value_or(static_cast<LogLevel>(c.number));
  const std::runtime_error error("attached");

  ValdraLogger::WriteLog("LogTests.Levels", "core", &error, level);
  ValdraLogger::WriteLog("LogTests.Levels", "number", &error, c.number);
  ValdraLogger::WriteLog("LogTests.Levels", "named", level);
  ValdraLogger::WriteLog("calling class", level);
  ValdraLogger::WriteLog("calling class with exception", &error, level);

  const std::vector<KeptEvent> events = Events();
  if (c.written == nullptr) {
    EXPECT_TRUE(events.empty());
    return;
  }
  // Five calls, five events, in call order; the indexes below rely on that.
  ASSERT_EQ(events.size(), 5U);
  for (const KeptEvent& event : events) EXPECT_EQ(event.level, c.written) << event.message;
  // The exception starts on a line of its own after the message, with its type spelled with dots
  // instead of colons.
  EXPECT_EQ(events[0].message, "core\nstd.runtime_error: attached");
  EXPECT_EQ(events[1].message, "number\nstd.runtime_error: attached");
  EXPECT_EQ(events[2].message, "named");
}

// Valid numbers run from 0 to 6, so -1 and 7 probe just outside both ends and the two limits probe
// the extremes of the type. All is written as FATAL, the same as Fatal, while OFF behaves like a
// number out of range and writes nothing.
INSTANTIATE_TEST_SUITE_P(
    LogLevels, LevelTableTest,
    testing::Values(LevelCase{"OFF", 0, LogLevel::OFF, nullptr}, LevelCase{"Fatal", 1, LogLevel::Fatal, "FATAL"},
                    LevelCase{"Error", 2, LogLevel::Error, "ERROR"},
                    LevelCase{"Warning", 3, LogLevel::Warning, "WARN"},
                    LevelCase{"Info", 4, LogLevel::Info, "INFO"}, LevelCase{"Debug", 5, LogLevel::Debug, "DEBUG"},
                    LevelCase{"All", 6, LogLevel::All, "FATAL"}, LevelCase{"MinusOne", -1, std::nullopt, nullptr},
                    LevelCase{"Seven", 7, std::nullopt, nullptr},
                    LevelCase{"Int32Min", std::numeric_limits<std::int32_t>::min(), std::nullopt, nullptr},
                    LevelCase{"Int32Max", std::numeric_limits<std::int32_t>::max(), std::nullopt, nullptr}),
    CaseLabel<LevelCase>);

using ValdraLoggerTest = LogCaptureTest;

// Looking a logger up with exists does not create it, so the first two assertions prove that the
// names are new. Finding them afterwards then shows that the logger is obtained before the level
// is judged, even when nothing is written.
TEST_F(ValdraLoggerTest, OffAndOutOfRangeLevelsStillObtainTheLogger) {
  ASSERT_EQ(log4cxx::LogManager::exists("LogTests.Off.Core"), nullptr);
  ASSERT_EQ(log4cxx::LogManager::exists("LogTests.Off.Number"), nullptr);
  ValdraLogger::WriteLog("LogTests.Off.Core", "not written", nullptr, LogLevel::OFF);
  ValdraLogger::WriteLog("LogTests.Off.Number", "not written", nullptr, 7);
  EXPECT_NE(log4cxx::LogManager::exists("LogTests.Off.Core"), nullptr);
  EXPECT_NE(log4cxx::LogManager::exists("LogTests.Off.Number"), nullptr);
  EXPECT_TRUE(Events().empty());
}

// The threshold is changed behind the facade's back, between calls to the same logger. At WARN the
// debug and info texts are dropped, while the warning and All, which counts as FATAL, pass; at OFF
// even a fatal record is dropped. A remembered answer to whether the level is enabled would break
// this.
TEST_F(ValdraLoggerTest, FollowsTheLoggersLevelAsTheConfigurationChangesIt) {
  ValdraLogger::WriteLog("LogTests.Threshold", "before", LogLevel::Debug);
  log4cxx::Logger::getLogger("LogTests.Threshold")->setLevel(log4cxx::Level::getWarn());
  ValdraLogger::WriteLog("LogTests.Threshold", "debug", LogLevel::Debug);
  ValdraLogger::WriteLog("LogTests.Threshold", "info");
  ValdraLogger::WriteLog("LogTests.Threshold", "warning", LogLevel::Warning);
  ValdraLogger::WriteLog("LogTests.Threshold", "all", LogLevel::All);
  log4cxx::Logger::getLogger("LogTests.Threshold")->setLevel(log4cxx::Level::getOff());
  ValdraLogger::WriteLog("LogTests.Threshold", "fatal", LogLevel::Fatal);

  std::vector<std::string> messages;
  for (const KeptEvent& event : Events()) messages.push_back(event.message);
  EXPECT_THAT(messages, ElementsAre("before", "warning", "all"));
}

// A lookup that recognised names by address and length alone would send the second record to the
// first logger.
TEST_F(ValdraLoggerTest, ReadsTheLoggerNameAfreshWhenABufferIsReused) {
  std::string name = "LogTests.Reuse.A";
  ValdraLogger::WriteLog(name, "first");
  name.back() = 'B';  // same address, same length, other name
  ValdraLogger::WriteLog(name, "second");
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].logger, "LogTests.Reuse.A");
  EXPECT_EQ(events[1].logger, "LogTests.Reuse.B");
}

// The first round meets 300 new names and the second meets them again, when each must find its own
// logger. Every message repeats its logger's name, so a mix-up shows in the event itself without
// any bookkeeping.
TEST_F(ValdraLoggerTest, KeepsManyLoggersApart) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("LogTests.Many.L" + std::to_string(i));
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) ValdraLogger::WriteLog(name, name);
  }
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 2 * names.size());
  for (const KeptEvent& event : events) EXPECT_EQ(event.logger, event.message);
}

// ---------------------------------------------------------------------------
// The nine overloads

struct OverloadCase {
  const char* label;
  // Always receives a real exception; the functions for overloads without one ignore it.
  void (*write)(const std::exception* ex);
  const char* logger;
  const char* level;
  // Whether the exception's text must follow the message "m".
  bool withException;
};

class OverloadTest : public LogCaptureTest, public testing::WithParamInterface<OverloadCase> {};

// Exactly one event is expected, so an overload that forwards to another must not write twice.
TEST_P(OverloadTest, WritesToItsLoggerAtItsLevelWithItsException) {
  const OverloadCase& c = GetParam();
  const std::runtime_error error("attached");
  c.write(&error);
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].logger, c.logger);
  EXPECT_EQ(events[0].level, c.level);
  EXPECT_EQ(events[0].message, c.withException ? "m\nstd.runtime_error: attached" : "m");
}

// Rows without a level expect INFO, the default. The last two check the conversions through the
// full overload: All becomes FATAL, and the plain number 2 becomes ERROR.
INSTANTIATE_TEST_SUITE_P(
    NineOverloads, OverloadTest,
    testing::Values(
        OverloadCase{"Message", Acme::Orders::Clerk::Message, "Acme.Orders.Clerk", "INFO", false},
        OverloadCase{"MessageLevel", Acme::Orders::Clerk::MessageError, "Acme.Orders.Clerk", "ERROR", false},
        OverloadCase{"LoggerMessage", [](const std::exception*) { ValdraLogger::WriteLog("LogTests.Named", "m"); },
                     "LogTests.Named", "INFO", false},
        OverloadCase{"LoggerMessageLevel",
                     [](const std::exception*) { ValdraLogger::WriteLog("LogTests.Named", "m", LogLevel::Warning); },
                     "LogTests.Named", "WARN", false},
        OverloadCase{"MessageException", Acme::Orders::Clerk::MessageException, "Acme.Orders.Clerk", "INFO", true},
        OverloadCase{"MessageExceptionLevel", Acme::Orders::Clerk::MessageExceptionDebug, "Acme.Orders.Clerk",
                     "DEBUG", true},
        OverloadCase{"LoggerMessageException",
                     [](const std::exception* ex) { ValdraLogger::WriteLog("LogTests.Named", "m", ex); },
                     "LogTests.Named", "INFO", true},
        OverloadCase{"LoggerMessageExceptionLevel",
                     [](const std::exception* ex) { ValdraLogger::WriteLog("LogTests.Named", "m", ex, LogLevel::All); },
                     "LogTests.Named", "FATAL", true},
        OverloadCase{"LoggerMessageExceptionNumber",
                     [](const std::exception* ex) { ValdraLogger::WriteLog("LogTests.Named", "m", ex, 2); },
                     "LogTests.Named", "ERROR", true}),
    CaseLabel<OverloadCase>);

// ---------------------------------------------------------------------------
// The calling class

struct CallerCase {
  const char* label;
  void (*write)();
  std::string_view logger;
};

class CallingClassTest : public LogCaptureTest, public testing::WithParamInterface<CallerCase> {};

// Both calls run through the same source position, so the second can reuse what the first worked
// out. Name and level must be the same either way.
TEST_P(CallingClassTest, NamesTheLoggerAfterWhatDeclaresTheCaller) {
  const CallerCase& c = GetParam();
  c.write();
  c.write();  // the second call is served by the call-site cache
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 2U);
  for (const KeptEvent& event : events) {
    EXPECT_EQ(event.logger, c.logger);
    EXPECT_EQ(event.level, "INFO");
  }
}

// The rows cover the forms a caller can take: members, operators, lambdas, nested and template
// classes, free functions and unnamed namespaces. Functions outside any namespace have nothing to
// be named after and fall back to the default of the overload they call. An unknown location does
// the same, so it ends at the default logger for a plain message.
INSTANTIATE_TEST_SUITE_P(
    Callers, CallingClassTest,
    testing::Values(
        CallerCase{"MemberFunction", [] { Acme::Orders::OrderService{}.Place(); }, "Acme.Orders.OrderService"},
        CallerCase{"LambdaInAMemberFunction", [] { Acme::Orders::OrderService{}.PlaceLater(); },
                   "Acme.Orders.OrderService"},
        CallerCase{"StaticMemberFunction", [] { Acme::Orders::OrderService::Count(); }, "Acme.Orders.OrderService"},
        CallerCase{"ShiftOperator", [] { Acme::Orders::OrderService{} << 1; }, "Acme.Orders.OrderService"},
        CallerCase{"LessOperator", [] { (void)(Acme::Orders::OrderService{} < Acme::Orders::OrderService{}); },
                   "Acme.Orders.OrderService"},
        CallerCase{"NestedClass", [] { Acme::Orders::OrderService::Line{}.Add(); }, "Acme.Orders.OrderService.Line"},
        CallerCase{"Constructor", [] { Acme::Orders::Invoice{}; }, "Acme.Orders.Invoice"},
        CallerCase{"ClassTemplate", [] { Acme::Orders::Box<int>{}.Put(); }, "Acme.Orders.Box"},
        CallerCase{"FreeFunction", [] { Acme::Orders::Audit(); }, "Acme.Orders"},
        CallerCase{"LambdaInAFunctionTemplate", [] { Acme::Orders::Ship(2.5); }, "Acme.Orders"},
        CallerCase{"ClassInAnUnnamedNamespace", Acme::Orders::CallCourier, "Acme.Orders.{anonymous}.Courier"},
        CallerCase{"GlobalFunctionMessage", GlobalMessage, ValdraLogger::MessageDefaultLogger},
        CallerCase{"GlobalFunctionMessageLevel", GlobalMessageLevel, ValdraLogger::MessageLevelDefaultLogger},
        CallerCase{"GlobalFunctionMessageException", GlobalMessageException,
                   ValdraLogger::MessageExceptionDefaultLogger},
        CallerCase{"GlobalFunctionMessageExceptionLevel", GlobalMessageExceptionLevel,
                   ValdraLogger::MessageExceptionLevelDefaultLogger},
        CallerCase{"UnknownLocation", [] { ValdraLogger::WriteLog("somewhere", SourceLocation::Unknown()); },
                   ValdraLogger::MessageDefaultLogger}),
    CaseLabel<CallerCase>);

// ---------------------------------------------------------------------------
// Attached exceptions

TEST_F(ValdraLoggerTest, WritesTheWholeChainOfAPlatformException) {
  const Acme::Orders::OrderFailed error = Acme::Orders::PlaceOrder();
  // These assertions guard the pointer and optionals that are dereferenced in the expected lines
  // below.
  ASSERT_TRUE(error.StackTrace().has_value());
  ASSERT_NE(error.InnerException(), nullptr);
  ASSERT_TRUE(error.InnerException()->StackTrace().has_value());

  ValdraLogger::WriteLog("LogTests.Chain", "order failed", &error, LogLevel::Error);

  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  // One event holds the whole chain: the message, then type, text and trace of the outer
  // exception, then the same for the inner one, which is marked with an arrow.
  EXPECT_THAT(Lines(events[0].message),
              ElementsAre("order failed", "Acme.Orders.OrderFailed: could not place", *error.StackTrace(),
                          " ---> Valdra.Common.Toolkit.Platform.FormatException: bad quantity",
                          *error.InnerException()->StackTrace()));
  // The lines above are compared with the traces of the same objects and would match whatever
  // those contain. These two checks make sure that each trace names the function that built its
  // exception.
  EXPECT_THAT(*error.StackTrace(), HasSubstr("Acme.Orders::PlaceOrder()"));
  EXPECT_THAT(*error.InnerException()->StackTrace(), HasSubstr("Acme.Orders::ParseQuantity()"));
}

// The text of a chain is built link by link in a loop: 100,000 links need
// no call stack of that depth, and each line follows its outer link's.
TEST_F(ValdraLoggerTest, WritesAVeryLongChainWholeAndInOrder) {
  constexpr int kLength = 100000;
  // The chain is built, logged and destroyed inside this callable, so neither writing nor
  // releasing it may recurse once per link.
  TestSupport::OnSmallStack([] {
    std::shared_ptr<const Exception> chain;
    // Built from the innermost link outwards, which puts level 1 directly below the outer
    // exception and level 100000 at the far end.
    for (int level = kLength; level >= 1; --level) {
      // The unknown location leaves the link without a stack trace, so each link takes exactly one
      // line of text.
      chain = std::make_shared<Exception>("level " + std::to_string(level), std::move(chain), SourceLocation::Unknown());
    }
    const Exception error("outer", std::move(chain), SourceLocation::Unknown());
    ValdraLogger::WriteLog("LogTests.Chain", "order failed", &error, LogLevel::Error);
  });

  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  const std::vector<std::string> lines = Lines(events[0].message);
  // One line for the message and one for the outer exception come on top of the links: 100,002 in
  // all.
  ASSERT_EQ(lines.size(), std::size_t{kLength} + 2);
  EXPECT_EQ(lines[1], "Valdra.Common.Toolkit.Platform.Exception: outer");
  for (const int level : {1, 2, kLength / 2, kLength}) {
    // The two leading lines shift the index by one: level 1 is found at line index 2.
    EXPECT_EQ(lines[static_cast<std::size_t>(level) + 1],
              " ---> Valdra.Common.Toolkit.Platform.Exception: level " + std::to_string(level));
  }
}

// Turns a raising function into a pointer to its exception. Null means that nothing was thrown,
// and null must not be rethrown, so each row of the table below has to throw.
std::exception_ptr Thrown(void (*raise)()) {
  try {
    raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

struct ExceptionCase {
  const char* label;
  void (*raise)();
  const char* text;  // what follows the message line
};

// The rows differ only in what they throw; logger, message and the way of logging stay the same.
class ExceptionTextTest : public LogCaptureTest, public testing::WithParamInterface<ExceptionCase> {};

TEST_P(ExceptionTextTest, FollowsTheMessage) {
  const ExceptionCase& c = GetParam();
  try {
    // Rethrown so that the handler sees a reference to the standard base class, as application
    // code would. The logging call stays inside the handler, where the exception is sure to be
    // alive.
    std::rethrow_exception(Thrown(c.raise));
  } catch (const std::exception& error) {
    ValdraLogger::WriteLog("LogTests.Text", "message", &error);
  }
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].message, std::string("message\n") + c.text);
}

// The single exceptions show the plain form: type, colon, text, and no trace line when none was
// recorded. The nested ones show that standard nesting is written with the same arrow as the
// platform's own inner exceptions.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, ExceptionTextTest,
    testing::Values(
        ExceptionCase{"StandardException", [] { throw std::runtime_error("boom"); }, "std.runtime_error: boom"},
        ExceptionCase{"PlatformExceptionWithoutStackTrace",
                      [] { throw Exception("made, not raised", nullptr, SourceLocation::Unknown()); },
                      "Valdra.Common.Toolkit.Platform.Exception: made, not raised"},
        ExceptionCase{"NestedStandardExceptions",
                      [] {
                        try {
                          throw std::logic_error("inner");
                        } catch (...) {
                          // Has to run inside the handler, because it attaches the exception being
                          // handled at that moment. The object thrown has a type made by the
                          // library that also derives from std::runtime_error, yet the log names
                          // only std.runtime_error.
                          std::throw_with_nested(std::runtime_error("outer"));
                        }
                      },
                      "std.runtime_error: outer\n ---> std.logic_error: inner"},
        ExceptionCase{"NestedNonStandardException",
                      [] {
                        try {
                          // An int has no text to ask for, so the chain ends with a fixed remark
                          // instead of a message.
                          throw 42;
                        } catch (...) {
                          std::throw_with_nested(std::runtime_error("outer"));
                        }
                      },
                      "std.runtime_error: outer\n ---> (an exception not derived from std::exception)"}),
    CaseLabel<ExceptionCase>);

// Null adds neither text nor a line break, and the level is still mapped as usual: All is written
// as FATAL.
TEST_F(ValdraLoggerTest, ANullExceptionLeavesTheMessageAlone) {
  ValdraLogger::WriteLog("LogTests.Text", "message only", nullptr, LogLevel::All);
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].message, "message only");
  EXPECT_EQ(events[0].level, "FATAL");
}

// ---------------------------------------------------------------------------
// What else reaches the back end

TEST_F(ValdraLoggerTest, HandsTheCallersLocationToTheBackEnd) {
  // clang-format off
  const int line = __LINE__; ValdraLogger::WriteLog("LogTests.Location", "here");
  // clang-format on
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  // Only the end is compared, because the compiler may record the file with a full or a relative
  // path.
  EXPECT_THAT(events[0].fileName, testing::EndsWith("ValdraLogger_test.cpp"));
  // The variable and the logging call share one source line, which is why formatting is switched
  // off there; splitting them would make the numbers differ.
  EXPECT_EQ(events[0].line, line);
  // TestBody is the member function that GoogleTest generates from the body of a test.
  EXPECT_EQ(events[0].methodName, "TestBody");
}

// Letters outside ASCII appear in the logger name as well as the message, since both pass through
// the back end's string conversion.
TEST_F(ValdraLoggerTest, PassesUtf8TextUnchanged) {
  ValdraLogger::WriteLog("LogTests.Größe", "Prüfung bestanden ✓");
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].logger, "LogTests.Größe");
  EXPECT_EQ(events[0].message, "Prüfung bestanden ✓");
}

// ---------------------------------------------------------------------------
// SetConfigFile

class SetConfigFileTest : public LogCaptureTest {
 protected:
  // Each test gets a fixture of its own, so files written by one test are not seen by another.
  TempDirectory directory_;
};

TEST_F(SetConfigFileTest, ConfiguresTheBackEndFromAnXmlFile) {
  const auto config = directory_ / "logging.xml";
  const auto logFile = directory_ / "app.log";
  // At the info threshold the warning and the default-level text are written and the debug text is
  // not.
  WriteFile(config, FileAppenderConfig(logFile, "info"));

  ValdraLogger::SetConfigFile(config);
  ValdraLogger::WriteLog("LogTests.FromFile", "to the file", LogLevel::Warning);
  ValdraLogger::WriteLog("LogTests.FromFile", "below the level", LogLevel::Debug);
  ValdraLogger::WriteLog("LogTests.FromFile", "Grüße");

  // Compares the whole file, so an extra record or a damaged umlaut would fail as well as a
  // missing one.
  EXPECT_EQ(ReadFile(logFile), "LogTests.FromFile|WARN|to the file\nLogTests.FromFile|INFO|Grüße\n");
  EXPECT_TRUE(Events().empty());  // the file's root logger replaced the capture
}

class SetConfigFileMissingTest : public LogCaptureTest, public testing::WithParamInterface<const char*> {
 protected:
  TempDirectory directory_;
};

// None of these paths names a readable file, and each must leave the present configuration working
// without a word on standard error. The two names in angle brackets select paths that a plain file
// name cannot express: an empty one and the directory itself.
TEST_P(SetConfigFileMissingTest, ChangesNothingAndReportsNothing) {
  const std::string name = GetParam();
  const std::filesystem::path path = name == "<empty>"       ? std::filesystem::path()
                                     : name == "<directory>" ? directory_.Path()
                                                             : directory_ / name;
  testing::internal::CaptureStderr();
  ValdraLogger::SetConfigFile(path);
  // Written while standard error is still captured, so a complaint that comes only with the next
  // record would be noticed too.
  ValdraLogger::WriteLog("LogTests.Unchanged", "still captured");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::vector<KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].message, "still captured");
}

INSTANTIATE_TEST_SUITE_P(Paths, SetConfigFileMissingTest,
                         testing::Values("no-such-file.xml", "no/such/dir/logging.xml", "<empty>", "<directory>"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // The paths hold characters that test names may not contain, so the
                           // label is chosen by position. Reordering or extending the values needs
                           // the same change here.
                           return std::string(info.index == 0   ? "MissingFile"
                                              : info.index == 1 ? "MissingDirectory"
                                              : info.index == 2 ? "EmptyPath"
                                                                : "Directory");
                         });

TEST_F(SetConfigFileTest, AMalformedFileIsReportedByTheBackEndAndTheProgramKeepsRunning) {
  const auto config = directory_ / "broken.xml";
  // Breaks off in the middle of a tag, so the file exists and can be opened but cannot be parsed.
  WriteFile(config, "<log4j:configuration><appender name=");

  testing::internal::CaptureStderr();
  ValdraLogger::SetConfigFile(config);
  const std::string report = testing::internal::GetCapturedStderr();
  // The report comes from log4cxx itself on standard error and must name the file, so that a user
  // can find the broken configuration.
  EXPECT_THAT(report, HasSubstr("log4cxx"));
  EXPECT_THAT(report, HasSubstr(config.string()));

  ValdraLogger::WriteLog("LogTests.AfterMalformed", "still running");
  const std::vector<KeptEvent> events = Events();
  // The event reaches the capture, so the failed attempt has not removed the earlier
  // configuration.
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].message, "still running");
}

}  // namespace LogTests
