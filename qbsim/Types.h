#pragma once
// The record types the simulated QuickBooks stores and answers, read from
// QuickBooks' own response layouts (the templates) rather than from any table
// of the library that loads them: a type that the templates answer by a query
// of its own is a type here, so a new list type costs no edit of this library.
#include <string_view>
#include <vector>

namespace QbxmlTemplates {
struct LayoutResponse;
}

namespace QbSim {

// What the simulator knows of a record type.
struct TypeInfo {
  const char* name;       // "Customer": the Ret is CustomerRet, the query CustomerQueryRq
  bool txn;               // transaction (TxnID) or list (ListID)
  bool hasActive;         // list records with IsActive (ActiveStatus applies)
  const char* nameGroup;  // names unique within this group ("entity", "item", or the type)
  // The combined query that answers it with other types ("Entity", "Item",
  // "Terms"); nullptr for a type answered by its own query alone.
  const char* family = nullptr;
};
const TypeInfo* FindType(std::string_view name);
// The list types in template order, then the transaction types.
const std::vector<TypeInfo>& AllTypes();
// The record types a query name stands for: "Entity" the four name lists,
// "Item" every item type, "Terms" both kinds of terms, else the type itself.
std::vector<const TypeInfo*> QueryTypes(std::string_view queryType);

// Makes the simulator answer one more response layout, as if QuickBooks'
// templates held it (after their own), for as long as the object lives: the
// record type it answers joins the table and its record layout orders, fills
// and generates that type's records. For tests of a type the templates do not
// hold yet; make and drop it while no session runs.
class ExtraLayout {
 public:
  explicit ExtraLayout(const QbxmlTemplates::LayoutResponse& response);
  ~ExtraLayout();
  ExtraLayout(const ExtraLayout&) = delete;
  ExtraLayout& operator=(const ExtraLayout&) = delete;
};

}  // namespace QbSim
