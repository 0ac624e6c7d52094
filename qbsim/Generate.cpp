// A deterministic company of any size. Every record is made by the same Add
// requests a client would send, so generated records are what QuickBooks'
// own answers look like: IDs, times, references, lines, links and element
// order included.
#include <algorithm>
#include <random>
#include <set>

#include "qbsim/CompanyFile.h"
#include "qbsim/GenerateFiller.h"
#include "qbsim/Engine.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

#include "qbxml_templates/QbxmlTemplates.h"

namespace QbSim {

namespace xml = platform::xml;
using platform::IntToText;

namespace {

using generate::Filler;

// `stem` made exactly `length` characters long with words after it (cut
// short where it is longer); never ending in a blank, which QuickBooks does
// not keep.
std::string TextOfLength(std::string stem, std::size_t length) {
  static constexpr std::string_view kWords = " and Partners Trading International Holdings Group";
  for (std::size_t at = 0; platform::Utf8Length(stem) < length; at = (at + 1) % kWords.size()) stem += kWords[at];
  stem = platform::Utf8Left(stem, length);
  if (!stem.empty() && stem.back() == ' ') stem.back() = '.';
  return stem;
}

struct Gen {
  CompanyFile& file;
  SessionState state;
  Engine engine;
  std::mt19937 rng;
  int written = 0;
  std::int64_t baseDay = 0;
  // The types this generator writes records of itself, or decides a company
  // of its edition keeps none of; every other list type of the edition's
  // layouts gets a few records made from its layout alone (FromLayouts).
  std::set<std::string, std::less<>> decided;

  // The filler draws from a generator of its own, so the records' own
  // values stay what they were before the fields were filled.
  std::mt19937 fillRng;
  int fillCounter = 0;

  Gen(CompanyFile& f, std::uint32_t seed) : file(f), engine(f, state), rng(seed), fillRng(seed ^ 0x5bd1e995u) {}

  int Pick(int n) { return n <= 1 ? 0 : int(rng() % std::uint32_t(n)); }
  std::string Amount(int lo, int hi) {
    int cents = lo * 100 + Pick((hi - lo) * 100 + 1);
    return platform::FormatFixed(cents / 100.0, 2);
  }
  std::string Date(int dayOffset) {
    return FormatDate(baseDay + std::int64_t(dayOffset) * 86400);
  }

  // Runs one Add and returns its ID (empty when QuickBooks refused it).
  std::string Add(const std::string& type, const std::string& body) {
    pugi::xml_document d;
    std::string text = "<" + type + "AddRq><" + type + "Add>" + body + "</" + type + "Add></" + type + "AddRq>";
    if (!xml::Parse(d, text).ok)
      platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", "generator request: " + text);
    engine.Refresh();
    Answer a = engine.Dispatch(d.document_element(), type + "AddRq");
    if (a.code != 0)
      platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim",
                      "generating a " + type + ": " + a.message);
    ++written;
    decided.insert(type);
    pugi::xml_document r;
    xml::Parse(r, a.body);
    auto ret = r.document_element();
    std::string id = ChildValue(ret, "ListID");
    if (id.empty()) id = ChildValue(ret, "TxnID");
    Complete(id);
    return id;
  }

  // The stored record with every optional field of its layout.
  void Complete(const std::string& id) {
    auto row = file.ById(id);
    if (!row) return;
    const QbxmlTemplates::LayoutField* layout = RecordLayout(row->type + "Ret", engine.Country());
    if (!layout) return;
    pugi::xml_document d;
    if (!xml::Parse(d, row->xml).ok) return;
    auto rec = d.document_element();
    Filler(fillRng, fillCounter, NowSeconds(), engine.Country(), engine.Online()).Fill(rec, *layout, ChildValue(rec, "TxnDate"));
    OrderRecord(rec, engine.Country());
    file.Put(rec, *FindType(row->type));
  }
  // Deletes a list record or a transaction as a client would, so the
  // deleted-record queries report it.
  void Delete(bool list, const std::string& type, const std::string& id) {
    pugi::xml_document d;
    std::string rq = list ? "ListDel" : "TxnDel";
    xml::Parse(d, "<" + rq + "Rq><" + rq + "Type>" + type + "</" + rq + "Type><" + (list ? "ListID" : "TxnID") +
                      ">" + id + "</" + (list ? "ListID" : "TxnID") + "></" + rq + "Rq>");
    engine.Refresh();
    Answer a = engine.Dispatch(d.document_element(), rq + "Rq");
    if (a.code != 0)
      platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", "deleting a " + type + ": " + a.message);
    --written;
  }
  // A custom field's value on a list record (listType "Customer") or a transaction (listType empty).
  void SetCustomField(const std::string& listType, const std::string& id, const std::string& field,
                      const std::string& value) {
    pugi::xml_document d;
    std::string target = listType.empty() ? "<TxnDataExtType>Invoice</TxnDataExtType><TxnID>" + id + "</TxnID>"
                                          : "<ListDataExtType>" + listType + "</ListDataExtType><ListObjRef><ListID>" +
                                                id + "</ListID></ListObjRef>";
    xml::Parse(d, "<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>" + field + "</DataExtName>" + target +
                      "<DataExtValue>" + xml::EscapeText(value) + "</DataExtValue></DataExtAdd></DataExtAddRq>");
    engine.Refresh();
    Answer a = engine.Dispatch(d.document_element(), "DataExtAddRq");
    if (a.code != 0)
      platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", "setting a custom field: " + a.message);
  }
  void NoneOf(const char* type) { decided.insert(type); }

