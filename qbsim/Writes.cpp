// Add, Mod, Del and Void of list and transaction records.
#include <algorithm>
#include <functional>

#include "qbsim/Engine.h"
#include "qbsim/Writer.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace QbSim {

using platform::IEquals;
namespace xml = platform::xml;

namespace {

// A journal entry's stored line, either side.
bool IsJournalLine(std::string_view n) { return n == "JournalDebitLine" || n == "JournalCreditLine"; }

}  // namespace

bool NameTaken(CompanyFile& file, const TypeInfo& type, const std::string& fullName, const std::string& exceptId) {
  Stmt s(file.db(),
         "SELECT id FROM records WHERE grp=? AND name=? COLLATE NOCASE AND id<>?");
  s.Bind(1, type.nameGroup).Bind(2, fullName).Bind(3, exceptId);
  return s.Step();
}

void FillNewListRecord(pugi::xml_node ret, const TypeInfo& type, const std::string& country) {
  const std::string name = ChildValue(ret, "Name");
  if (!ret.child("FullName") && !name.empty() && LayoutHasField(ret.name(), "FullName", country))
    ret.append_child("FullName").text().set(name.c_str());
  if (!ret.child("Sublevel") && !name.empty()) ret.append_child("Sublevel").text().set("0");
  std::string_view t = type.name;
  if (t == "Customer" || t == "Account") {
    if (!ret.child("Balance")) ret.append_child("Balance").text().set("0.00");
    if (!ret.child("TotalBalance")) ret.append_child("TotalBalance").text().set("0.00");
  }
  if (t == "Vendor" && !ret.child("Balance")) ret.append_child("Balance").text().set("0.00");
  // A price level is of the kind its body gives: a percentage, or entries.
  if (t == "PriceLevel" && !ret.child("PriceLevelType"))
    ret.append_child("PriceLevelType").text().set(ret.child("PriceLevelFixedPercentage") ? "FixedPercentage" : "PerItem");
  if (t == "Customer" && !ret.child("JobStatus")) ret.append_child("JobStatus").text().set("None");
  for (const char* f : {"FullName", "Sublevel"})
    if (ret.child(f) && !LayoutHasField(ret.name(), f, country)) ret.remove_child(f);
}

namespace {

// The name an Add gives a record: its Name, or, for an employee added
// without one (qbXML 3.0 and later), its first, middle and last names.
std::string NameOfNew(pugi::xml_node add, const TypeInfo& type, bool& composed) {
  std::string name = ChildValue(add, "Name");
  composed = std::string_view(type.name) == "Employee" && !xml::Child(add, "Name");
  if (composed)
    for (const char* part : {"FirstName", "MiddleName", "LastName"}) {
      std::string p(platform::Trim(ChildValue(add, part)));
      if (!p.empty()) name += (name.empty() ? "" : " ") + p;
    }
  return name;
}

// Where a new list record stands: under the parent its ParentRef names, at
// the level below it, else at the top; refused where the parent is not there
// or the full name is taken.
std::optional<Answer> PlaceNew(CompanyFile& file, const TypeInfo& type, pugi::xml_node add, const std::string& name,
                               const std::string& id, std::string& fullName, int& sublevel) {
  fullName = name;
  sublevel = 0;
  if (auto parent = xml::Child(add, "ParentRef")) {
    auto targets = QueryTypes(std::string_view(type.nameGroup) == "item" ? "Item" : type.name);
    std::string pid = ChildValue(parent, "ListID"), pname = ChildValue(parent, "FullName");
    auto row = pid.empty() ? file.ByName(pname, targets) : file.ById(pid);
    if (!row)
      return Error(3140, "There is an invalid reference to QuickBooks " + std::string(type.name) + " \"" +
                             (pid.empty() ? pname : pid) + "\" in the " + type.name +
                             ". QuickBooks error message: Invalid argument.  The specified "
                             "record does not exist in the list.");
    fullName = row->name + ":" + name;
    pugi::xml_document pd;
    xml::Parse(pd, row->xml);
    sublevel = int(platform::ParseInt(ChildValue(pd.document_element(), "Sublevel")).value_or(0)) + 1;
  }
  if (!name.empty() && NameTaken(file, type, fullName, id))
    return Error(3100, "The name \"" + fullName + "\" of the list element is already in use.");
  return std::nullopt;
}

// What QuickBooks gives a new transaction: its date (today), the next
// number of its kind for a sale or an order, a build's components, and its
// totals.
void FillNewTxn(Writer& w, CompanyFile& file, pugi::xml_node ret, const TypeInfo& type, std::int64_t now) {
  if (!ret.child("TxnDate")) ret.append_child("TxnDate").text().set(FormatDate(now).c_str());
  if (!ret.child("RefNumber") && (IsSalesType(type.name) || std::string_view(type.name) == "PurchaseOrder")) {
    Stmt s(file.db(),
           "SELECT max(CAST(ref_number AS INTEGER)) FROM records WHERE type=? AND "
           "ref_number GLOB '[0-9]*'");
    s.Bind(1, type.name);
    std::int64_t next = s.Step() ? s.Int(0) + 1 : 1;
    ret.append_child("RefNumber").text().set(platform::IntToText(next).c_str());
  }
  if (std::string_view(type.name) == "BuildAssembly") w.ComponentLines(ret);
  w.Totals(ret);
}

}  // namespace

