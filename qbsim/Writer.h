#pragma once
// How a request's Add or Mod becomes a stored record (library-internal): the
// request's elements copied in with their references resolved, lines made
// from line adds, links and applications carried to the other transactions,
// and the totals QuickBooks works out itself.
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qbsim/CompanyFile.h"

namespace QbSim {

class Engine;

// Sets a child's text, adding the child when the record has none.
void SetChild(pugi::xml_node parent, const char* name, const std::string& value);
// Request aggregates QuickBooks answers under another name.
std::string AnswerName(std::string_view request);
// Invoices, sales receipts, credit memos, estimates and sales orders.
bool IsSalesType(std::string_view t);
// Received payments and bill payments: the transactions whose applications
// pay others.
bool IsPaymentType(std::string_view t);

struct Writer {
  Writer(Engine& e, CompanyFile& f, std::int64_t n, const TypeInfo& t)
      : engine(e), file(f), now(n), type(t) {}
  Engine& engine;
  CompanyFile& file;
  std::int64_t now;
  std::string error;  // set with errorCode when a reference fails
  int errorCode = 0;
  const TypeInfo& type;

  void Fail(int code, std::string msg) {
    if (!errorCode) {
      errorCode = code;
      error = std::move(msg);
    }
  }

  // Copies a request element into the record, resolving references and
  // turning line adds into line records.
  void CopyInto(pugi::xml_node dst, pugi::xml_node src, bool lineLevel);
  void ResolveRef(pugi::xml_node dst, pugi::xml_node ref);
  void FinishLine(pugi::xml_node line);

  // A group line holds one item line per line of its item group, with the
  // group's quantity times the line's, the item's description and price.
  void ExpandGroup(pugi::xml_node group, const std::string& itemLineName);

  // An inventory line's adjustment as QuickBooks answers it: the difference
  // in quantity, whether the request gave the new quantity or the difference.
  void AdjustQuantity(pugi::xml_node line, pugi::xml_node src);

  // Inventory.cpp: an inventory item added starts with the stock on hand
  // the request gives (none by default) at the average cost of its value,
  // nothing on order or on sales order.
  void OpenStock(pugi::xml_node item);
  // A build's component lines, from its assembly's bill of materials and
  // the quantity to build, unless it has them; `anew` makes them again.
  void ComponentLines(pugi::xml_node build, bool anew = false);

  // A payment applied to an invoice or bill (or a refund of a credit): the
  // payment's line, and the open balance and link on the paid transaction.
  void ApplyTo(pugi::xml_node dst, pugi::xml_node src);

  void Link(pugi::xml_node dst, pugi::xml_node src);

  // A payment's applications undone, as when it is moved to other
  // transactions or deleted: each paid transaction gets its balance back and
  // loses its link to the payment.
  void Release(pugi::xml_node ret);

  struct Pending {
    std::string id, balanceName;
    double balance, amount;
  };
  std::vector<Pending> pending;
  std::vector<std::string> links;

  // After the new record is stored: the other side of its links.
  void UpdateLinked(pugi::xml_node ret);

  // A record changed twice in one second still gets a new edit sequence, so
  // the second change moves it one ahead of the clock; its time modified is
  // the clock's, as QuickBooks keeps it: a time ahead of the clock would be
  // missed by a query for the records modified up to now.
  void Touch(pugi::xml_node t);

  // A deposit line naming a payment waiting for deposit takes the payment's
  // type, ID and amount, as QuickBooks answers it.
  void DepositedPayments(pugi::xml_node ret);

  // Totals QuickBooks works out itself.
  void Totals(pugi::xml_node ret);
};

}  // namespace QbSim
