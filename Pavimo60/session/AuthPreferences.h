#pragma once
// What an application asks of QuickBooks before its session (personal data,
// unattended use, read-only use, the editions it supports) and, after the
// session began, what QuickBooks granted. Every QBConnection owns one; the
// connects that open with OpenConnection2 copy it into the request processor
// and read the grant back. The values are stored exactly as given.
#include <cstdint>
#include <memory>

#include "platform/runtime/Variant.h"

namespace Pavimo60 {

enum qbPrivateDataAccess : std::int32_t { pdpRequired = 1, pdpOptional = 2, pdpNotNeeded = 3 };
enum qbUnattendedMode : std::int32_t { umpRequired = 1, umpOptional = 2 };
enum qbAuthFlags : std::int32_t {
  SupportQBSimpleStart = 1,
  SupportQBPro = 2,
  SupportQBPremier = 4,
  SupportQBEnterprise = 8,
  ForceAuthDialog = static_cast<std::int32_t>(0x80000000u),
};

class QBConnection;

class AuthPreferences : public virtual platform::Object {
 public:
  static std::shared_ptr<AuthPreferences> Create();

  std::int32_t GetPersonalDataPref() const { return personalDataPref_; }
  void PutPersonalDataPref(std::int32_t v) { personalDataPref_ = v; }
  std::int32_t GetUnattendedModePref() const { return unattendedModePref_; }
  void PutUnattendedModePref(std::int32_t v) { unattendedModePref_ = v; }
  bool GetIsReadOnly() const { return isReadOnly_; }
  void PutIsReadOnly(bool v) { isReadOnly_ = v; }
  void PutAuthFlags(std::int32_t flags) { authFlags_ = flags; }
  std::int32_t GetAuthFlags() const { return authFlags_; }
  bool WasAuthPreferencesObeyed() const { return wasObeyed_; }

 private:
  friend class QBConnection;  // only the session records whether QuickBooks obeyed
  void SetWasAuthPreferencesObeyed(bool v) { wasObeyed_ = v; }

  std::int32_t personalDataPref_ = 0;
  std::int32_t unattendedModePref_ = 0;
  bool isReadOnly_ = false;
  std::int32_t authFlags_ = 0;
  bool wasObeyed_ = false;
};

}  // namespace Pavimo60