  // A few records of each list type nothing above wrote: a name where the
  // layout has one, every optional field the filler gives, the last one
  // inactive. They come after every other record, so a type new to the
  // layouts moves no ID or time of the records a company had before.
  void FromLayouts() {
    for (const TypeInfo& type : AllTypes()) {
      if (type.txn || type.family || decided.count(type.name)) continue;
      const QbxmlTemplates::LayoutField* layout = EditionRecordLayout(std::string(type.name) + "Ret", engine.Country());
      if (!layout || !layout->Child("ListID")) continue;
      for (int i = 1; i <= 3; ++i) {
        std::string body;
        if (auto name = layout->Child("Name"))
          body = "<Name>" + xml::EscapeText(generate::NumberedText(type.name, i, *name, engine.Online())) + "</Name>";
        if (i == 3 && type.hasActive) body += "<IsActive>false</IsActive>";
        Add(type.name, body);
      }
    }
  }
  // The longest text the edition's layout lets a field of the record type
  // hold (31 where the layout sets none).
  std::size_t Limit(const std::string& type, std::initializer_list<const char*> path) {
    const QbxmlTemplates::LayoutField* f = RecordLayout(type + "Ret", engine.Country());
    for (const char* step : path) f = f ? f->Child(step) : nullptr;
    auto max = f ? MaxTextLength(*f, engine.Online()) : std::nullopt;
    return std::size_t(std::max(1, max.value_or(31)));
  }
  // Records of the type nested under one another, each name as long as the
  // layout takes, until the full name is as long as it may be; `extra` goes
  // into every one. The full name of the deepest.
  std::string Chain(const std::string& type, std::string_view stem, const std::string& extra) {
    const std::size_t nameMax = Limit(type, {"Name"}), fullMax = Limit(type, {"FullName"});
    std::string full;
    for (int level = 1; platform::Utf8Length(full) + 2 <= fullMax; ++level) {
      std::size_t room = full.empty() ? fullMax : fullMax - platform::Utf8Length(full) - 1;
      std::string name = TextOfLength(std::string(stem) + " " + IntToText(level), std::min(nameMax, room));
      Add(type, "<Name>" + xml::EscapeText(name) + "</Name>" + (full.empty() ? std::string() : Ref("ParentRef", full)) +
                    extra);
      full = full.empty() ? name : full + ":" + name;
    }
    return full;
  }
  static std::string Ref(const char* el, const std::string& name) {
    return std::string("<") + el + "><FullName>" + xml::EscapeText(name) + "</FullName></" + el + ">";
  }
};

// What the company's edition can hold. A record a feature needs is written
// only where the feature exists, and the feature is then switched on, so a
// company of any edition loads as QuickBooks of that edition answers.
struct Features {
  bool salesOrders = true, unitsOfMeasure = false, sites = false, multiCurrency = false;
};

Features EditionFeatures(const HostInfo& host) {
  double newest = 0;
  for (auto& v : host.supportedVersions.empty() ? DefaultVersions(host.country) : host.supportedVersions)
    newest = std::max(newest, platform::ParseDouble(v).value_or(0));
  const std::string& p = host.productName;
  bool us = platform::IEquals(host.country, "US");
  bool pro = platform::IStartsWith(p, "QuickBooks Pro");
  bool enterprise = platform::IFind(p, "Enterprise") != std::string::npos;
  bool premier = enterprise || platform::IFind(p, "Premier") != std::string::npos ||
                 platform::IFind(p, "Accountant") != std::string::npos;
  Features f;
  // A US Pro edition keeps no sales orders (the main program skips them
  // there), nor does an edition outside the US that stops before qbXML 2.1,
  // where they came (the Australian one: the main program skips them on its
  // OZ versions too).
  f.salesOrders = !(us && pro) && !host.online && (us || newest >= 2.1);
  f.unitsOfMeasure = premier && newest >= 7.0 && !host.online && EditionKeeps(host.country, "UnitOfMeasureSet");
  f.sites = enterprise && newest >= 10.0 && !host.online && EditionKeeps(host.country, "InventorySite");
  f.multiCurrency = newest >= 8.0 && !host.online;
  return f;
}

// The preferences of a company that uses the features.
std::string WithFeatures(std::string prefs, const Features& f) {
  auto on = [&](const std::string& tag) {
    std::string off = "<" + tag + ">false</" + tag + ">";
    auto at = prefs.find(off);
    if (at != std::string::npos) prefs.replace(at, off.size(), "<" + tag + ">true</" + tag + ">");
  };
  if (f.multiCurrency) on("IsMultiCurrencyOn");
  if (f.sites) {
    on("IsMultiLocationInventoryAvailable");
    on("IsMultiLocationInventoryEnabled");
  }
  return prefs;
}

const char* const kFirst[] = {"Alice", "Bruno", "Chloe", "Dmitri", "Elena", "Farid", "Grace", "Hiro",
                              "Ines", "Jonas", "Keiko", "Liam", "Maya", "Nils", "Olga", "Pedro"};
const char* const kLast[] = {"Anders", "Baker", "Costa", "Dubois", "Eriksen", "Fischer", "Garcia",
                             "Huang", "Ivanova", "Jensen", "Kowalski", "Lopez", "Moreau", "Novak"};
const char* const kTrade[] = {"Plumbing", "Catering", "Design", "Freight", "Roofing", "Print", "Software",
                              "Landscaping", "Bakery", "Electric"};

// A company in the making: the generator, the edition and its scale, and the
// names and open documents each step leaves for the later ones. Each step
// writes one family of records (Generate runs them in the order of kSteps;
// a new family is a new step there), and the transactions' cycle writes one
// kind a day (kKinds, by the day's place in a cycle of twenty).
struct Company {
  Company(Gen& gen, CompanyFile& file, const HostInfo& h, const GenerateOptions& o)
      : g(gen),
        f(&file),
        host(h),
        options(o),
        feat(EditionFeatures(h)),
        us(!platform::IEquals(h.country, "CA") && !platform::IEquals(h.country, "UK") &&
           !platform::IEquals(h.country, "AU")),
        n(o.scale),
        tax(us ? Gen::Ref("SalesTaxCodeRef", "Tax") : "") {}

  using Step = void (Company::*)();
  static const Step kSteps[];

  Gen& g;
  CompanyFile* f;
  const HostInfo& host;
  const GenerateOptions& options;
  const Features feat;
  const bool us;  // a US company, with sales tax
  const int n;
  const std::string tax;  // a taxable item's sales tax code (US)
  std::vector<std::string> customerNames, vendorNames, employeeNames, customerIds;
  std::vector<std::string> openInvoices, openBills, salesOrders, purchaseOrders, creditMemos;
  const std::string memoTag = "<Memo>generated</Memo>";
  // The record kinds written now and then, each at least once: a kind the
  // main cycle did not reach at a small scale is written at its end.
  std::set<std::string> made;
  bool longInvoiceMade = false;

  void Tick() { platform::Clock::Advance(std::chrono::seconds(1)); }
  // Whether the edition keeps records of the type (QbSim::EditionKeeps).
  bool Keeps(const char* type) const { return EditionKeeps(host.country, type); }

  // An item's block of a sale or a purchase, and of an item both bought and sold.
  static std::string SalesOrPurchase(const char* desc, const char* price, const char* account) {
    return std::string("<SalesOrPurchase><Desc>") + desc + "</Desc><Price>" + price + "</Price>" +
           Gen::Ref("AccountRef", account) + "</SalesOrPurchase>";
  }
  static std::string SalesAndPurchase(const char* sales, const char* price, const char* income, const char* purchase,
                                      const char* cost) {
    return std::string("<SalesAndPurchase><SalesDesc>") + sales + "</SalesDesc><SalesPrice>" + price +
           "</SalesPrice>" + Gen::Ref("IncomeAccountRef", income) + "<PurchaseDesc>" + purchase +
           "</PurchaseDesc><PurchaseCost>" + cost + "</PurchaseCost>" +
           Gen::Ref("ExpenseAccountRef", "Cost of Goods Sold") + "</SalesAndPurchase>";
  }

  // Accounts in a hierarchy.
  void Accounts() {
    struct Acc { const char* name; const char* type; const char* parent; };
    const Acc accounts[] = {{"Checking", "Bank", nullptr}, {"Savings", "Bank", nullptr},
                            {"Accounts Receivable", "AccountsReceivable", nullptr},
                            {"Undeposited Funds", "OtherCurrentAsset", nullptr},
                            {"Inventory Asset", "OtherCurrentAsset", nullptr},
                            {"Furniture and Equipment", "FixedAsset", nullptr},
                            {"Accounts Payable", "AccountsPayable", nullptr},
                            {"Company Visa", "CreditCard", nullptr},
                            {"Payroll Liabilities", "OtherCurrentLiability", nullptr},
                            {"Owner's Equity", "Equity", nullptr},
                            {"Sales", "Income", nullptr}, {"Services", "Income", "Sales"},
                            {"Products", "Income", "Sales"},
                            {"Cost of Goods Sold", "CostOfGoodsSold", nullptr},
                            {"Expenses", "Expense", nullptr}, {"Rent", "Expense", "Expenses"},
                            {"Utilities", "Expense", "Expenses"}, {"Payroll Expenses", "Expense", nullptr}};
    for (auto& a : accounts) {
      std::string body = "<Name>" + xml::EscapeText(a.name) + "</Name>";
      if (a.parent) body += Gen::Ref("ParentRef", a.parent);
      body += std::string("<AccountType>") + a.type + "</AccountType>";
      g.Add("Account", body);
    }
    Tick();
  }

