/*
 * Turns enumeration codes into text and back, and gives clients the calling thread's QuickBooks
 * session without an object of their own. EStr and EXMLStr share FindValue, while eVal searches
 * the same thread tables by text. The session members go through SessionState::Current():
 * QBConnect fills that state through the shared connection, and Company reads it once
 * RequireSession has found a ticket.
 */
#include "Pavimo60/session/PavimoGlobals.h"

#include <limits>

#include "Pavimo60/enums/Enumerations.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modSystem.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

namespace {

// The value of code in table number `enumeration`, or null. Conversion
// errors of any kind count as a miss: the global conversions never raise.
const pvEnumValue* FindValue(std::int32_t code, std::int32_t enumeration) {
  // Tested before the cast below, which would wrap: 65537 would become 1 and find another code's
  // value.
  if (code < std::numeric_limits<std::int16_t>::min() || code > std::numeric_limits<std::int16_t>::max())
    return nullptr;
  auto tables = modQBObjLib::ThreadEnumerations();
  if (enumeration < 1 || enumeration > tables->Count()) return nullptr;
  auto table = tables->Item(enumeration);
  // The plain pointer keeps nothing alive, so EStr and EXMLStr copy the text out at once.
  return table ? table->FindByCode(std::int16_t(code)) : nullptr;
}

}  // namespace

std::shared_ptr<PavimoGlobals> PavimoGlobals::Create() {
  // Static calls made without an instance skip this start-up, except that QBConnection() reaches
  // it when it has to create the shared object.
  EnsureLibraryStarted();
  return std::make_shared<PavimoGlobals>();
}

std::string PavimoGlobals::EStr(std::int32_t code, std::int32_t enumeration) {
  try {
    if (auto* v = FindValue(code, enumeration)) return v->Description();
  } catch (const platform::ComponentError&) {
    // a table that cannot be read has no text for the code
  }
  return {};
}

std::string PavimoGlobals::EXMLStr(std::int32_t code, std::int32_t enumeration) {
  try {
    if (auto* v = FindValue(code, enumeration)) return v->XMLTag();
  } catch (const platform::ComponentError&) {
    // as EStr
  }
  return {};
}

std::int32_t PavimoGlobals::eVal(const std::string& description, std::int32_t enumeration) {
  try {
    auto tables = modQBObjLib::ThreadEnumerations();
    if (enumeration < 1 || enumeration > tables->Count()) return 0;
    auto table = tables->Item(enumeration);
    if (!table) return 0;
    if (auto* v = table->FindByKey(description)) return v->Code();
  } catch (const platform::ComponentError&) {
    // as EStr: no value
  }
  return 0;
}

std::shared_ptr<Enumerations> PavimoGlobals::QBEnumerations() {
  return modQBObjLib::ThreadEnumerations();
}

std::shared_ptr<QBConnection> PavimoGlobals::QBConnection() {
  auto& s = SessionState::Current();
  // The stored pointer keeps the object counted in LiveConnectionCount, so the session outlasts
  // callers that drop theirs. The type needs its namespace because the bare name means this method
  // here.
  if (!s.SharedConnection) s.SharedConnection = Pavimo60::QBConnection::Create();
  return s.SharedConnection;
}

std::int32_t PavimoGlobals::QBConnect(const std::string& AppID, const std::string& AppName,
                                      qbEnumFileOpenMode ConnectionType,
                                      const std::string& QBWFilePath) {
  return QBConnection()->Connect(AppID, AppName, ConnectionType, QBWFilePath);
}

void PavimoGlobals::RequireSession() {
  // ConnectForSubscriptions clears the ticket and begins no session, so a subscription-only thread
  // raises here.
  if (SessionState::Current().SessionTicket.empty())
    platform::Raise(err::kNotConnected, src::kPavimo, msg::kNotConnected);
}

std::shared_ptr<Company> PavimoGlobals::Company() {
  RequireSession();
  // May be null, where QBConnection::Company raises kNotConnected instead, so callers must test
  // it.
  return SessionState::Current().Company;
}

platform::Variant PavimoGlobals::GetDataPath() {
  try {
    return platform::Variant(modSystem::GetCommonAppDataPath());
  } catch (const std::exception&) {
    return platform::Variant(std::string());  // a registry that cannot be read names no folder
  }
}

void RegisterGlobalsClasses(platform::ClassFactory& factory) {
  // Registers a creator, not an object, so the start-up in Create runs when the creator is called.
  factory.Register("Pavimo60.PavimoGlobals",
                   [] { return std::shared_ptr<platform::Object>(PavimoGlobals::Create()); });
}

}  // namespace Pavimo60
