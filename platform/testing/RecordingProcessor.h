/*
 * Stands between a test and a real or simulated processor and leaves a record the test can compare
 * afterwards. Session and connection calls add their name to one list, and request texts go to
 * another, so the order between the two lists is not kept. Each entry is added before the call is
 * passed on, so a call that throws is still recorded.
 */
#pragma once
// A request processor that passes every call to another one (the simulated
// QuickBooks) and keeps what was asked of it: the name of each call in order
// and the text of each request. `afterEach` runs after each answer (to change
// the company between blocks).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qbxmlrp/RequestProcessor.h"

namespace platform::testing {

class RecordingProcessor : public qbxmlrp::RequestProcessor {
 public:
  // The inner processor must not be null, since the calls are forwarded without a check.
  explicit RecordingProcessor(std::shared_ptr<qbxmlrp::RequestProcessor> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> calls;
  std::vector<std::string> requests;
  std::function<void(const std::string& request)> afterEach;

  void OpenConnection(const std::string& a, const std::string& b) override {
    calls.push_back("OpenConnection");
    inner_->OpenConnection(a, b);
  }
  // Recorded under the same name as the two-argument form, so the list does not tell them apart.
  void OpenConnection(const std::string& a, const std::string& b, const std::string& c) override {
    calls.push_back("OpenConnection");
    inner_->OpenConnection(a, b, c);
  }
  void OpenConnection2(const std::string& a, const std::string& b, qbxmlrp::ConnectionType t) override {
    calls.push_back("OpenConnection2");
    inner_->OpenConnection2(a, b, t);
  }
  std::string BeginSession(const std::string& p, qbxmlrp::FileOpenMode m) override {
    calls.push_back("BeginSession");
    return inner_->BeginSession(p, m);
  }
  void EndSession(const std::string& t) override {
    calls.push_back("EndSession");
    inner_->EndSession(t);
  }
  void CloseConnection() override {
    calls.push_back("CloseConnection");
    inner_->CloseConnection();
  }
  std::string ProcessRequest(const std::string& ticket, const std::string& request) override {
    requests.push_back(request);
    std::string answer = inner_->ProcessRequest(ticket, request);
    // Runs once the inner processor has answered, so a change made here shows from the next
    // request on; when the inner call throws, the hook is skipped.
    if (afterEach) afterEach(request);
    return answer;
  }
  // This call and the queries below are passed on without leaving a record.
  std::string ProcessSubscription(const std::string& r) override { return inner_->ProcessSubscription(r); }
  std::string GetCurrentCompanyFileName(const std::string& t) override { return inner_->GetCurrentCompanyFileName(t); }
  std::vector<std::string> QBXMLVersionsForSession(const std::string& t) override {
    return inner_->QBXMLVersionsForSession(t);
  }
  std::int16_t MajorVersion() override { return inner_->MajorVersion(); }
  std::int16_t MinorVersion() override { return inner_->MinorVersion(); }
  std::shared_ptr<qbxmlrp::AuthPreferences> AuthPreferences() override { return inner_->AuthPreferences(); }

 private:
  std::shared_ptr<qbxmlrp::RequestProcessor> inner_;
};

}  // namespace platform::testing