  // Classes, terms, methods, types, messages, tax codes, a rep, a price level, templates, payroll items, a to-do.
  void SmallLists() {
    for (auto c : {"Office", "Field", "Field:North", "Field:South"}) {
      std::string s = c, name = s.substr(s.rfind(':') + 1);
      std::string body = "<Name>" + name + "</Name>";
      if (s.find(':') != std::string::npos) body += Gen::Ref("ParentRef", s.substr(0, s.rfind(':')));
      g.Add("Class", body);
    }
    g.Add("StandardTerms", "<Name>Net 30</Name><StdDueDays>30</StdDueDays>");
    g.Add("StandardTerms", "<Name>Due on receipt</Name><StdDueDays>0</StdDueDays>");
    g.Add("DateDrivenTerms", "<Name>15th of month</Name><DayOfMonthDue>15</DayOfMonthDue>");
    for (auto v : {"Check", "Cash", "Visa"}) g.Add("PaymentMethod", std::string("<Name>") + v + "</Name>");
    for (auto v : {"UPS", "Courier"}) g.Add("ShipMethod", std::string("<Name>") + v + "</Name>");
    for (auto v : {"Retail", "Wholesale"}) g.Add("CustomerType", std::string("<Name>") + v + "</Name>");
    g.Add("VendorType", "<Name>Suppliers</Name>");
    g.Add("JobType", "<Name>Repair</Name>");
    g.Add("CustomerMsg", "<Name>Thank you for your business.</Name>");
    if (us) {
      g.Add("SalesTaxCode", "<Name>Tax</Name><IsTaxable>1</IsTaxable>");
      g.Add("SalesTaxCode", "<Name>Non</Name><IsTaxable>0</IsTaxable>");
    } else {
      g.NoneOf("TaxCode");  // a company outside the US is generated without sales tax
    }
    g.Add("SalesRep", "<Initial>AB</Initial>");
    if (Keeps("PriceLevel"))
      g.Add("PriceLevel", "<Name>Discount 10%</Name><PriceLevelFixedPercentage>-10.0</PriceLevelFixedPercentage>");
    for (auto tpl : {"Intuit Service Invoice", "Custom Sales Receipt"})
      g.Add("Template", std::string("<Name>") + tpl + "</Name>");
    g.Add("PayrollItemWage", "<Name>Salary</Name><WageType>Salary</WageType>" + Gen::Ref("ExpenseAccountRef", "Payroll Expenses"));
    g.Add("PayrollItemNonWage", "<Name>Health insurance</Name>");
    g.Add("ToDo", "<Notes>Call the accountant</Notes>");
  }

  void Currencies() {
    if (feat.multiCurrency) {
      // Each with its format as QuickBooks words it (the euro's separators
      // the other way round).
      struct Money {
        const char *name, *code, *thousands, *decimal;
      };
      for (const Money& c : {Money{"US Dollar", "USD", "Comma", "Period"}, Money{"Euro", "EUR", "Period", "Comma"},
                             Money{"Canadian Dollar", "CAD", "Comma", "Period"}})
        g.Add("Currency", std::string("<Name>") + c.name + "</Name><CurrencyCode>" + c.code +
                              "</CurrencyCode><ThousandSeparator>" + c.thousands +
                              "</ThousandSeparator><ThousandSeparatorGrouping>XX_XXX_XXX"
                              "</ThousandSeparatorGrouping><DecimalPlaces>Two</DecimalPlaces><DecimalSeparator>" +
                              c.decimal + "</DecimalSeparator>");
    } else {
      g.NoneOf("Currency");
    }
  }

  void UnitsOfMeasure() {
    if (feat.unitsOfMeasure)
      g.Add("UnitOfMeasureSet", "<Name>Length</Name><UnitOfMeasureType>Length</UnitOfMeasureType>"
                                "<BaseUnitName>Metre</BaseUnitName><BaseUnitAbbreviation>m</BaseUnitAbbreviation>"
                                "<RelatedUnitRet><Name>Roll</Name><Abbreviation>roll</Abbreviation>"
                                "<ConversionRatio>50</ConversionRatio></RelatedUnitRet>"
                                "<RelatedUnitRet><Name>Kilometre</Name><Abbreviation>km</Abbreviation>"
                                "<ConversionRatio>1000</ConversionRatio></RelatedUnitRet>"
                                "<DefaultUnitRet><UnitUsedFor>Sales</UnitUsedFor><Unit>m</Unit></DefaultUnitRet>"
                                "<DefaultUnitRet><UnitUsedFor>Purchase</UnitUsedFor><Unit>roll</Unit></DefaultUnitRet>");
    else
      g.NoneOf("UnitOfMeasureSet");
  }

  void Sites() {
    if (feat.sites) {
      g.Add("InventorySite", "<Name>Main Warehouse</Name><IsDefaultSite>true</IsDefaultSite><SiteDesc>Stock room</SiteDesc>");
      g.Add("InventorySite", "<Name>Van Stock</Name><IsDefaultSite>false</IsDefaultSite><SiteDesc>Service van</SiteDesc>");
    } else {
      g.NoneOf("InventorySite");
      g.NoneOf("ItemSites");
    }
    Tick();
  }

  // Items of every type.
  void Items() {
    g.Add("ItemService", "<Name>Consulting</Name>" + tax + SalesOrPurchase("Consulting hour", "95.00", "Sales:Services"));
    g.Add("ItemService", "<Name>Installation</Name>" + tax + SalesOrPurchase("Installation", "60.00", "Sales:Services"));
    g.Add("ItemService", "<Name>Evening</Name>" + Gen::Ref("ParentRef", "Installation") + tax +
                             SalesOrPurchase("Evening installation", "80.00", "Sales:Services"));
    // An item bought and sold: both a sales and a purchase block.
    g.Add("ItemService", "<Name>Repair</Name>" + tax +
                             SalesAndPurchase("Repair hour", "75.00", "Sales:Services", "Subcontracted repair", "45.00"));
    g.Add("ItemNonInventory", "<Name>Cable</Name>" + tax +
                                  (feat.unitsOfMeasure ? Gen::Ref("UnitOfMeasureSetRef", "Length") : std::string()) +
                                  SalesOrPurchase("Cable, per metre", "2.50", "Sales:Products"));
    g.Add("ItemNonInventory", "<Name>Fittings</Name>" + tax +
                                  SalesAndPurchase("Fittings", "4.00", "Sales:Products", "Fittings", "1.50"));
    g.Add("ItemOtherCharge", "<Name>Delivery</Name>" + tax + SalesOrPurchase("Delivery charge", "25.00", "Sales"));
    // The parts start with stock enough for the year's sales (the long
    // invoice's share among them), at their cost.
    const int opening = 1000 + 3 * n;
    for (int i = 0; i < 3; ++i)
      g.Add("ItemInventory", "<Name>Part " + IntToText(100 + i) + "</Name>" + tax +
                                 "<SalesDesc>Part</SalesDesc><SalesPrice>" + g.Amount(10, 80) + "</SalesPrice>" +
                                 Gen::Ref("IncomeAccountRef", "Sales:Products") + "<PurchaseCost>5.00</PurchaseCost>" +
                                 Gen::Ref("COGSAccountRef", "Cost of Goods Sold") +
                                 Gen::Ref("AssetAccountRef", "Inventory Asset") + "<QuantityOnHand>" +
                                 IntToText(opening) + "</QuantityOnHand><TotalValue>" + IntToText(5 * opening) +
                                 ".00</TotalValue>");
    g.Add("ItemInventoryAssembly", "<Name>Kit</Name>" + Gen::Ref("IncomeAccountRef", "Sales:Products") +
                                       Gen::Ref("COGSAccountRef", "Cost of Goods Sold") +
                                       Gen::Ref("AssetAccountRef", "Inventory Asset") +
                                       "<ItemInventoryAssemblyLine>" + Gen::Ref("ItemInventoryRef", "Part 100") +
                                       "<Quantity>2</Quantity></ItemInventoryAssemblyLine>");
    g.Add("ItemFixedAsset", "<Name>Truck</Name><AcquiredAs>New</AcquiredAs><PurchaseDesc>Truck</PurchaseDesc>"
                            "<PurchaseDate>2011-06-01</PurchaseDate><PurchaseCost>30000.00</PurchaseCost>" +
                                Gen::Ref("AssetAccountRef", "Furniture and Equipment"));
    g.Add("ItemSubtotal", "<Name>Subtotal</Name><ItemDesc>Subtotal</ItemDesc>");
    g.Add("ItemDiscount", "<Name>Loyalty</Name><DiscountRate>5.0</DiscountRate>" + Gen::Ref("AccountRef", "Sales"));
    g.Add("ItemPayment", "<Name>Deposit</Name>" + Gen::Ref("DepositToAccountRef", "Undeposited Funds"));
  }

