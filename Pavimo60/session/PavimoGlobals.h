#pragma once
// PavimoGlobals: the library's global object. Clients call its members as
// free functions of the library, without making one: the thread's shared
// QuickBooks session and its one-call connect, the connected Company and its
// master collections, the enumeration conversions that never raise, the
// empty date and the common data folder.
//
// It holds nothing of its own; every member reads the calling thread's
// library data, so all instances on a thread agree and instances on
// different threads see different sessions.
//
// The master-collection getters (Accounts, Customers, ...) join with their
// collections: each runs RequireSession and returns the Company member of
// the same name.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/session/QBConnection.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

class Company;
class UIExtensionSubscriptions;
class UISubscriptions;
class Enumerations;

// Every collection the Company makes has a getter on the global object too,
// except those the catalogue's rows give the Company only.
#define PV_SLOT(property, list, ...) class property;
#define PV_COMPANY_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"

class PavimoGlobals : public virtual platform::Object {
 public:
  static std::shared_ptr<PavimoGlobals> Create();

  // The display text, or the qbXML tag as the value gives it, of code in
  // enumeration table number `enumeration`; empty for a table number or code
  // that has no value. Never raises.
  static std::string EStr(std::int32_t code, std::int32_t enumeration);
  static std::string EXMLStr(std::int32_t code, std::int32_t enumeration);
  // The code of a display text (blanks and letter case ignored); 0 for a miss,
  // which a value whose code is 0 also gives. Never raises.
  static std::int32_t eVal(const std::string& description, std::int32_t enumeration);

  // The date 0 (30 December 1899), which the library reads as no date.
  static platform::OleDate qbNullDate() { return platform::OleDate(); }
  // The thread's tables (empty when the start-up has not filled them).
  static std::shared_ptr<Pavimo60::Enumerations> QBEnumerations();
  // The thread's shared session object, made on first use; the database
  // writer raises its progress event on it.
  static std::shared_ptr<Pavimo60::QBConnection> QBConnection();
  // Connect on the shared session object; its errors pass unchanged.
  static std::int32_t QBConnect(const std::string& AppID, const std::string& AppName,
                                qbEnumFileOpenMode ConnectionType,
                                const std::string& QBWFilePath = {});
  // The thread's Company after RequireSession; none when the connect could
  // not read the company record.
  static std::shared_ptr<Pavimo60::Company> Company();
  // The subscription collections of the thread's shared QBConnection.
  // (reports/Subscriptions.cpp)
  static std::shared_ptr<Pavimo60::UISubscriptions> UISubscriptions();
  static std::shared_ptr<Pavimo60::UIExtensionSubscriptions> UIExtensionSubscriptions();
  // The common application-data folder as stored, no trailing separator;
  // empty when it cannot be read.
  static platform::Variant GetDataPath();

  // The Company's collection of that name after RequireSession (so
  // 0x800403E8 without a session), or error 91 when the session has no
  // Company; TaxCodes raises as the Company's does on a US edition.
  // (company/CompanyHooks.cpp)
#define PV_SLOT(property, list, ...) static std::shared_ptr<Pavimo60::property> property();
#define PV_COMPANY_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"

  // Raises 0x800403E8 ("Pavimo", "QBConnect has not been called, or it
  // failed") while the thread has no session ticket. Nothing else is tested.
  static void RequireSession();
};

// Registers "Pavimo60.PavimoGlobals".
void RegisterGlobalsClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
