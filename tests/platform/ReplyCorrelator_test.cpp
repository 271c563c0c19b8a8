// Replies of a session matched to the requests that wait for them.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/internal/ReplyCorrelator.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using ServiceModel::Channels::internal::ReplyCorrelator;

// The action doubles as a label: the tests read it back from a future to tell which reply arrived
// there.
Message ReplyTo(const std::string& id, const std::string& action) {
  Message reply = Message::CreateMessage(MessageVersion::Soap12WSAddressing10, action);
  reply.Headers().SetRelatesTo(id);
  return reply;
}

// The replies come in the opposite order to the requests, so matching by position instead of by
// RelatesTo would swap "one" and "two" and fail.
TEST(ReplyCorrelator, EachReplyReachesTheRequestItRelatesToInAnyOrder) {
  ReplyCorrelator correlator;
  auto first = correlator.Expect("urn:1");
  auto second = correlator.Expect("urn:2");
  EXPECT_TRUE(correlator.Complete(ReplyTo("urn:2", "two")));
  EXPECT_TRUE(correlator.Complete(ReplyTo("urn:1", "one")));
  EXPECT_EQ(first.get().Headers().Action(), "one");
  EXPECT_EQ(second.get().Headers().Action(), "two");
  // Completing a request also removes it, so nothing stays pending.
  EXPECT_EQ(correlator.Pending(), 0u);
}

TEST(ReplyCorrelator, AStrayOrLateReplyIsRefused) {
  ReplyCorrelator correlator;
  auto waiting = correlator.Expect("urn:1");
  correlator.Forget("urn:1");  // the call timed out
  EXPECT_FALSE(correlator.Complete(ReplyTo("urn:1", "late")));
  EXPECT_FALSE(correlator.Complete(ReplyTo("urn:9", "stray")));
  // A message without RelatesTo names no request, so Complete refuses it; answering by age is left
  // to CompleteOldest.
  EXPECT_FALSE(correlator.Complete(Message::CreateMessage(MessageVersion::Soap12WSAddressing10, "no RelatesTo")));
}

TEST(ReplyCorrelator, ASessionThatFailsFailsEveryWaitingAndLaterRequest) {
  ReplyCorrelator correlator;
  auto waiting = correlator.Expect("urn:1");
  correlator.FailAll(std::make_exception_ptr(ServiceModel::CommunicationException("gone")));
  EXPECT_THROW(waiting.get(), ServiceModel::CommunicationException);
  // The failure outlasts the requests it hit: a request registered afterwards gets a future that
  // already holds the error, so its caller does not wait on a dead session.
  auto later = correlator.Expect("urn:2");
  // A zero wait only asks whether the future is ready; asserting it first keeps get() from
  // blocking the test run.
  ASSERT_EQ(later.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_THROW(later.get(), ServiceModel::CommunicationException);
}

TEST(ReplyCorrelator, AReplyWithoutRelatesToAnswersTheRequestWaitingLongest) {
  ReplyCorrelator correlator;
  EXPECT_FALSE(correlator.CompleteOldest(ReplyTo("", "nobody waits")));
  // "urn:b" is registered before "urn:a", so picking the smallest id instead of the oldest request
  // would answer the wrong one.
  auto first = correlator.Expect("urn:b");
  auto second = correlator.Expect("urn:a");
  EXPECT_TRUE(correlator.CompleteOldest(ReplyTo("", "fault")));
  ASSERT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(first.get().Headers().Action(), "fault");
  EXPECT_NE(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(correlator.Pending(), 1u);
}

TEST(ReplyCorrelator, AnEmptyOrDuplicateIdIsRefused) {
  ReplyCorrelator correlator;
  EXPECT_THROW(correlator.Expect(""), ArgumentException);
  auto waiting = correlator.Expect("urn:1");
  EXPECT_THROW(correlator.Expect("urn:1"), ArgumentException);
}

}  // namespace
