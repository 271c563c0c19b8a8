// Relay: a duplex service of the session tests, whose operations exercise
// what a session does: calls in order, one-way calls both ways, callbacks
// during a call, calls at once.
//
//   IRelay (callback IRelayCallback, namespace urn:valdra:relay)
//     int Echo(int value)          returns value
//     void Post(int value)         one-way; kept in Posted() (negative: throws)
//     int CallBack(int value)      returns the caller's Twice(value), called back
//                                  during the call; a RelayFault from it is kept in
//                                  Faults() and answered with -1; any other error is
//                                  kept in Errors() and thrown on
//     void NoticeBack(int value)   sends the one-way Notice(value) during the call
//     int Hold(int peers)          waits (at most 5 s, or until Release) until `peers`
//                                  calls of Hold are inside at once; returns the most
//                                  seen at once
//     void Keep()                  keeps the caller's callback channel (Kept())
//     int Check(int value)         returns value; for a multiple of 10 throws the
//                                  typed fault FaultException<RelayFault> itself
//   IRelayCallback
//     int Twice(int value)         2 * value; RelayError for a negative value
//                                  (fault contract RelayFault); runs the client's
//                                  OnTwice hook first when it has one
//     void Notice(int value)       one-way; kept in Notices()
//
// RelayService is served in ConcurrencyMode Single, ReentrantRelayService
// and MultipleRelayService in theirs. RelayClient carries the callback
// error-handler behaviour.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "valdra/platform/Exception.h"
#include "valdra/platform/servicemodel/CallbackChannel.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace Relay {

using Valdra::Common::Toolkit::Platform::Exception;

class RelayError : public Exception {
 public:
  using Exception::Exception;
};
class RelayFault : public Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase {
 public:
  RelayFault() = default;
  explicit RelayFault(const Exception& error) : WCFExceptionFaultBase(error) {}
};

class IRelayCallback {
 public:
  virtual ~IRelayCallback() = default;
  virtual int Twice(int value) = 0;
  virtual void Notice(int value) = 0;
};

class IRelay {
 public:
  virtual ~IRelay() = default;
  virtual int Echo(int value) = 0;
  virtual void Post(int value) = 0;
  virtual int CallBack(int value) = 0;
  virtual void NoticeBack(int value) = 0;
  virtual int Hold(int peers) = 0;
  virtual void Keep() = 0;
  virtual int Check(int value) = 0;
};

using CallbackChannel = Valdra::Common::Toolkit::Platform::ServiceModel::CallbackChannel<IRelayCallback>;

class RelayService : public IRelay {
 public:
  int Echo(int value) override { return value; }
  void Post(int value) override;
  int CallBack(int value) override;
  void NoticeBack(int value) override;
  int Hold(int peers) override;
  void Keep() override;
  int Check(int value) override;

  std::vector<int> Posted() const;
  std::vector<RelayFault> Faults() const;
  std::vector<std::string> Errors() const;
  std::shared_ptr<CallbackChannel> Kept() const;
  // Release: every Hold returns now, and later ones at once.
  void Release();
  // WaitForPosted: waits (at most 10 s) until `count` values were posted.
  bool WaitForPosted(std::size_t count) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<int> posted_;
  std::vector<RelayFault> faults_;
  std::vector<std::string> errors_;
  std::shared_ptr<CallbackChannel> kept_;
  bool released_ = false;
  int inside_ = 0;
  int mostInside_ = 0;
};
class ReentrantRelayService : public RelayService {};
class MultipleRelayService : public RelayService {};

class RelayClient : public IRelayCallback {
 public:
  int Twice(int value) override;
  void Notice(int value) override;

  // OnTwice: run by Twice before it answers (a client's call back into the
  // service, say).
  void SetOnTwice(std::function<void(int)> hook) { onTwice_ = std::move(hook); }
  std::vector<int> Notices() const;
  bool WaitForNotices(std::size_t count) const;

 private:
  std::function<void(int)> onTwice_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<int> notices_;
};

}  // namespace Relay