  void SalesTaxItems() {
    if (us) {
      g.Add("ItemSalesTax", "<Name>State Tax</Name><TaxRate>6.25</TaxRate>");
      g.Add("ItemSalesTax", "<Name>City Tax</Name><TaxRate>1.0</TaxRate>");
      g.Add("ItemSalesTaxGroup", "<Name>Combined Tax</Name>" + Gen::Ref("ItemSalesTaxRef", "State Tax") +
                                     Gen::Ref("ItemSalesTaxRef", "City Tax"));
    }
  }

  void PricesAndRates() {
    if (Keeps("PriceLevel"))
      g.Add("PriceLevel", "<Name>Preferred</Name><PriceLevelType>PerItem</PriceLevelType>"
                          "<PriceLevelPerItemRet>" + Gen::Ref("ItemRef", "Consulting") +
                              "<CustomPrice>85.00</CustomPrice></PriceLevelPerItemRet>"
                          "<PriceLevelPerItemRet>" + Gen::Ref("ItemRef", "Part 100") +
                              "<CustomPrice>9.50</CustomPrice></PriceLevelPerItemRet>");
    if (!Keeps("BillingRate")) return;
    g.Add("BillingRate", "<Name>Standard rate</Name><BillingRateType>FixedRate</BillingRateType>"
                         "<FixedBillingRate>90.00</FixedBillingRate>");
    g.Add("BillingRate", "<Name>Senior rates</Name><BillingRateType>PerItem</BillingRateType>"
                         "<BillingRatePerItemRet>" + Gen::Ref("ItemRef", "Consulting") +
                             "<CustomRate>120.00</CustomRate></BillingRatePerItemRet>"
                         "<BillingRatePerItemRet>" + Gen::Ref("ItemRef", "Installation") +
                             "<CustomRate>70.00</CustomRate></BillingRatePerItemRet>");
  }

  void ItemSites() {
    if (feat.sites)
      for (int i = 0; i < 3; ++i)
        for (auto site : {"Main Warehouse", "Van Stock"})
          g.Add("ItemSites", Gen::Ref("ItemInventoryRef", "Part " + IntToText(100 + i)) +
                                 Gen::Ref("InventorySiteRef", site) + "<ReorderLevel>" + IntToText(5 + i) +
                                 "</ReorderLevel><QuantityOnHand>" + IntToText(10 + g.Pick(40)) + "</QuantityOnHand>");
  }

  void ItemGroup() {
    g.Add("ItemGroup", "<Name>Install Pack</Name><ItemDesc>Installation with cable</ItemDesc>"
                       "<ItemGroupLine>" + Gen::Ref("ItemRef", "Installation") + "<Quantity>1</Quantity></ItemGroupLine>"
                       "<ItemGroupLine>" + Gen::Ref("ItemRef", "Cable") + "<Quantity>10</Quantity></ItemGroupLine>");
    Tick();
  }

  // Customers with jobs.
  void Customers() {
    const int customers = std::max(3, n / 10);
    const std::string regionTag(us ? std::string_view("State") : CountryFieldName("Province", host.country));
    const std::string region = "<" + regionTag + ">" + (us ? "IL" : platform::IEquals(host.country, "CA") ? "ON" : "Kent") + "</" + regionTag + ">";
    auto address = [&](const std::string& name) {
      return "<BillAddress><Addr1>" + xml::EscapeText(name) + "</Addr1><Addr2>" + IntToText(10 + g.Pick(900)) +
             " Market Street</Addr2><City>Springfield</City>" +
             region + "<PostalCode>" +
             IntToText(60000 + g.Pick(9999)) + "</PostalCode></BillAddress>";
    };
    for (int i = 0; i < customers; ++i) {
      std::string name = std::string(kTrade[i % std::size(kTrade)]) + " " + kLast[i % std::size(kLast)] + " " + IntToText(i + 1);
      customerIds.push_back(g.Add("Customer", "<Name>" + name + "</Name><CompanyName>" + name + "</CompanyName><FirstName>" +
                            kFirst[i % std::size(kFirst)] + "</FirstName><LastName>" + kLast[i % std::size(kLast)] +
                            "</LastName>" + address(name) + "<Phone>555-" + IntToText(1000 + i % 9000) + "</Phone>" +
                            Gen::Ref("CustomerTypeRef", i % 2 ? "Retail" : "Wholesale") +
                            Gen::Ref("TermsRef", "Net 30") + (us ? Gen::Ref("SalesTaxCodeRef", "Tax") : std::string())));
      customerNames.push_back(name);
      if (i % 4 == 0) {
        std::string job = "Job " + IntToText(i + 1);
        g.Add("Customer", "<Name>" + job + "</Name>" + Gen::Ref("ParentRef", name) + Gen::Ref("JobTypeRef", "Repair"));
        customerNames.push_back(name + ":" + job);
      }
    }
  }

  void Vendors() {
    const int vendors = std::max(2, n / 25);
    for (int i = 0; i < vendors; ++i) {
      std::string name = std::string(kTrade[(i + 3) % std::size(kTrade)]) + " Supply " + IntToText(i + 1);
      g.Add("Vendor", "<Name>" + name + "</Name><CompanyName>" + name + "</CompanyName>" +
                          "<VendorAddress><Addr1>" + name + "</Addr1><City>Springfield</City></VendorAddress>" +
                          Gen::Ref("VendorTypeRef", "Suppliers") + Gen::Ref("TermsRef", "Net 30"));
      vendorNames.push_back(name);
    }
  }

  // Employees with payroll data.
  void Employees() {
    const int employees = std::max(1, n / 100);
    auto person = [&](int i) {
      return std::string(kFirst[i % std::size(kFirst)]) + " " + kLast[(i / std::size(kFirst)) % std::size(kLast)];
    };
    for (int i = 0; i < employees; ++i) {
      std::string name = person(i + 7);
      g.Add("Employee", "<FirstName>" + std::string(kFirst[(i + 7) % std::size(kFirst)]) + "</FirstName><LastName>" +
                            kLast[((i + 7) / std::size(kFirst)) % std::size(kLast)] + " " + IntToText(i + 1) +
                            "</LastName><Name>" + name + " " + IntToText(i + 1) + "</Name>"
                            "<EmployeePayrollInfo><PayPeriod>Biweekly</PayPeriod><Earnings>" +
                            Gen::Ref("PayrollItemWageRef", "Salary") + "<Rate>52000.00</Rate></Earnings>"
                            "<SickHours><HoursAvailable>PT" + IntToText(8 + i % 16) + "H0M0S</HoursAvailable>"
                            "<AccrualPeriod>EveryHourOnPaycheck</AccrualPeriod><HoursAccrued>PT0H2M0S</HoursAccrued>"
                            "<MaximumHours>PT40H0M0S</MaximumHours><IsResettingHoursEachNewYear>true"
                            "</IsResettingHoursEachNewYear><HoursUsed>PT4H0M0S</HoursUsed>"
                            "<AccrualStartDate>2011-01-01</AccrualStartDate></SickHours>"
                            "<VacationHours><HoursAvailable>PT" + IntToText(40 + i % 40) + "H0M0S</HoursAvailable>"
                            "<AccrualPeriod>BeginningOfYear</AccrualPeriod><HoursAccrued>PT80H0M0S</HoursAccrued>"
                            "<MaximumHours>PT120H0M0S</MaximumHours><IsResettingHoursEachNewYear>false"
                            "</IsResettingHoursEachNewYear><HoursUsed>PT16H0M0S</HoursUsed>"
                            "<AccrualStartDate>2011-01-01</AccrualStartDate></VacationHours>"
                            "</EmployeePayrollInfo>");
      employeeNames.push_back(name + " " + IntToText(i + 1));
    }
  }