Answer Engine::Add(pugi::xml_node rq, const TypeInfo& type) {
  auto add = xml::Child(rq, std::string(type.name) + "Add");
  if (!add) ParseFailed();
  Writer w(*this, file_, now_, type);
  pugi::xml_document d;
  auto ret = d.append_child((std::string(type.name) + "Ret").c_str());
  std::string id = file_.NextId(!type.txn, now_);
  ret.append_child(type.txn ? "TxnID" : "ListID").text().set(id.c_str());
  ret.append_child("TimeCreated").text().set(FormatDateTime(now_).c_str());
  ret.append_child("TimeModified").text().set(FormatDateTime(now_).c_str());
  ret.append_child("EditSequence").text().set(platform::IntToText(now_).c_str());
  if (type.txn && std::string_view(type.name) != "TimeTracking")
    ret.append_child("TxnNumber").text().set(platform::IntToText(file_.NextTxnNumber()).c_str());

  bool composedName = false;
  const std::string name = NameOfNew(add, type, composedName);
  std::string fullName = name;
  int sublevel = 0;
  if (!type.txn)
    if (auto refused = PlaceNew(file_, type, add, name, id, fullName, sublevel)) return *refused;

  for (auto c : xml::ChildElements(add)) {
    std::string_view n = c.name();
    if (n == "Name" && !type.txn) {
      ret.append_copy(c);
      ret.append_child("FullName").text().set(fullName.c_str());
      if (type.hasActive && !xml::Child(add, "IsActive")) ret.append_child("IsActive").text().set("true");
      continue;
    }
    w.CopyInto(ret, c, false);
    if (n == "ParentRef") ret.append_child("Sublevel").text().set(platform::IntToText(sublevel).c_str());
  }
  if (w.errorCode) return Error(w.errorCode, w.error);
  if (composedName && !name.empty()) ret.append_child("Name").text().set(name.c_str());
  if (!type.txn) {
    FillNewListRecord(ret, type, country_);
    w.OpenStock(ret);
  } else {
    FillNewTxn(w, file_, ret, type, now_);
    if (w.errorCode) return Error(w.errorCode, w.error);
  }
  w.UpdateLinked(ret);
  // The header fields every record is given above, kept only where this
  // type's answer has them: a vendor has no FullName, a mileage entry no TxnNumber.
  for (const char* f : {"FullName", "Sublevel", "TxnNumber", "IsActive", "TxnDate"})
    if (ret.child(f) && !LayoutHasField(ret.name(), f, country_)) ret.remove_child(f);
  OrderRecord(ret, country_);
  if (auto refused = RefuseTooLong(ret, {}, country_, online_)) return *refused;
  file_.Put(ret, type);
  Answer a;
  a.body = Serialize(ret);
  return a;
}

namespace {

// What a Mod's elements change in a stored record, taken in their order:
// lines of the kinds given replace the stored ones of those kinds (the other
// kinds stay), applications given anew undo the old ones, a part's changes
// replace their own fields in it, and a field replaces the stored one or
// joins it.
class ModChanges {
 public:
  ModChanges(CompanyFile& file, Writer& w, std::int64_t now, pugi::xml_node ret)
      : file_(file), w_(w), now_(now), ret_(ret), holder_(scratch_.append_child("x")) {}

