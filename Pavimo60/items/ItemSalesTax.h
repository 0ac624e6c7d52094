#pragma once
// Sales-tax items and sales-tax groups: what transactions compute their tax
// with (pvItemTax). A tax item is a rate in percent collected for a tax
// agency; from qbXML 3.0 a tax item QuickBooks holds can be changed and goes
// out as a Mod. A group is a list of tax items charged as one; its rate is
// its members' sum, and it is never modified.
//
// The tax of an amount is the Currency product of amount and rate divided
// by 100, kept to four decimals (half to even), never rounded to cents.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"
#include "Pavimo60/items/ItemGroupLines.h"
#include "Pavimo60/session/pvItemTax.h"

namespace Pavimo60 {

#define PV_ITEMSALESTAX_FIELDS(X)                                  \
  X(Description, "ItemDesc", Text, FromV3, 0)                      \
  X(Rate, "TaxRate", Currency, FromV3, 0)                          \
  X(Vendor, "TaxVendorRef", Ref, FromV3, voListVendors)

class ItemSalesTax : public ItemBase, public virtual pvItemTax {
  PV_RECORD_FIELDS(PV_ITEMSALESTAX_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemSalesTax> Create();
  ItemSalesTax();

  // The rate in percent (8.25 is 8.25 %).
  void SetTaxRate(platform::Currency v) { SetRate(platform::Variant(v)); }
  bool SalesCostIsPercent() const override { return true; }

  // pvItemTax
  bool IsGroup() const override { return false; }
  platform::Currency TaxRate() const override { return m_Rate; }
  platform::Currency CalculateTax(platform::Currency amount) const override;
  // The exact name (letter case counts).
  bool ContainsTax(const std::string& taxCode) const override { return taxCode == Name(); }

 private:
  static void WriteRate(const Record& r, xmlBldr& b);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

#define PV_ITEMSALESTAXGROUP_FIELDS(X)                             \
  X(Description, "ItemDesc", Text, None, 0)                        \
  X(MemberLines, "ItemSalesTaxRef", Lines, None, kTaxGroupLines)

class ItemSalesTaxGroup : public ItemBase, public virtual pvItemTax {
  PV_RECORD_FIELDS(PV_ITEMSALESTAXGROUP_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemSalesTaxGroup> Create();
  ItemSalesTaxGroup();

  // The members: one line (quantity 1) per tax item, by full name.
  itemGroupLines& GroupLines() const { return static_cast<itemGroupLines&>(MemberLines()); }
  // Shares the given list (none: an empty one). No state changes.
  void SetGroupLines(std::shared_ptr<itemGroupLines> lines);
  // Stored in any state; the group never becomes Dirty.
  void SetDescription(const std::string& v) { m_Description = v; }

  // pvItemTax. The rate is the members' sum; the tax is the amount times that
  // rate, rounded once. A member that is no tax item QuickBooks knows fails
  // the call (0x800403EB).
  bool IsGroup() const override { return true; }
  platform::Currency TaxRate() const override;
  platform::Currency CalculateTax(platform::Currency amount) const override;
  // The group's own name or a member's full name, exactly; members are not
  // looked up.
  bool ContainsTax(const std::string& taxCode) const override;
  // The sum of each member's own tax of the amount (each rounded by itself),
  // as an item line that names the group computes it.
  platform::Currency CalculateTaxByMember(platform::Currency amount) const;

  static const schema::LinesSpec kTaxGroupLines;

 private:
  static bool ReadMember(Record& r, pugi::xml_node child);
  static void WriteMembers(const Record& r, xmlBldr& b);
  static void CheckQuantities(Record& r);
  std::shared_ptr<pvItemTax> Member(const itemGroupLine& line) const;
  static const schema::Element kAdd[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