  void OtherNames() {
    g.Add("OtherName", "<Name>Owner</Name>");
    if (Keeps("Vehicle")) g.Add("Vehicle", "<Name>Van 1</Name>");
  }

  // Custom fields: a definition and values on customers and invoices.
  void CustomFields() {
    pugi::xml_document d;
    xml::Parse(d, "<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
                  "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject>"
                  "<AssignToObject>Invoice</AssignToObject><AssignToObject>Item</AssignToObject>"
                  "</DataExtDefAdd></DataExtDefAddRq>");
    g.engine.Refresh();
    g.engine.Dispatch(d.document_element(), "DataExtDefAddRq");
    static const char* const regions[] = {"North", "South", "East", "West"};
    for (size_t c = 0; c < customerIds.size(); c += 3)
      g.SetCustomField("Customer", customerIds[c], "Region", regions[c % 4]);
    for (auto item : {"Consulting", "Cable", "Part 100", "Kit"})
      if (auto row = f->ByName(item, QueryTypes("Item"))) g.SetCustomField("Item", row->id, "Region", "North");
    Tick();
  }

  // Transactions, spread over the year before the company's clock, one kind after another.
  void Transactions() {
    for (int i = 0; i < n; ++i) {
      int day = -365 + (i * 360) / n;
      std::string date = "<TxnDate>" + g.Date(day) + "</TxnDate>";
      const std::string& cust = customerNames[size_t(g.Pick(int(customerNames.size())))];
      const std::string& vend = vendorNames[size_t(g.Pick(int(vendorNames.size())))];
      std::string cref = Gen::Ref("CustomerRef", cust), vref = Gen::Ref("VendorRef", vend);
      (this->*kKinds[i % 20])(Slot{i, i % 20, i / 20, date, cref, vref, vend});
      if (i % 50 == 49) Tick();
    }
  }

  // The kinds the main cycle did not reach at a small scale, a bill left to pay and a pending sale.
  void Stragglers() {
    std::string date = "<TxnDate>" + g.Date(-2) + "</TxnDate>";
    std::string cref = Gen::Ref("CustomerRef", customerNames[0]), vref = Gen::Ref("VendorRef", vendorNames[0]);
    if (!made.count("VendorCredit")) VendorCredit(vref, date);
    if (!made.count("ItemReceipt")) ItemReceipt(vref, date);
    if (us && !made.count("SalesTaxPaymentCheck")) SalesTaxPayment(date);
    if (!made.count("ARRefundCreditCard")) Refund(cref, date);
    if (!made.count("VehicleMileage")) Mileage(cref, date);
    if (!made.count("BuildAssembly")) Build(date);
    if (feat.sites && !made.count("TransferInventory")) Transfer(date);
    // A bill left to pay (by the vendor last in name order, whose bills no
    // demo pays), and a sale not yet final (pending, it posts nothing).
    g.Add("Bill", Gen::Ref("VendorRef", *std::max_element(vendorNames.begin(), vendorNames.end())) + Gen::Ref("APAccountRef", "Accounts Payable") + date + "<RefNumber>B-open</RefNumber>" +
                      "<ExpenseLineAdd>" + Gen::Ref("AccountRef", "Expenses:Utilities") + "<Amount>" + g.Amount(50, 300) +
                      "</Amount></ExpenseLineAdd>");
    g.Add("Invoice", cref + Gen::Ref("ARAccountRef", "Accounts Receivable") + date + "<IsPending>true</IsPending>" +
                         ItemLines("InvoiceLineAdd", 2));
  }

  void Paychecks() {
    // Paychecks every two weeks for each employee, and the year's budgets:
    // QuickBooks keeps them, though no request of this interface reads them
    // but the payroll and budget reports.
    Stmt pay(f->db(), "INSERT INTO paychecks(id, txn_date, employee, item, kind, amount, hours) VALUES(?,?,?,?,?,?,?)");
    struct PayItem { const char* item; const char* kind; const char* amount; int hours; };
    static const PayItem kPay[] = {{"Salary", "Wage", "2000.00", 8000},
                                   {"Federal Withholding", "EmployeeTax", "240.00", 0},
                                   {"Social Security Employee", "EmployeeTax", "124.00", 0},
                                   {"Social Security Company", "CompanyTax", "124.00", 0},
                                   {"Health insurance", "Deduction", "50.00", 0}};
    int number = 0;
    for (const auto& employee : employeeNames)
      for (int day = -364; day < 0; day += 14) {
        std::string id = "PC-" + IntToText(++number);
        for (const auto& p : kPay) {
          pay.Bind(1, id).Bind(2, g.Date(day)).Bind(3, employee).Bind(4, p.item).Bind(5, p.kind).Bind(6, p.amount);
          if (p.hours) pay.Bind(7, p.hours); else pay.BindNull(7);
          pay.Run();
          pay.Reset();
        }
      }
  }

  void Budgets() {
    Stmt budget(f->db(), "INSERT INTO budgets(fiscal_year, account, customer, month, amount) VALUES(?,?,NULL,?,?)");
    struct BudgetItem { const char* account; int monthly; };
    static const BudgetItem kBudget[] = {{"Sales:Services", 3000}, {"Sales:Products", 1500}, {"Cost of Goods Sold", 400},
                                         {"Expenses:Rent", 800},   {"Expenses:Utilities", 150}, {"Payroll Expenses", 4500},
                                         {"Checking", 10000},      {"Accounts Receivable", 5000}};
    const int year = int(platform::ParseInt(g.Date(-200).substr(0, 4)).value_or(2011));
    for (const auto& b : kBudget)
      for (int m = 1; m <= 12; ++m) {
        budget.Bind(1, year).Bind(2, b.account).Bind(3, m).Bind(4, IntToText(b.monthly + 10 * m) + ".00");
        budget.Run();
        budget.Reset();
      }
  }

  // Deleted lists and transactions of several types, for the deleted-record queries.
  void Deleted() {
    std::string date = "<TxnDate>" + g.Date(-1) + "</TxnDate>";
    g.Delete(true, "Customer", g.Add("Customer", "<Name>Closed Account</Name>"));
    g.Delete(false, "Estimate", g.Add("Estimate", Gen::Ref("CustomerRef", customerNames[0]) + date));
    g.Delete(true, "Vendor", g.Add("Vendor", "<Name>Former Supplier</Name>"));
    g.Delete(true, "ItemService", g.Add("ItemService", "<Name>Retired Service</Name>" + tax +
                                                          SalesOrPurchase("Retired", "10.00", "Sales:Services")));
    g.Delete(false, "Invoice", g.Add("Invoice", Gen::Ref("CustomerRef", customerNames[0]) + date +
                                                    ItemLines("InvoiceLineAdd", 1)));
    g.Delete(false, "Check", g.Add("Check", Gen::Ref("AccountRef", "Checking") +
                                                Gen::Ref("PayeeEntityRef", vendorNames[0]) + date +
                                                "<ExpenseLineAdd>" + Gen::Ref("AccountRef", "Expenses") +
                                                "<Amount>12.00</Amount></ExpenseLineAdd>"));
  }