  bool linesGiven = false, applicationsGiven = false;

  // An error answer where a line the request names is not there.
  std::optional<Answer> Apply(pugi::xml_node mod) {
    for (auto c : xml::ChildElements(mod)) {
      std::string_view n = c.name();
      if (n == "ListID" || n == "TxnID" || n == "EditSequence") continue;
      if (n.ends_with("LineMod") || n.ends_with("LineGroupMod")) {
        if (auto missing = Line(c)) return missing;
      } else if (n == "AppliedToTxnMod") {
        Application(c);
      } else if (n.ends_with("Mod") && c.first_child().type() == pugi::node_element) {
        Part(c);
      } else {
        Field(c);
      }
    }
    return std::nullopt;
  }

  // The stored lines of the kinds given give way to the new ones.
  void ReplaceLines() {
    if (!linesGiven) return;
    std::vector<pugi::xml_node> oldLines;
    for (auto c : xml::ChildElements(ret_))
      if ((std::string_view(c.name()).ends_with("LineRet") || std::string_view(c.name()).ends_with("LineGroupRet")) &&
          KindGiven(LineKind(c.name())))
        oldLines.push_back(c);
      else if (IsJournalLine(c.name()) && KindGiven("JournalLine"))
        oldLines.push_back(c);
    for (auto l : oldLines) ret_.remove_child(l);
    for (auto l : newLines_) ret_.append_copy(l);
  }

 private:
  // The kind of a line ("ItemLine" for item and item group lines, "ExpenseLine").
  static std::string LineKind(std::string_view name) {
    std::string k(name.substr(0, name.size() - 3));
    if (auto g = k.find("Group"); g != std::string::npos) k.erase(g, 5);
    return k;
  }
  bool KindGiven(const std::string& kind) const {
    return std::find(kindsGiven_.begin(), kindsGiven_.end(), kind) != kindsGiven_.end();
  }

  std::optional<Answer> Line(pugi::xml_node c) {
    std::string_view n = c.name();
    linesGiven = true;
    kindsGiven_.push_back(LineKind(n));
    std::string retName = std::string(n.substr(0, n.size() - 3)) + "Ret";
    // A journal entry's line names its side; it is stored under the side's
    // own name, and may change sides.
    const bool journal = n == "JournalLineMod";
    if (journal) retName = ChildValue(c, "JournalLineType") == "Debit" ? "JournalDebitLine" : "JournalCreditLine";
    std::string lineId = ChildValue(c, "TxnLineID");
    pugi::xml_node line;
    if (lineId != "-1") {
      for (auto l : xml::ChildElements(ret_))
        if ((journal ? IsJournalLine(l.name()) : std::string_view(l.name()) == retName) &&
            ChildValue(l, "TxnLineID") == lineId) {
          line = holder_.append_copy(l);
          line.set_name(retName.c_str());
        }
      if (!line) return Error(3120, "Object \"" + lineId + "\" specified in the request cannot be found.");
    } else {
      line = holder_.append_child(retName.c_str());
      line.append_child("TxnLineID").text().set(file_.NextId(false, now_).c_str());
    }
    for (auto f : xml::ChildElements(c)) {
      if (std::string_view(f.name()) == "TxnLineID" || std::string_view(f.name()) == "JournalLineType") continue;
      if (auto old = line.child(f.name())) line.remove_child(old);
      w_.CopyInto(line, f, true);
    }
    if (!xml::Child(c, "Amount")) line.remove_child("Amount");
    w_.FinishLine(line);
    newLines_.push_back(line);
    return std::nullopt;
  }

  // The transactions a payment is applied to, given anew: the old
  // applications are undone first, then each given one is made as an Add
  // makes it.
  void Application(pugi::xml_node c) {
    if (!applicationsGiven) w_.Release(ret_);
    applicationsGiven = true;
    auto add = holder_.append_copy(c);
    add.set_name("AppliedToTxnAdd");
    w_.CopyInto(ret_, add, false);
  }

