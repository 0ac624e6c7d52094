/*
 * Lets tests follow a list reference from its name to an entry with real query traffic.
 * OpenCompany has to run before the test connects. AccountList then answers from the entries it
 * holds and, on a miss, sends one AccountQueryRq, turns the AccountRet into an AccountEntry and
 * keeps it for later lookups.
 */
#pragma once
// Shared pieces of the object-model tests: a session on a simulated company
// file, and the account list of that company as a pvList, so references can
// resolve through the Company's Lists before the account subsystem exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Pavimo60::objmodeltest {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A file that
  // cannot be opened gives an empty text.
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A company file of that edition and these versions, open in the simulated
// QuickBooks (QBSIM_COMPANY), so a connect with an empty path reaches it.
inline std::string OpenCompany(const std::string& country = "US",
                               std::vector<std::string> versions = {"13.0"}) {
  QbSim::HostInfo host;
  host.country = country;
  host.supportedVersions = std::move(versions);
  auto path = (platform::testing::TestDir() / "company.qbw").string();
  // The file is made before the environment variable names it. That variable belongs to the whole
  // process and is overwritten on each call, so the latest company opened is the one in effect.
  QbSim::CreateCompany(path, host, "Kelvaro Test Co");
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);
  return path;
}

// One account as read from an AccountRet.
class AccountEntry : public virtual pvListObject {
 public:
  // The three XML writers leave the builder untouched and return 0, so an entry can be read but
  // never sends a change.
  std::int32_t XMLInsert(xmlBldr&) override { return 0; }
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  std::int32_t XMLModify(xmlBldr&) override { return 0; }
  voEnumListObjectType ObjectType() const override { return voObjectTypeAccount; }
  platform::Variant FromDom(pugi::xml_node obj) override {
    listId_ = platform::xml::ChildText(obj, "ListID");
    name_ = platform::xml::ChildText(obj, "Name");
    fullName_ = platform::xml::ChildText(obj, "FullName");
    // Only the parent's FullName is kept, which is what Parent returns; children_ is not filled
    // here.
    parent_ = platform::xml::ChildText(platform::xml::Child(obj, "ParentRef"), "FullName");
    return {};
  }
  std::string ListID() const override { return listId_; }
  std::string Name() const override { return name_; }
  // AccountList files an entry under this key, so fullName_ must be set before the entry is added.
  std::string CollectionKey() const override { return fullName_; }
  std::shared_ptr<pvErrors> Errors() override { return errors_; }
  bool SupportsChildren() const override { return true; }
  std::string Parent() const override { return parent_; }
  std::shared_ptr<pvListObjectRefs> Children() override { return children_; }
  std::string FullName() const override { return fullName_; }
  // Stays 0 even for an account that has a parent.
  std::int16_t Sublevel() const override { return 0; }
  voEnumObjectState ObjectState() const override { return voObjectStateClean; }
  bool Validate() override { return true; }

  std::string listId_, name_, fullName_, parent_;
  std::shared_ptr<pvErrors> errors_ = pvErrors::Create();
  std::shared_ptr<pvListObjectRefs> children_ = pvListObjectRefs::Create();
};

// The accounts of the session's company, asked of QuickBooks one at a time
// by FullName or ListID; counts the queries it sends.
class AccountList : public virtual pvList {
 public:
  voEnumListType ListType() const override { return voListAccounts; }
  std::shared_ptr<pvListObject> Item(const platform::Variant& k) override {
    // The casts choose the overload: a text is looked up as a key, anything else as a 1-based
    // position. Neither sends a query.
    if (k.IsString()) return members_.Item(std::string_view(k.ToString()));
    return members_.Item(std::size_t(k.ToLong()));
  }
  std::shared_ptr<pvErrors> Errors() override { return errors_; }
  bool ItemExists(const platform::Variant& k) override {
    // A number answers false even when that position is filled, and a text is checked only against
    // the entries already held.
    return k.IsString() && members_.Exists(k.ToString());
  }
  std::int32_t Count() const override { return std::int32_t(members_.Count()); }
  void Remove(const platform::Variant& k) override { members_.Remove(std::string_view(k.ToString())); }
  void Clear() override { members_.Clear(); }
  std::int32_t Commit() override { return 0; }
  bool Validate() override { return true; }
  // The bulk loads fetch nothing; entries arrive only through Add or a single query.
  std::int32_t GetActive(std::int32_t, const std::string&) override { return 0; }
  std::int32_t GetAll(std::int32_t, const std::string&) override { return 0; }
  std::shared_ptr<pvListObject> GetByFullName(const std::string& name) override {
    if (name.empty()) return nullptr;
    // A held entry costs no query: asking twice for an account that exists raises the counter by
    // 1, while a name that is not found is asked again each time.
    if (members_.Exists(name)) return members_.Item(std::string_view(name));
    return Query("FullName", name);
  }
  std::shared_ptr<pvListObject> GetByListID(const std::string& id) override {
    if (id.empty()) return nullptr;
    // Members are keyed by FullName, so a ListID has to be searched for one by one, with letter
    // case significant.
    for (auto& m : members_)
      if (m->ListID() == id) return m;
    return Query("ListID", id);
  }
  void Add(std::shared_ptr<AccountEntry> e) { members_.Add(e, e->CollectionKey()); }

  int queries = 0;

 private:
  std::shared_ptr<pvListObject> Query(const char* by, const std::string& value) {
    // Counted before sending, so failed queries are included; nothing here resets the counter.
    ++queries;
    // Errors describes the latest query only. A lookup answered from the held entries leaves it
    // alone.
    errors_->Clear();
    auto b = xmlBldr::Create();
    auto doc = b->QuerySingleExecute("AccountQueryRq", value, by, 0, voObjectTypeAccount);
    if (b->ErrNumber() != 0) {
      errors_->Add(b->ErrNumber(), "", b->ErrMsg());
      return nullptr;
    }
    auto ret = platform::xml::Child(FirstResponseElement(*doc), "AccountRet");
    // None with Errors still empty means the response carried no AccountRet; none with an entry in
    // Errors means the query itself reported an error.
    if (!ret) return nullptr;
    auto e = std::make_shared<AccountEntry>();
    e->FromDom(ret);
    // Filed under its FullName even when it was asked for by ListID, so a later lookup by name
    // finds it.
    Add(e);
    return e;
  }

  // These pointers keep the entries alive. A pvListObjectRef holds its resolved entry only weakly,
  // so once Clear or Remove drops an entry that nobody else holds, the reference has to look it up
  // again.
  platform::KeyedCollection<std::shared_ptr<pvListObject>> members_;
  std::shared_ptr<pvErrors> errors_ = pvErrors::Create();
};

}  // namespace Pavimo60::objmodeltest