  // Names as long as QuickBooks takes them, nested as deep as their full
  // names go, and a sale that names them with a memo and a line at their
  // limits: the texts a database must hold whole.
  void NamesAtTheirLimits() {
    if (!options.namesAtLimits) return;
    g.Chain("Customer", "Limit Customer", "");
    const std::string job = g.Chain("Customer", "Longest Job", "");
    g.Add("Customer", "<Name>" + xml::EscapeText(TextOfLength("Café Müller 東京 Ñandú Łódź", g.Limit("Customer", {"Name"}))) +
                          "</Name>");
    g.Add("Vendor", "<Name>" + xml::EscapeText(TextOfLength("Limit Vendor", g.Limit("Vendor", {"Name"}))) + "</Name>");
    const std::string terms = TextOfLength("Net 45 Limit Terms", g.Limit("StandardTerms", {"Name"}));
    g.Add("StandardTerms", "<Name>" + xml::EscapeText(terms) + "</Name><StdDueDays>45</StdDueDays>");
    g.Add("DateDrivenTerms", "<Name>" + xml::EscapeText(TextOfLength("10th Limit Terms", g.Limit("DateDrivenTerms", {"Name"}))) +
                                 "</Name><DayOfMonthDue>10</DayOfMonthDue>");
    const std::string cls = g.Chain("Class", "Limit Class", "");
    const std::string account = g.Chain("Account", "Limit Income", "<AccountType>Income</AccountType>");
    const std::string item = g.Chain("ItemService", "Limit Service",
                                     tax + "<SalesOrPurchase><Desc>Limit service</Desc><Price>10.00</Price>" +
                                         Gen::Ref("AccountRef", account) + "</SalesOrPurchase>");
    g.Add("Invoice", Gen::Ref("CustomerRef", job) + Gen::Ref("ClassRef", cls) +
                         Gen::Ref("ARAccountRef", "Accounts Receivable") + "<TxnDate>" + g.Date(-1) + "</TxnDate>" +
                         Gen::Ref("TermsRef", terms) + "<Memo>" +
                         xml::EscapeText(TextOfLength("Limit memo", g.Limit("Invoice", {"Memo"}))) +
                         "</Memo><InvoiceLineAdd>" + Gen::Ref("ItemRef", item) + "<Desc>" +
                         xml::EscapeText(TextOfLength("Limit line", g.Limit("Invoice", {"InvoiceLineRet", "Desc"}))) +
                         "</Desc><Quantity>2</Quantity><Rate>10.00</Rate></InvoiceLineAdd>");
  }

  void FromLayouts() {
    g.FromLayouts();
  }

  // One day of the transactions' cycle.
  struct Slot {
    int i, kind, cycle;  // the day, its place in the cycle of twenty, and the cycle
    const std::string &date, &cref, &vref, &vend;  // its TxnDate, and whom it names
  };
  using Kind = void (Company::*)(const Slot&);
  static const Kind kKinds[20];

  // An invoice, now and then of a sales order, one of them the long invoice of the mix.
  void Sale(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    std::string link;
    if (kind == 5 && !salesOrders.empty()) {
      link = "<LinkToTxnID>" + salesOrders.back() + "</LinkToTxnID>";
      salesOrders.pop_back();
    }
    // Half-way through the year comes the long invoice of the mix.
    int exactly = 0;
    if (options.linesPerTxn == 0 && !longInvoiceMade && i >= n / 2) {
      exactly = kLongInvoiceLines;
      longInvoiceMade = true;
    }
    std::string id = g.Add("Invoice", cref + Gen::Ref("ClassRef", "Office") + Gen::Ref("ARAccountRef", "Accounts Receivable") +
                                          Gen::Ref("TemplateRef", "Intuit Service Invoice") + date +
                                          Gen::Ref("TermsRef", "Net 30") + memoTag + link +
                                          ItemLines("InvoiceLineAdd", 5, exactly) +
                                          (i % 10 == 0 ? "<InvoiceLineGroupAdd>" + Gen::Ref("ItemGroupRef", "Install Pack") +
                                                             "<Quantity>1</Quantity></InvoiceLineGroupAdd>"
                                                       : std::string()));
    openInvoices.push_back(id);
    if (i % 7 == 0) g.SetCustomField("", id, "Region", i % 2 ? "North" : "South");
  }

  // A payment of the oldest open invoice, or a sale paid at once.
  void Payment(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    if (!openInvoices.empty()) {
      const Open open = TakeOldest(openInvoices, "BalanceRemaining", "CustomerRef");
      const std::string &inv = open.id, &due = open.due, &customer = open.party;
      g.Add("ReceivePayment", Gen::Ref("CustomerRef", customer) + date + "<TotalAmount>" + due + "</TotalAmount>" +
                                  Gen::Ref("PaymentMethodRef", "Check") +
                                  Gen::Ref("DepositToAccountRef", "Undeposited Funds") +
                                  "<AppliedToTxnAdd><TxnID>" + inv + "</TxnID><PaymentAmount>" + due +
                                  "</PaymentAmount></AppliedToTxnAdd>");
    } else {
      g.Add("SalesReceipt", cref + date + ItemLines("SalesReceiptLineAdd", 2) +
                                Gen::Ref("DepositToAccountRef", "Undeposited Funds"));
    }
  }

  void CashSale(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    g.Add("SalesReceipt", cref + date + Gen::Ref("PaymentMethodRef", "Cash") +
                                    Gen::Ref("DepositToAccountRef", "Undeposited Funds") +
                                    ItemLines("SalesReceiptLineAdd", 2) +
                                    (cycle % 2 ? Group("SalesReceiptLineGroupAdd") : std::string()));
  }

  void AnEstimate(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    g.Add("Estimate", cref + date + ItemLines("EstimateLineAdd", 3) +
                                (cycle % 2 ? Group("EstimateLineGroupAdd") : std::string()));
  }

  // A sales order where the edition keeps them, else an estimate.
  void Order(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    if (feat.salesOrders)
      salesOrders.push_back(g.Add("SalesOrder", cref + date + ItemLines("SalesOrderLineAdd", 3) +
                                                    (cycle % 2 ? Group("SalesOrderLineGroupAdd") : std::string())));
    else
      g.Add("Estimate", cref + date + ItemLines("EstimateLineAdd", 3));
  }

  void Credit(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    CreditMemo(cref, date, cycle % 2 == 1);
    if (cycle % 3 == 2) Refund(cref, date);
  }

  void ABill(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    // Every other bill has a cost to pass on to a customer's job.
    std::string billable = cycle % 2 ? std::string()
                                     : "<ExpenseLineAdd>" + Gen::Ref("AccountRef", "Expenses") + "<Amount>" +
                                           g.Amount(20, 120) + "</Amount>" + cref +
                                           "<BillableStatus>Billable</BillableStatus></ExpenseLineAdd>";
    std::string id = g.Add("Bill", vref + Gen::Ref("APAccountRef", "Accounts Payable") + date + "<RefNumber>B-" + IntToText(i) +
                                       "</RefNumber><ExpenseLineAdd>" + Gen::Ref("AccountRef", "Expenses:Rent") +
                                       "<Amount>" + g.Amount(200, 900) + "</Amount></ExpenseLineAdd>" + billable +
                                       ItemLines("ItemLineAdd", 1) +
                                       (cycle % 2 ? Group("ItemGroupLineAdd") : std::string()));
    openBills.push_back(id);
  }

  // The oldest open bill paid by check or card, or a vendor's credit.
  void BillPayment(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    if (!openBills.empty()) {
      const Open open = TakeOldest(openBills, "AmountDue", "VendorRef");
      const std::string &bill = open.id, &due = open.due, &vendor = open.party;
      if ((i / 20) % 2 == 0)
        g.Add("BillPaymentCheck", Gen::Ref("PayeeEntityRef", vendor) + date + Gen::Ref("BankAccountRef", "Checking") +
                                      "<IsToBePrinted>0</IsToBePrinted><AppliedToTxnAdd><TxnID>" + bill +
                                      "</TxnID><PaymentAmount>" + due + "</PaymentAmount></AppliedToTxnAdd>");
      else
        g.Add("BillPaymentCreditCard", Gen::Ref("PayeeEntityRef", vendor) + date +
                                           Gen::Ref("CreditCardAccountRef", "Company Visa") +
                                           "<AppliedToTxnAdd><TxnID>" + bill + "</TxnID><PaymentAmount>" + due +
                                           "</PaymentAmount></AppliedToTxnAdd>");
    } else {
      VendorCredit(vref, date);
    }
    if (cycle % 4 == 3) VendorCredit(vref, date);
  }