  // A part's changes ("SalesAndPurchaseMod"): each field given replaces its
  // own in the part the record holds ("SalesAndPurchase").
  void Part(pugi::xml_node c) {
    std::string_view n = c.name();
    std::string partName(n.substr(0, n.size() - 3));
    auto part = ret_.child(partName.c_str());
    if (!part) part = ret_.append_child(partName.c_str());
    for (auto f : xml::ChildElements(c)) {
      for (auto o : xml::Children(part, f.name())) part.remove_child(o);
      w_.CopyInto(part, f, false);
    }
  }

  // A repeated field (a price level's entries) replaces all the stored ones
  // at its first occurrence; the later ones join it.
  void Field(pugi::xml_node c) {
    std::string stored = AnswerName(c.name());
    if (std::find(fieldsGiven_.begin(), fieldsGiven_.end(), stored) == fieldsGiven_.end()) {
      fieldsGiven_.push_back(stored);
      std::vector<pugi::xml_node> olds = xml::Children(ret_, stored);
      for (auto o : olds) ret_.remove_child(o);
    }
    w_.CopyInto(ret_, c, false);
  }

  CompanyFile& file_;
  Writer& w_;
  std::int64_t now_;
  pugi::xml_node ret_;
  pugi::xml_document scratch_;
  pugi::xml_node holder_;
  std::vector<pugi::xml_node> newLines_;
  std::vector<std::string> kindsGiven_, fieldsGiven_;
};

// Where a list record renamed or moved now stands, refused where its parent
// is not there or is the record itself or one under it, or its new full
// name is taken.
std::optional<Answer> Place(CompanyFile& file, const TypeInfo& type, pugi::xml_node ret, const CompanyFile::Row& row,
                            std::optional<Placement>& placed) {
  placed = PlaceListRecord(file, ret, row);
  if (!placed)
    return Error(3140, "There is an invalid reference to QuickBooks " + std::string(type.name) + " in the " +
                           type.name + ".");
  if (placed->refused)
    return Error(3180, "There was an error when saving a " + std::string(type.name) + " list, element \"" + row.name +
                           "\". QuickBooks error message: A list element cannot be placed under itself.");
  if (NameTaken(file, type, placed->fullName, row.id))
    return Error(3100, "The name \"" + placed->fullName + "\" of the list element is already in use.");
  return std::nullopt;
}

// A transaction's totals, and what a payment leaves unused, follow its new
// lines, applications and amount.
void FollowTotals(Writer& w, pugi::xml_node ret, pugi::xml_node mod, const TypeInfo& type, const ModChanges& changes) {
  const std::string_view t = type.name;
  const bool linesGiven = changes.linesGiven;
  for (const char* total : {"Subtotal", "SalesTaxTotal", "TotalAmount", "BalanceRemaining", "AmountDue",
                            "OpenAmount", "DepositTotal", "CreditAmount", "CreditRemaining"})
    if (linesGiven && !xml::Child(mod, total)) ret.remove_child(total);
  if (linesGiven && (t == "Check" || t == "CreditCardCharge" || t == "CreditCardCredit") && !xml::Child(mod, "Amount"))
    ret.remove_child("Amount");
  // What a payment leaves unused, and a bill payment's amount, follow its
  // applications and its amount.
  const bool paymentChanged = IsPaymentType(t) && (changes.applicationsGiven || xml::Child(mod, "TotalAmount"));
  if (paymentChanged) ret.remove_child(t == "ReceivePayment" ? "UnusedPayment" : "Amount");
  if (linesGiven) {
    // What was paid stays applied; what is left open follows the lines.
    if (t == "Invoice") ret.remove_child("AppliedAmount");
    if (t == "Invoice" || t == "Bill") ret.remove_child("IsPaid");
    w.Totals(ret);
  } else if (paymentChanged) {
    w.Totals(ret);
  }
  // A build of another quantity or assembly needs other components.
  if (t == "BuildAssembly" && (xml::Child(mod, "QuantityToBuild") || xml::Child(mod, "ItemInventoryAssemblyRef")))
    w.ComponentLines(ret, true);
  // Links a Mod adds are made as an Add's are.
  if (!w.links.empty() || !w.pending.empty()) w.UpdateLinked(ret);
}

// The answer carries the custom-field values of the owners the request
// names (OwnerID), none otherwise, as a query's does.
void KeepAskedCustomFields(pugi::xml_node ret, pugi::xml_node rq) {
  std::vector<pugi::xml_node> unasked;
  for (auto e : xml::Children(ret, "DataExtRet")) {
    bool asked = false;
    for (auto o : xml::Children(rq, "OwnerID"))
      if (platform::IEquals(platform::Trim(NodeText(o)), ChildValue(e, "OwnerID"))) asked = true;
    if (!asked) unasked.push_back(e);
  }
  for (auto e : unasked) ret.remove_child(e);
}

}  // namespace

