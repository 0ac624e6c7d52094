// The shares of a transaction's postings in the balances of its accounts:
// the postings the reports read the books by (ReadTxn), each on the account
// its reference names (by ListID, so a renamed account keeps its postings)
// or on the account QuickBooks keeps for the purpose, in the sign its
// account type shows a balance in. A journal line on receivables naming a
// customer, or on payables naming a vendor, moves that name's balance too.
#include <map>
#include <optional>

#include "qbsim/CompanyFile.h"
#include "qbsim/Postings.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace {

// The lists as the company file holds them, each record read once a call.
class FileLookup : public PostingLookup {
 public:
  explicit FileLookup(CompanyFile& f) : f_(f) {}

  const ItemAccounts* Item(pugi::xml_node ref) override {
    const std::string id = ChildValue(ref, "ListID"), name = ChildValue(ref, "FullName");
    auto [it, fresh] = items_.try_emplace(id.empty() ? "\n" + name : id);
    if (fresh) {
      auto row = id.empty() ? f_.ByName(name, QueryTypes("Item")) : f_.ById(id);
      pugi::xml_document d;
      if (row && row->type.starts_with("Item") && platform::xml::Parse(d, row->xml).ok)
        it->second = ItemAccountsOf(d.document_element(), row->type);
    }
    return it->second ? &*it->second : nullptr;
  }
  std::string EntityType(pugi::xml_node ref) override { return TypeOf(ChildValue(ref, "ListID")); }
  AccountKey AccountNamed(const std::string& fullName) override {
    auto row = f_.ByName(fullName, QueryTypes("Account"));
    return row ? AccountKey{row->id, row->name} : AccountKey();
  }
  AccountKey FirstAccountOfType(std::string_view type) override {
    Stmt s(f_.db(), "SELECT id, name FROM records WHERE type='Account' AND xml LIKE ? ORDER BY name LIMIT 1");
    s.Bind(1, "%<AccountType>" + std::string(type) + "</AccountType>%");
    return s.Step() ? AccountKey{s.Text(0), s.Text(1)} : AccountKey();
  }

  std::string TypeOf(const std::string& id) {
    if (id.empty()) return {};
    Stmt s(f_.db(), "SELECT type FROM records WHERE id=?");
    s.Bind(1, id);
    return s.Step() ? s.Text(0) : std::string();
  }
  // The account type of an account; none when the ID names no account.
  const std::string* AccountType(const std::string& id) {
    auto [it, fresh] = accountTypes_.try_emplace(id);
    if (fresh) {
      auto row = id.empty() ? std::nullopt : f_.ById(id);
      pugi::xml_document d;
      if (row && row->type == "Account" && platform::xml::Parse(d, row->xml).ok)
        it->second = ChildValue(d.document_element(), "AccountType");
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  CompanyFile& f_;
  std::map<std::string, std::optional<ItemAccounts>> items_;
  std::map<std::string, std::optional<std::string>> accountTypes_;
};

}  // namespace

void CompanyFile::AddPostingShares(pugi::xml_node ret, const TypeInfo& type, Shares& shares) {
  FileLookup lookup(*this);
  const PostedTxn t = ReadTxn(ret, type.name, lookup);
  if (!t.posting) return;
  const bool journal = std::string_view(type.name) == "JournalEntry";
  for (const Posting& p : t.lines) {
    if (p.amount.Raw() == 0) continue;
    // A reference read in with its name alone is found by the name.
    const std::string id = p.accountId.empty() ? lookup.AccountNamed(p.account).id : p.accountId;
    const std::string* accountType = lookup.AccountType(id);
    if (!accountType) continue;
    const std::int64_t share = Natural(*accountType, p.amount).Raw();
    shares[id] += share;
    if (journal && !p.entityId.empty()) {
      const std::string entity = lookup.TypeOf(p.entityId);
      if ((*accountType == "AccountsReceivable" && entity == "Customer") ||
          (*accountType == "AccountsPayable" && entity == "Vendor"))
        shares[p.entityId] += share;
    }
  }
}

}  // namespace QbSim