  void APurchaseOrder(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    purchaseOrders.push_back(g.Add("PurchaseOrder", vref + date + ItemLines("PurchaseOrderLineAdd", 2) +
                                                        (cycle % 2 ? Group("PurchaseOrderLineGroupAdd") : std::string())));
    if (cycle % 3 == 1) ItemReceipt(vref, date);
  }

  void ACheck(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    g.Add("Check", Gen::Ref("AccountRef", "Checking") + Gen::Ref("PayeeEntityRef", vend) + date +
                              "<ExpenseLineAdd>" + Gen::Ref("AccountRef", "Expenses:Utilities") + "<Amount>" +
                              g.Amount(40, 300) + "</Amount></ExpenseLineAdd>");
    if (us && cycle % 4 == 1) SalesTaxPayment(date);
  }

  void Card(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    g.Add((i / 20) % 2 == 0 ? "CreditCardCharge" : "CreditCardCredit",
                 Gen::Ref("AccountRef", "Company Visa") + Gen::Ref("PayeeEntityRef", vend) + date +
                     "<ExpenseLineAdd>" + Gen::Ref("AccountRef", "Expenses") + "<Amount>" + g.Amount(5, 150) +
                     "</Amount></ExpenseLineAdd>");
  }

  void Journal(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    g.Add("JournalEntry", date + "<JournalDebitLine>" + Gen::Ref("AccountRef", "Expenses:Rent") + "<Amount>100.00</Amount>"
                                 "</JournalDebitLine><JournalCreditLine>" + Gen::Ref("AccountRef", "Checking") +
                                 "<Amount>100.00</Amount></JournalCreditLine>");
  }

  void ADeposit(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    g.Add("Deposit", date + Gen::Ref("DepositToAccountRef", "Checking") + "<DepositLineAdd>" +
                                Gen::Ref("AccountRef", "Owner's Equity") + "<Amount>" + g.Amount(100, 1000) +
                                "</Amount></DepositLineAdd>" +
                                (cycle % 2 ? "<CashBackInfoAdd>" + Gen::Ref("AccountRef", "Savings") +
                                                 "<Memo>cash back</Memo><Amount>" + g.Amount(10, 50) +
                                                 "</Amount></CashBackInfoAdd>"
                                           : std::string()));
  }

  void Time(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    g.Add("TimeTracking", date + Gen::Ref("EntityRef", employeeNames[0]) + cref +
                                     Gen::Ref("ItemServiceRef", "Consulting") + "<Duration>PT" + IntToText(1 + g.Pick(8)) +
                                     "H0M0S</Duration>");
    if (cycle % 3 == 2) Mileage(cref, date);
  }

  // A charge, or a count of stock, and now and then a build or a transfer.
  void Stock(const Slot& s) {
    const auto& [i, kind, cycle, date, cref, vref, vend] = s;
    if (i % 40 == 19)
      g.Add("Charge", cref + date + Gen::Ref("ItemRef", "Delivery") + "<Quantity>1</Quantity><Rate>25.00</Rate><Amount>25.00</Amount>");
    else
      g.Add("InventoryAdjustment", Gen::Ref("AccountRef", "Cost of Goods Sold") + date +
                                       "<InventoryAdjustmentLineAdd>" + Gen::Ref("ItemRef", "Part 101") +
                                       "<QuantityAdjustment><NewQuantity>" + IntToText(10 + g.Pick(50)) +
                                       "</NewQuantity></QuantityAdjustment></InventoryAdjustmentLineAdd>");
    if (cycle % 4 == 2) Build(date);
    if (feat.sites && cycle % 4 == 0) Transfer(date);
  }

  // The oldest of the open documents, taken off their list, with what is due
  // on it and whom it names.
  struct Open {
    std::string id, due, party;
  };
  Open TakeOldest(std::vector<std::string>& open, const char* dueField, const char* partyRef) {
    Open o{open.front(), {}, {}};
    open.erase(open.begin());
    auto row = f->ById(o.id);
    pugi::xml_document d;
    xml::Parse(d, row->xml);
    o.due = ChildValue(d.document_element(), dueField);
    o.party = ChildValue(d.document_element().child(partyRef), "FullName");
    return o;
  }