Answer Engine::Mod(pugi::xml_node rq, const TypeInfo& type) {
  auto mod = xml::Child(rq, std::string(type.name) + "Mod");
  if (!mod) ParseFailed();
  std::string id = ChildValue(mod, type.txn ? "TxnID" : "ListID");
  std::string seq = ChildValue(mod, "EditSequence");
  auto row = file_.ById(platform::Trim(id));
  if (!row || row->type != type.name)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto ret = d.document_element();
  if (platform::Trim(seq) != ChildValue(ret, "EditSequence"))
    return Error(3200, "The provided edit sequence \"" + seq + "\" is out-of-date.");

  Writer w(*this, file_, now_, type);
  ModChanges changes(file_, w, now_, ret);
  if (auto missing = changes.Apply(mod)) return *missing;
  if (w.errorCode) return Error(w.errorCode, w.error);
  changes.ReplaceLines();
  std::map<std::string, std::string> renamed;
  std::optional<Placement> placed;
  if (!type.txn && (xml::Child(mod, "Name") || xml::Child(mod, "ParentRef")))
    if (auto refused = Place(file_, type, ret, *row, placed)) return *refused;
  // Every text given must fit its field, the full names of the sub-records
  // that move along included, before anything is stored.
  pugi::xml_document stored;
  xml::Parse(stored, row->xml);
  if (auto refused = RefuseTooLong(ret, stored.document_element(), country_, online_)) return *refused;
  if (placed) {
    std::string longest = LongestMovedName(file_, type, *placed);
    const QbxmlTemplates::LayoutField* layout = longest.empty() ? nullptr : RecordLayout(ret.name(), country_);
    const QbxmlTemplates::LayoutField* full = layout ? layout->Child("FullName") : nullptr;
    if (auto refused = full ? RefuseTooLong(*full, "FullName", longest, online_) : std::nullopt) return *refused;
    renamed = MoveSubRecords(file_, type, *placed);
  }
  if (type.txn) FollowTotals(w, ret, mod, type, changes);
  w.Touch(ret);
  OrderRecord(ret, country_);
  file_.Put(ret, type);
  if (!type.txn) {
    if (std::string name = IndexRecord(ret, type).name; name != row->name) renamed[row->id] = name;
    CarryListNames(file_, renamed);
  }
  KeepAskedCustomFields(ret, rq);
  Answer a;
  a.body = Serialize(ret);
  return a;
}

Answer Engine::ListDel(pugi::xml_node rq) {
  std::string delType = std::string(platform::Trim(ChildValue(rq, "ListDelType")));
  std::string id = std::string(platform::Trim(ChildValue(rq, "ListID")));
  auto type = FindType(delType);
  if (!type || type->txn) ParseFailed();
  auto row = file_.ById(id);
  if (!row || row->type != delType)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  // A record that others still point at, or that has sub-records, stays.
  Stmt used(file_.db(), "SELECT 1 FROM records WHERE id<>? AND (parent_id=? OR instr(xml, ?)>0) LIMIT 1");
  used.Bind(1, id).Bind(2, id).Bind(3, "<ListID>" + id + "</ListID>");
  if (used.Step())
    return Error(3170, "There was an error when deleting a " + delType + " list, element \"" +
                           row->name + "\". QuickBooks error message: This list element is in use.");
  file_.Remove(id);
  file_.LogDeleted(true, delType, id, row->name, row->created, now_);
  Answer a;
  a.body = "<ListDelType>" + delType + "</ListDelType><ListID>" + xml::EscapeText(id) +
           "</ListID><TimeDeleted>" + FormatDateTime(now_) + "</TimeDeleted><FullName>" +
           xml::EscapeText(row->name) + "</FullName>";
  return a;
}

