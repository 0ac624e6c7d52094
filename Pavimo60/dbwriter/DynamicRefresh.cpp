// Dynamic refresh: while records are written in update mode, the records they
// refer to are remembered; completing the pass fetches those from QuickBooks
// and writes them in resynchronise mode (replacing their rows, no history).
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess {

using namespace detail;

namespace detail {

namespace {
bool Collecting() {
  auto& s = SessionState::Current();
  auto& st = State();
  return s.DatabaseRecursiveUpdates && st.passBegun && !st.passRunning && s.DatabaseMode == voDatabaseModeUpdate;
}
}  // namespace

void RememberReference(std::string_view owner, pugi::xml_node ref) {
  if (!Collecting()) return;
  std::string_view n = ref.name();
  auto& st = State();
  if (n == "CustomerRef" || n == "VendorRef") {
    std::string o = platform::ToUpper(owner);
    if (o == "PURCHASEORDER" || o == "PURCHASEORDERLINE" || o == "ITEMRECEIPT" || o == "TXNITEMLINE" ||
        o == "SALESRECEIPT")
      return;
    std::string id = ref.child("ListID").text().get();
    if (id.empty()) return;
    st.entities.Add(id + ":" + ref.child("FullName").text().get());
  } else if (n == "ItemRef") {
    st.items.Add(ref.child("ListID").text().get());
  }
}

void RememberAppliedToTxn(std::string_view table, pugi::xml_node applied) {
  if (!Collecting()) return;
  auto& st = State();
  std::string id = applied.child("TxnID").text().get();
  std::string type = applied.child("TxnType").text().get();
  if (table == "receivepayment" && type == "Invoice") st.invoices.Add(id);
  if ((table == "billpaymentcreditcard" || table == "billpaymentcheck") && type == "Bill") st.bills.Add(id);
}

void RememberLinkedOrder(const std::string& txnId, std::string_view txnType) {
  if (!Collecting()) return;
  auto& st = State();
  if (txnType == "SalesOrder") st.salesOrders.Add(txnId);
  if (txnType == "PurchaseOrder") st.purchaseOrders.Add(txnId);
}

}  // namespace detail

namespace {

bool HasCustomFields() {
  return SessionState::Current().SessionQBXMLVersionNumber >= platform::Currency::FromRaw(20000);
}

// A fetched answer, written on the connection the refresh wrote on.
void WriteFetched(pugi::xml_node response, const std::string& table) {
  auto& st = State();
  platform::OleDate date;
  if (st.lastConn && st.lastConn->State() == platform::ado::adStateOpen) {
    auto& s = SessionState::Current();
    WriterCall call;
    call.connection = st.lastConn;
    call.mode = voDatabaseModeResync;
    call.progress = SessionProgress();
    call.cancel = &s.WriterCancel;
    Write(response, table, date, call);
    return;
  }
  std::string path = st.lastPath;
  std::string t = table;
  GenMakeDBRecs(response, path, t, date);
}

// One query for the given IDs, its answer written into the table.
void Fetch(const std::string& request, const std::string& idTag, const std::vector<std::string>& ids,
           const std::string& table, bool lines) {
  if (ids.empty()) return;
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(request);
  for (auto& id : ids) b->CreateElement(idTag, id);
  if (lines) {
    b->CreateElement("IncludeLineItems", "true");
    b->CreateElement("IncludeLinkedTxns", "true");
  }
  if (HasCustomFields()) b->CreateElement("OwnerID", "0");
  b->EndAggregate(request);
  auto doc = b->NewSendRequest();
  if (!doc) return;
  auto response = FirstResponseElement(*doc);
  // An ID of another kind (a vendor asked for as a customer) finds nothing.
  if (!response || response.attribute("statusCode").as_int() != 0) return;
  WriteFetched(response, table);
}

void FetchByName(const std::string& request, const std::string& name, const std::string& table) {
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(request);
  b->CreateElement("FullName", name);
  if (HasCustomFields()) b->CreateElement("OwnerID", "0");
  b->EndAggregate(request);
  auto doc = b->NewSendRequest();
  if (!doc) return;
  auto response = FirstResponseElement(*doc);
  if (!response || response.attribute("statusCode").as_int() != 0) return;
  WriteFetched(response, table);
}

}  // namespace

void InitDynamicRefresh() {
  auto& st = State();
  if (!SessionState::Current().DatabaseRecursiveUpdates || st.passRunning) return;
  st.passBegun = true;
  for (auto* set : {&st.entities, &st.items, &st.invoices, &st.bills, &st.salesOrders, &st.purchaseOrders})
    set->Clear();
}

RememberedIds Remembered() {
  auto& st = State();
  return {st.entities.ids, st.items.ids, st.invoices.ids, st.bills.ids, st.salesOrders.ids, st.purchaseOrders.ids};
}

void ProcessDynamicRefresh() {
  auto& s = SessionState::Current();
  auto& st = State();
  if (!s.DatabaseRecursiveUpdates || s.DatabaseMode != voDatabaseModeUpdate || st.passRunning || !st.passBegun)
    return;
  st.passRunning = true;
  s.DatabaseMode = voDatabaseModeResync;
  // Whatever happens, the pass ends and update mode comes back.
  struct Restore {
    SessionState& s;
    WriterState& st;
    std::shared_ptr<platform::ado::Connection> sessionConnection;
    bool lent = false;
    ~Restore() {
      st.passRunning = false;
      s.DatabaseMode = voDatabaseModeUpdate;
      st.DropConnection();
      if (lent) {
        s.adoConnection = sessionConnection;
        st.lastPath.clear();
      }
    }
  } restore{s, st, s.adoConnection};
  // A refresh whose writes were handed their connection (no path) fetches
  // into that connection, lent to the session for the pass.
  if (st.lastPath.empty() && st.lastConnection) {
    s.adoConnection = st.lastConnection;
    st.lastPath = "ADOCON";
    restore.lent = true;
  }
  // Names: each customer by ListID, then its parents (for a job) by FullName,
  // from the top down; vendors by ListID. The query of the other kind finds
  // nothing for an ID that is not of its kind.
  std::vector<std::string> ids;
  std::vector<std::string> names;
  for (auto& e : st.entities.ids) {
    auto colon = e.find(':');
    ids.push_back(e.substr(0, colon));
    names.push_back(colon == std::string::npos ? std::string() : e.substr(colon + 1));
  }
  // Vendors through a collection of their own, custom fields included; a
  // customer's ID finds no vendor and writes nothing.
  std::shared_ptr<Vendors> vendors;
  if (!ids.empty()) {
    vendors = Vendors::Create();
    if (HasCustomFields()) vendors->SetIncludeDataExtensions(true);
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Fetch("CustomerQueryRq", "ListID", {ids[i]}, "Customer", false);
    auto parts = platform::Split(names[i], ":");
    std::string ancestor;
    for (std::size_t p = 0; p + 1 < parts.size(); ++p) {
      ancestor += (p ? ":" : "") + parts[p];
      FetchByName("CustomerQueryRq", ancestor, "Customer");
    }
    vendors->GetByListID(ids[i], st.lastPath);
  }
  // Items through a collection of their own, custom fields included,
  // written where the other fetches write: on the connection the refresh
  // wrote on, lent to the session for the query.
  if (!st.items.ids.empty()) {
    auto items = Items::Create();
    if (HasCustomFields()) items->SetIncludeDataExtensions(true);
    struct Lend {
      SessionState& s;
      std::shared_ptr<platform::ado::Connection> held;
      bool lent = false;
      ~Lend() {
        if (lent) s.adoConnection = held;
      }
    } lend{s, s.adoConnection};
    std::string path = st.lastPath;
    if (st.lastConn && st.lastConn->State() == platform::ado::adStateOpen) {
      s.adoConnection = st.lastConn;
      lend.lent = true;
      path = "ADOCON";
    }
    items->GetByListIDs(st.items.ids, path);
  }
  Fetch("InvoiceQueryRq", "TxnID", st.invoices.ids, "Invoice", true);
  Fetch("BillQueryRq", "TxnID", st.bills.ids, "Bill", true);
  Fetch("SalesOrderQueryRq", "TxnID", st.salesOrders.ids, "SalesOrder", true);
  Fetch("PurchaseOrderQueryRq", "TxnID", st.purchaseOrders.ids, "PurchaseOrder", true);
}

}  // namespace Pavimo60::modAccess