  // How many item lines a document gets: its type's usual count scaled to
  // the mix of real books, or the count asked for.
  int LineCount(int usual) {
    if (options.linesPerTxn > 0) return options.linesPerTxn;
    if (usual <= 1) return 1 + g.Pick(3);
    int r = g.Pick(1000);
    if (r < 5) return 100 + g.Pick(301);
    if (r < 405) return 1 + g.Pick(3);
    if (r < 805) return 4 + g.Pick(9);
    return 13 + g.Pick(28);
  }
  std::string ItemLines(const char* lineTag, int usual, int exactly = 0) {
    int count = exactly > 0 ? exactly : LineCount(usual);
    static const char* const items[] = {"Consulting", "Installation", "Installation:Evening", "Cable",
                                        "Delivery", "Part 100", "Part 101", "Part 102"};
    // Item lines of purchases carry a cost, those of sales a rate.
    std::string price = std::string_view(lineTag) == "ItemLineAdd" ? "Cost" : "Rate";
    std::string out;
    for (int l = 0; l < count; ++l)
      out += std::string("<") + lineTag + ">" + Gen::Ref("ItemRef", items[g.Pick(int(std::size(items)))]) +
             "<Desc>Line " + IntToText(l + 1) + "</Desc><Quantity>" + IntToText(1 + g.Pick(5)) +
             "</Quantity><" + price + ">" + g.Amount(5, 120) + "</" + price + "></" + lineTag + ">";
    return out;
  }
  static std::string Group(const std::string& tag) {
    return "<" + tag + ">" + Gen::Ref("ItemGroupRef", "Install Pack") + "<Quantity>1</Quantity></" + tag + ">";
  }
  void VendorCredit(const std::string& vref, const std::string& date) {
    made.insert("VendorCredit");
    g.Add("VendorCredit", vref + date + "<ExpenseLineAdd>" + Gen::Ref("AccountRef", "Expenses") + "<Amount>" +
                              g.Amount(10, 90) + "</Amount></ExpenseLineAdd>" + ItemLines("ItemLineAdd", 1));
  }
  void ItemReceipt(const std::string& vref, const std::string& date) {
    made.insert("ItemReceipt");
    std::string link;
    if (!purchaseOrders.empty()) {
      link = "<LinkToTxnID>" + purchaseOrders.back() + "</LinkToTxnID>";
      purchaseOrders.pop_back();
    }
    g.Add("ItemReceipt", vref + Gen::Ref("APAccountRef", "Accounts Payable") + date + link +
                             ItemLines("ItemLineAdd", 2) + Group("ItemGroupLineAdd"));
  }
  void SalesTaxPayment(const std::string& date) {
    made.insert("SalesTaxPaymentCheck");
    g.Add("SalesTaxPaymentCheck", Gen::Ref("PayeeEntityRef", vendorNames[0]) + date +
                                      Gen::Ref("BankAccountRef", "Checking") +
                                      "<SalesTaxPaymentCheckLineAdd>" + Gen::Ref("ItemSalesTaxRef", "State Tax") +
                                      "<Amount>" + g.Amount(50, 400) + "</Amount></SalesTaxPaymentCheckLineAdd>"
                                      "<SalesTaxPaymentCheckLineAdd>" + Gen::Ref("ItemSalesTaxRef", "City Tax") +
                                      "<Amount>" + g.Amount(5, 60) + "</Amount></SalesTaxPaymentCheckLineAdd>");
  }
  void CreditMemo(const std::string& cref, const std::string& date, bool withGroup) {
    creditMemos.push_back(g.Add("CreditMemo", cref + date + ItemLines("CreditMemoLineAdd", 1) +
                                                  (withGroup ? Group("CreditMemoLineGroupAdd") : std::string())));
  }
  void Refund(const std::string& cref, const std::string& date) {
    // A credit memo to refund, also where the edition keeps no refunds.
    if (creditMemos.empty()) CreditMemo(cref, date, false);
    if (!Keeps("ARRefundCreditCard")) return;
    made.insert("ARRefundCreditCard");
    std::string memo = creditMemos.back();
    creditMemos.pop_back();
    auto row = f->ById(memo);
    pugi::xml_document d;
    xml::Parse(d, row->xml);
    std::string left = ChildValue(d.document_element(), "CreditRemaining");
    std::string owner = ChildValue(d.document_element().child("CustomerRef"), "FullName");
    g.Add("ARRefundCreditCard", Gen::Ref("CustomerRef", owner) + Gen::Ref("RefundFromAccountRef", "Checking") +
                                    Gen::Ref("ARAccountRef", "Accounts Receivable") + date +
                                    Gen::Ref("PaymentMethodRef", "Visa") + "<Memo>refund</Memo>"
                                    "<RefundAppliedToTxnAdd><TxnID>" + memo + "</TxnID><RefundAmount>" + left +
                                    "</RefundAmount></RefundAppliedToTxnAdd>");
  }
  void Mileage(const std::string& cref, const std::string& date) {
    if (!Keeps("VehicleMileage")) return;
    made.insert("VehicleMileage");
    int start = 10000 + g.Pick(50000), miles = 5 + g.Pick(200);
    std::string day = date.substr(9, 10);  // the date inside <TxnDate>
    g.Add("VehicleMileage", Gen::Ref("VehicleRef", "Van 1") + cref + Gen::Ref("ItemRef", "Delivery") +
                                Gen::Ref("ClassRef", "Field") + "<TripStartDate>" + day + "</TripStartDate><TripEndDate>" +
                                day + "</TripEndDate><OdometerStart>" + IntToText(start) + "</OdometerStart><OdometerEnd>" +
                                IntToText(start + miles) + "</OdometerEnd><TotalMiles>" + IntToText(miles) +
                                "</TotalMiles><Notes>Site visit</Notes><BillableStatus>Billable</BillableStatus>");
  }
  void Build(const std::string& date) {
    if (!Keeps("BuildAssembly")) return;
    made.insert("BuildAssembly");
    int qty = 1 + g.Pick(3);
    g.Add("BuildAssembly", Gen::Ref("ItemInventoryAssemblyRef", "Kit") + date + "<QuantityToBuild>" +
                               IntToText(qty) + "</QuantityToBuild><ComponentItemLineRet>" +
                               Gen::Ref("ItemRef", "Part 100") + "<Desc>Part</Desc><QuantityNeeded>" +
                               IntToText(2 * qty) + "</QuantityNeeded></ComponentItemLineRet>");
  }
  void Transfer(const std::string& date) {
    made.insert("TransferInventory");
    g.Add("TransferInventory", date + Gen::Ref("FromInventorySiteRef", "Main Warehouse") +
                                   Gen::Ref("ToInventorySiteRef", "Van Stock") + "<TransferInventoryLineAdd>" +
                                   Gen::Ref("ItemRef", "Part 10" + IntToText(g.Pick(3))) + "<QuantityTransferred>" +
                                   IntToText(1 + g.Pick(5)) + "</QuantityTransferred></TransferInventoryLineAdd>");
  }
};

const Company::Step Company::kSteps[] = {
    &Company::Accounts,
    &Company::SmallLists,
    &Company::Currencies,
    &Company::UnitsOfMeasure,
    &Company::Sites,
    &Company::Items,
    &Company::SalesTaxItems,
    &Company::PricesAndRates,
    &Company::ItemSites,
    &Company::ItemGroup,
    &Company::Customers,
    &Company::Vendors,
    &Company::Employees,
    &Company::OtherNames,
    &Company::CustomFields,
    &Company::Transactions,
    &Company::Stragglers,
    &Company::Paychecks,
    &Company::Budgets,
    &Company::Deleted,
    &Company::NamesAtTheirLimits,
    &Company::FromLayouts,
};

const Company::Kind Company::kKinds[20] = {
    &Company::Sale,
    &Company::Sale,
    &Company::Sale,
    &Company::Sale,
    &Company::Sale,
    &Company::Sale,
    &Company::Payment,
    &Company::CashSale,
    &Company::AnEstimate,
    &Company::Order,
    &Company::Credit,
    &Company::ABill,
    &Company::BillPayment,
    &Company::APurchaseOrder,
    &Company::ACheck,
    &Company::Card,
    &Company::Journal,
    &Company::ADeposit,
    &Company::Time,
    &Company::Stock,
};

// The clock set to a moment for as long as it lives, then put back as it
// was (fixed or real), however the generator leaves.
class FixedClock {
 public:
  explicit FixedClock(const platform::OleDate& at)
      : wasFixed_(platform::Clock::IsFixed()), before_(platform::Clock::Now()) {
    platform::Clock::SetDate(at);
  }
  ~FixedClock() {
    if (wasFixed_) platform::Clock::Set(before_);
    else platform::Clock::UseReal();
  }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

 private:
  const bool wasFixed_;
  const platform::Clock::time_point before_;
};

}  // namespace

namespace {

// The company's own ID seconds: a hash of the file's name (not its folder: a
// test's file in a folder of its own gives the same company each time) and
// of everything the records follow from, spread over about 14 years so that
// the IDs keep ten digits after the dash and stay behind the real clock's.
std::int64_t IdSecondsOf(const std::string& path, const HostInfo& host, const GenerateOptions& o) {
  const auto slash = path.find_last_of("/\\");
  std::string key = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const std::string& part :
       {IntToText(o.scale), IntToText(std::int64_t(o.seed)), IntToText(o.linesPerTxn), std::string(o.sample ? "s" : ""),
        std::string(o.namesAtLimits ? "l" : ""), host.productName, host.majorVersion, host.minorVersion, host.country,
        std::string(host.online ? "o" : "")})
    key += "|" + part;
  for (const auto& v : host.supportedVersions) key += "," + v;
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a: the same on every build
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return 1 + std::int64_t(h % 450000000ull);
}

}  // namespace

int Generate(const std::string& path, const HostInfo& host, const GenerateOptions& options) {
  if (options.scale < 1)
    platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", "The scale must be at least 1.");
  // A fixed clock for the file's and the records' times: the same seed gives
  // the same file.
  FixedClock clock(platform::OleDate::FromParts(2012, 1, 2, 9, 0, 0));
  std::shared_ptr<CompanyFile> f =
      CreateCompanyFile(path, host, options.sample ? "Sample Rock Castle Company" : "Generated Company", options.sample);
  f->SetIdSeconds(options.idSeconds >= 0 ? options.idSeconds : IdSecondsOf(path, host, options));
  Gen g(*f, options.seed);
  g.baseDay = NowSeconds();
  Company company(g, *f, host, options);
  Txn t(f->db(), true);
  f->SetSingle("Preferences", WithFeatures(f->Single("Preferences"), company.feat));
  for (Company::Step step : Company::kSteps) (company.*step)();
  t.Commit();
  return g.written;
}

}  // namespace QbSim
