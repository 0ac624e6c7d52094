/*
 * Puts the shared QuickBooks connection behind properties and an event. Connect opens the session
 * from the stored settings and then raises NewConnection with the company; assigning a connection
 * that is already open raises it too. The property setters refuse to work unless UserMode is on.
 */
#include "fennick6/uxConnectionCore.h"

#include "Pavimo60/session/QBConnection.h"
#include "fennick6/PropertyDescriptor.h"
#include "fennick6/uxGlobals.h"
#include "platform/runtime/ComponentError.h"

namespace Fennick6 {

namespace {
constexpr platform::ErrNum kReadOnlyAtDesignTime = 383;
constexpr platform::ErrNum kNotAtDesignTime = 387;
}  // namespace

uxConnectionCore::uxConnectionCore() : mConn_(gQBConnection()) {
  if (mConn_) closed_ = mConn_->ConnectionClosed.Connect([this] { connected_ = false; });
}

uxConnectionCore::~uxConnectionCore() {
  // The handler captures this, so it must be detached before the close below can raise
  // ConnectionClosed.
  closed_.Disconnect();
  try {
    if (mConn_ && !mConn_->CompanyPath().empty()) mConn_->CloseConnection();
  } catch (...) {
    // a destructor never throws; the session ends with the thread's all the same
  }
}

void uxConnectionCore::SetConnected(bool v) {
  if (!UserMode) platform::vb::RaiseVb(kNotAtDesignTime, kConnectionSource);
  connected_ = v;
}

void uxConnectionCore::SetQBConnection(std::shared_ptr<Pavimo60::QBConnection> c) {
  if (!UserMode) platform::vb::RaiseVb(kReadOnlyAtDesignTime, kConnectionSource);
  connection_ = std::move(c);
  if (connection_ && !connection_->CompanyPath().empty()) {
    auto company = connection_->Company();
    NewConnection.Raise(company);
  }
}

std::int32_t uxConnectionCore::Connect(const std::function<void(const std::string&)>& warn) {
  try {
    connection_ = gQBConnection();
    connection_->Connect(AppID, AppName, Pavimo60::qbEnumFileOpenMode(ConnectMode), CompanyPath);
    // Takes the path from the connection before the captions are loaded and listeners are told.
    CompanyPath = connection_->CompanyPath();
    LoadCustomFieldCaptions();
    auto company = connection_->Company();
    NewConnection.Raise(company);
    return 0;
  } catch (const platform::ComponentError& e) {
    // Only this error is returned as a number; others are raised again under this class's source
    // name.
    if (e.Number == kOtherOpenMode) {
      if (warn) warn(e.Description);
      return kOtherOpenMode;
    }
    platform::Raise(e.Number, kConnectionSource, e.Description);
  }
}

}  // namespace Fennick6