Answer Engine::TxnDel(pugi::xml_node rq) {
  std::string delType = std::string(platform::Trim(ChildValue(rq, "TxnDelType")));
  std::string id = std::string(platform::Trim(ChildValue(rq, "TxnID")));
  auto type = FindType(delType);
  if (!type || !type->txn) ParseFailed();
  auto row = file_.ById(id);
  if (!row || row->type != delType)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  std::string ref = ChildValue(d.document_element(), "RefNumber");
  // A deleted payment no longer pays what it paid.
  if (xml::Child(d.document_element(), "AppliedToTxnRet") && IsPaymentType(delType)) {
    Writer w(*this, file_, now_, *type);
    w.Release(d.document_element());
  }
  file_.Remove(id);
  file_.LogDeleted(false, delType, id, ref, row->created, now_);
  Answer a;
  a.body = "<TxnDelType>" + delType + "</TxnDelType><TxnID>" + xml::EscapeText(id) +
           "</TxnID><TimeDeleted>" + FormatDateTime(now_) + "</TimeDeleted>";
  if (!ref.empty()) a.body += "<RefNumber>" + xml::EscapeText(ref) + "</RefNumber>";
  return a;
}

Answer Engine::TxnVoid(pugi::xml_node rq) {
  std::string voidType = std::string(platform::Trim(ChildValue(rq, "TxnVoidType")));
  std::string id = std::string(platform::Trim(ChildValue(rq, "TxnID")));
  auto type = FindType(voidType);
  if (!type || !type->txn) ParseFailed();
  auto row = file_.ById(id);
  if (!row || row->type != voidType)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto ret = d.document_element();
  Writer w(*this, file_, now_, *type);
  // A voided payment no longer pays what it paid, as a deleted one.
  if (xml::Child(ret, "AppliedToTxnRet") && IsPaymentType(voidType)) w.Release(ret);
  // A voided transaction keeps its lines but no longer moves any money, nor
  // any stock.
  static const char* const kAmounts[] = {"Amount", "TotalAmount", "Subtotal", "SalesTaxTotal",
                                         "BalanceRemaining", "AmountDue", "OpenAmount",
                                         "DepositTotal", "AppliedAmount", "CreditAmount",
                                         "CreditRemaining", "UnusedPayment", "UnusedCredits",
                                         "Debit", "Credit", "ValueDifference"};
  static const char* const kQuantities[] = {"Quantity", "QuantityDifference", "QuantityToBuild", "QuantityNeeded"};
  auto named = [](pugi::xml_node c, const auto& names) {
    return std::find_if(std::begin(names), std::end(names),
                        [&](const char* a) { return std::string_view(c.name()) == a; }) != std::end(names) &&
           c.first_child().type() != pugi::node_element;
  };
  std::function<void(pugi::xml_node)> zero = [&](pugi::xml_node n) {
    for (auto c : xml::ChildElements(n)) {
      if (named(c, kAmounts))
        c.text().set("0.00");
      else if (named(c, kQuantities))
        c.text().set("0");
      else if (std::string_view(c.name()) != "LinkedTxn")
        zero(c);
    }
  };
  zero(ret);
  std::string memo = ChildValue(ret, "Memo");
  if (!platform::IStartsWith(memo, "VOID:")) {
    // The mark goes before the memo, which keeps what the field still holds.
    std::string voided = "VOID: " + memo;
    const QbxmlTemplates::LayoutField* layout = RecordLayout(ret.name(), country_);
    const QbxmlTemplates::LayoutField* field = layout ? layout->Child("Memo") : nullptr;
    if (auto max = field ? MaxTextLength(*field, online_) : std::nullopt; max && *max > 0)
      voided = platform::Utf8Left(voided, std::size_t(*max));
    SetChild(ret, "Memo", voided);
  }
  w.Touch(ret);
  OrderRecord(ret, country_);
  file_.Put(ret, *type);
  Answer a;
  a.body = "<TxnVoidType>" + voidType + "</TxnVoidType><TxnID>" + xml::EscapeText(id) + "</TxnID>";
  return a;
}

}  // namespace QbSim
