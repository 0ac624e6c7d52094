// The record engine's parts on a test-only transaction type with the shape
// of a check: an address (Aggregate), expense lines and item lines (two
// Lines fields), and item group lines that hold item lines. It goes through
// the simulated QuickBooks and back: Add, read, one line changed and one
// added, the Mod body the engine writes, and the record read back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::Currency;
using platform::Variant;
using namespace schema;

// ---------------------------------------------------------------- lines

#define PV_TESTEXPENSE_FIELDS(X)                           \
  X(Account, "AccountRef", Ref, Modify, voListAccounts)    \
  X(Amount, "Amount", Currency, Modify, 0)                 \
  X(Memo, "Memo", Text, Modify, 0)

// The line's ID is not in the field list: it comes from LineRecord, as kTxnLineID.
class ExpenseLine : public LineRecord {
  PV_RECORD_FIELDS(PV_TESTEXPENSE_FIELDS)
 public:
  static const RecordSchema kSchema;
  ExpenseLine() : LineRecord(kSchema) {}
};

// Quantity is of kind Currency, so it is written with two decimals, 3 as "3.00".
#define PV_TESTITEMLINE_FIELDS(X)                          \
  X(Item, "ItemRef", Ref, Modify, voListItems)             \
  X(Desc, "Desc", Text, Modify, 0)                         \
  X(Quantity, "Quantity", Currency, Modify, 0)             \
  X(Cost, "Cost", Currency, Modify, 0)                     \
  X(Amount, "Amount", Currency, Modify, 0)

class ItemLine : public LineRecord {
  PV_RECORD_FIELDS(PV_TESTITEMLINE_FIELDS)
 public:
  static const RecordSchema kSchema;
  ItemLine() : LineRecord(kSchema) {}
};

// The group's field list names kMemberLines before it can be defined, since the definition needs
// ItemLine's schema. Without extern this line would itself be a definition.
extern const LinesSpec kMemberLines;

// Desc, TotalAmount and Members have no setter because they are only read from QuickBooks. Members
// has an empty element name: the names of its lines come from kMemberLines.
#define PV_TESTGROUPLINE_FIELDS(X)                         \
  X(ItemGroup, "ItemGroupRef", Ref, Modify, voListItems)   \
  X(Desc, "Desc", Text, None, 0)                           \
  X(Quantity, "Quantity", Currency, Modify, 0)             \
  X(TotalAmount, "TotalAmount", Currency, None, 0)         \
  X(Members, "", Lines, None, kMemberLines)

// A group line is a line that holds lines itself, through Members(), so reading and the state of a
// check go two levels deep here.
class ItemGroupLine : public LineRecord {
  PV_RECORD_FIELDS(PV_TESTGROUPLINE_FIELDS)
 public:
  static const RecordSchema kSchema;
  ItemGroupLine() : LineRecord(kSchema) {}
};

// PV_CLASS is set anew for each table because the macro reads it when it is expanded. A Lines
// field also needs PV_LINES_GETTER, which provides the accessor such as Members().
#define PV_CLASS ExpenseLine
PV_RECORD_FIELD_TABLE(PV_TESTEXPENSE_FIELDS)
#undef PV_CLASS
#define PV_CLASS ItemLine
PV_RECORD_FIELD_TABLE(PV_TESTITEMLINE_FIELDS)
#undef PV_CLASS
#define PV_CLASS ItemGroupLine
PV_RECORD_FIELD_TABLE(PV_TESTGROUPLINE_FIELDS)
PV_LINES_GETTER(ItemGroupLine, Members, kMemberLines)
#undef PV_CLASS

using E = ExpenseLine;
using I = ItemLine;
using G = ItemGroupLine;

// Only the field inherited from LineRecord is listed; each line's own fields reach the reader
// through .fields in its schema.
const Field* const kLineRead[] = {&LineRecord::kTxnLineID};

// An amount or quantity goes out when it was given.
const Element kExpenseBody[] = {
    {&F(E::F_Account), When::NotEmpty},
    {&F(E::F_Amount), When::Changed},
    {&F(E::F_Memo), When::NotEmpty},
};
// A line that was read and then given quantity 4 and amount 160 sends ItemRef, Quantity and
// Amount. Its Cost of 40 is held but was not set again, so Changed leaves it out. ItemRef is
// NotEmpty and goes along each time.
const Element kItemBody[] = {
    {&F(I::F_Item), When::NotEmpty},
    {&F(I::F_Desc), When::NotEmpty},
    {&F(I::F_Quantity), When::Changed},
    {&F(I::F_Cost), When::Changed},
    {&F(I::F_Amount), When::Changed},
};
// Members are QuickBooks' to make: a group line sends its group and quantity.
const Element kGroupBody[] = {
    {&F(G::F_ItemGroup), When::NotEmpty},
    {&F(G::F_Quantity), When::Changed},
};

// The function has one signature for every record type, so a schema can keep a plain pointer to it
// and the engine can make a line without knowing its class.
template <class T>
std::shared_ptr<Record> Make() {
  return std::make_shared<T>();
}

// One body serves Add, Mod and Ret. TxnLineID is not among its elements because the engine puts it
// in front of the body of a Mod itself, and leaves it out of an Add.
const RecordSchema ExpenseLine::kSchema{
    .className = "ExpenseLine", .objectType = voObjectTypeCheck, .listType = voEnumListType(0),
    .hierarchical = false, .nameSetter = Setter::None, .read = kLineRead,
    .add = {kExpenseBody}, .mod = {kExpenseBody}, .ret = {kExpenseBody}, .rules = {},
    .fields = ExpenseLine::kFields, .make = &Make<ExpenseLine>,
};
const RecordSchema ItemLine::kSchema{
    .className = "ItemLine", .objectType = voObjectTypeCheck, .listType = voEnumListType(0),
    .hierarchical = false, .nameSetter = Setter::None, .read = kLineRead,
    .add = {kItemBody}, .mod = {kItemBody}, .ret = {kItemBody}, .rules = {},
    .fields = ItemLine::kFields, .make = &Make<ItemLine>,
};
// A group line counts as changed when a member line is.
const RecordSchema ItemGroupLine::kSchema{
    .className = "ItemGroupLine", .objectType = voObjectTypeCheck, .listType = voEnumListType(0),
    .hierarchical = false, .nameSetter = Setter::None, .read = kLineRead,
    .add = {kGroupBody}, .mod = {kGroupBody}, .ret = {kGroupBody}, .rules = {},
    .fields = ItemGroupLine::kFields, .partsState = PartsState::AnyPart, .make = &Make<ItemGroupLine>,
};

// The name is a stem: the engine adds Add, Mod or Ret to it, as in ExpenseLineAdd. The null name
// goes with a spec that has no group line.
const LineNames kExpenseNames[] = {{0, "ExpenseLine", nullptr}};
// The second name is the one for group lines, so both kinds can stand mixed in one field and keep
// their order.
const LineNames kItemNames[] = {{0, "ItemLine", "ItemGroupLine"}};
const LinesSpec kExpenseLines{.line = &ExpenseLine::kSchema, .names = kExpenseNames};
// With both a line and a group schema, Add() makes an ItemLine and Add(true) an ItemGroupLine.
const LinesSpec kItemLines{.line = &ItemLine::kSchema, .group = &ItemGroupLine::kSchema, .names = kItemNames};
const LineNames kMemberNames[] = {{0, "ItemLine", nullptr}};
// This is the definition of the constant declared above the group's field list. It has no group
// schema, so groups cannot hold groups.
const LinesSpec kMemberLines{.line = &ItemLine::kSchema, .names = kMemberNames};

// ---------------------------------------------------------------- the header

#define PV_TESTCHECK_FIELDS(X)                             \
  X(TxnID, "TxnID", Text, None, 0)                         \
  X(EditSequence, "EditSequence", Text, None, 0)           \
  X(Account, "AccountRef", Ref, Modify, voListAccounts)    \
  X(RefNumber, "RefNumber", Text, Modify, 0)               \
  X(Memo, "Memo", Text, Modify, 0)                         \
  X(Amount, "Amount", Currency, None, 0)                   \
  X(Address, "Address", Aggregate, None, Pavimo60::Address) \
  X(ExpenseLines, "", Lines, None, kExpenseLines)          \
  X(ItemLines, "", Lines, None, kItemLines)

// A check is no list object, so it keeps its own errors and state and implements the pvBase calls
// that the message builder uses to write and read it.
class TestCheck : public Record, public virtual pvBase {
  PV_RECORD_FIELDS(PV_TESTCHECK_FIELDS)
 public:
  static const RecordSchema kSchema;
  TestCheck() : Record(kSchema) {}
  std::shared_ptr<pvErrors> Errors() override { return errors_; }
  // state_ holds only what happened to the check itself. ReportedState adds the parts, so a check
  // whose state_ is Clean still reports Dirty when one of its lines changed.
  voEnumObjectState ObjectState() const override { return ReportedState(*this, state_); }
  void SetObjectState(voEnumObjectState s) override { state_ = s; }
  // Only the body is written here; InsertAddRq puts the request and the CheckAdd element around
  // it.
  std::int32_t XMLInsert(xmlBldr& b) override {
    WriteBody(*this, kSchema.add, b);
    return 0;
  }
  std::int32_t XMLModify(xmlBldr& b) override {
    WriteBody(*this, kSchema.mod, b);
    return 0;
  }
  std::int32_t XMLQueryRs(xmlBldr& b) override {
    WriteBody(*this, kSchema.ret, b);
    return 0;
  }
  voEnumListObjectType ObjectType() const override { return voObjectTypeCheck; }
  // Reading replaces the lines held before, so a reference to a line taken earlier must not be
  // used after this call, unless a shared pointer still holds that line.
  Variant FromDom(pugi::xml_node n) override {
    ReadRecord(*this, n);
    return {};
  }

 private:
  std::shared_ptr<pvErrors> errors_ = pvErrors::Create();
  // A check starts as New and becomes Clean once it has been read.
  voEnumObjectState state_ = voObjectStateNew;
};

// The type of the address is written as Pavimo60::Address because the class has a member named
// Address, which would hide it.
#define PV_CLASS TestCheck
PV_RECORD_FIELD_TABLE(PV_TESTCHECK_FIELDS)
PV_AGGREGATE_GETTER(TestCheck, Address, Pavimo60::Address)
PV_LINES_GETTER(TestCheck, ExpenseLines, kExpenseLines)
PV_LINES_GETTER(TestCheck, ItemLines, kItemLines)
#undef PV_CLASS

using C = TestCheck;
// The address goes out only if something was set on it. The Lines fields need no condition,
// because without lines they write nothing, not even an enclosing element.
const Element kCheckAdd[] = {
    {&F(C::F_Account), When::NotEmpty},
    {&F(C::F_RefNumber), When::NotEmpty},
    {&F(C::F_Memo), When::NotEmpty},
    {&F(C::F_Address), When::Changed},
    {&F(C::F_ExpenseLines)},
    {&F(C::F_ItemLines)},
};
// A Mod sends what changed: the fields set, an address changed, and each
// kind of lines of which one changed, all of that kind but the removed ones.
const Element kCheckMod[] = {
    {&F(C::F_TxnID)},
    {&F(C::F_EditSequence)},
    {&F(C::F_Account), When::Changed},
    {&F(C::F_RefNumber), When::Changed},
    {&F(C::F_Memo), When::Changed},
    {&F(C::F_Address), When::Changed},
    {&F(C::F_ExpenseLines), When::Changed},
    {&F(C::F_ItemLines), When::Changed},
};
// The Part rule runs the address's own checks as part of the check's. The text "Check Address" is
// put before the description of each error, while the error's field stays the address's own, such
// as City.
const Rule kCheckRules[] = {
    {Check::Part, &F(C::F_Address), 0, 0, nullptr, "Check Address"},
};

// The read list is empty because there are no inherited fields to add: TxnID and EditSequence are
// in the check's own table. AnyPart is what lets a changed address or line, or a removed line,
// make the whole check Dirty.
const RecordSchema TestCheck::kSchema{
    .className = "Check", .objectType = voObjectTypeCheck, .listType = voEnumListType(0),
    .hierarchical = false, .nameSetter = Setter::None, .read = {},
    .add = {kCheckAdd}, .mod = {kCheckMod}, .ret = {kCheckAdd}, .rules = kCheckRules,
    .fields = TestCheck::kFields, .partsState = PartsState::AnyPart, .make = &Make<TestCheck>,
};

// ---------------------------------------------------------------- the test

class RecordPartsTest : public testing::SessionTest {
 protected:
  // The base class must be set up first, and the lists are imported before the connection is
  // opened. The check refers to accounts and items by name, so Checking, Rent, Labour, Travel and
  // Visit have to exist by then.
  void SetUp() override {
    SessionTest::SetUp();
    Import("AccountQueryRs",
           "<AccountRet><ListID>A1</ListID><Name>Checking</Name><FullName>Checking</FullName>"
           "<AccountType>Bank</AccountType></AccountRet>"
           "<AccountRet><ListID>A2</ListID><Name>Rent</Name><FullName>Rent</FullName>"
           "<AccountType>Expense</AccountType></AccountRet>");
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><Name>Labour</Name><FullName>Labour</FullName>"
           "<SalesOrPurchase><Desc>Labour</Desc><Price>40.00</Price></SalesOrPurchase></ItemServiceRet>"
           "<ItemServiceRet><ListID>I2</ListID><Name>Travel</Name><FullName>Travel</FullName>"
           "<SalesOrPurchase><Desc>Travel</Desc><Price>10.00</Price></SalesOrPurchase></ItemServiceRet>");
    // The group Visit is 2 of Labour at 40.00 and 1 of Travel at 10.00. The test later expects the
    // member lines made from it, with 80 for Labour.
    Import("ItemGroupQueryRs",
           "<ItemGroupRet><ListID>G1</ListID><Name>Visit</Name><FullName>Visit</FullName>"
           "<ItemDesc>A site visit</ItemDesc><ItemGroupLine><ItemRef><ListID>I1</ListID>"
           "<FullName>Labour</FullName></ItemRef><Quantity>2</Quantity></ItemGroupLine>"
           "<ItemGroupLine><ItemRef><ListID>I2</ListID><FullName>Travel</FullName></ItemRef>"
           "<Quantity>1</Quantity></ItemGroupLine></ItemGroupRet>");
    Connect();
  }

  // Sends the check's Add or Mod and reads the answer into it.
  void Send(TestCheck& check, bool mod) {
    auto b = xmlBldr::Create();
    b->NewClear();
    if (mod) b->InsertModRq(check, 1);
    else b->InsertAddRq(check, 1);
    // The text is kept before sending, so a refused request can be shown in the failure message
    // and the tests can compare what went out.
    sent_ = b->GetXML().ToString();
    auto doc = b->NewSendRequest();
    ASSERT_EQ(b->ErrNumber(), 0) << b->ErrMsg() << "\n" << sent_;
    auto records = platform::xml::ChildElements(FirstResponseElement(*doc));
    // front() on an empty list is undefined, so the check for a record must come first.
    ASSERT_FALSE(records.empty()) << sent_;
    // The answer is read into the same check. That gives it its TxnID and EditSequence, and also
    // replaces its lines.
    check.FromDom(records.front());
  }

  // The record is read into a new check, so nothing left over from the one that was sent can make
  // a comparison succeed.
  std::shared_ptr<TestCheck> ReadBack(const std::string& txnId) {
    auto b = xmlBldr::Create();
    b->NewClear();
    b->OpenAggregate("CheckQueryRq", "requestID", "1");
    b->CreateElement("TxnID", txnId);
    // QuickBooks returns the lines of a transaction only when the query asks for them.
    b->CreateElement("IncludeLineItems", "true");
    b->EndAggregate("CheckQueryRq");
    auto doc = b->NewSendRequest();
    EXPECT_EQ(b->ErrNumber(), 0) << b->ErrMsg();
    auto check = std::make_shared<TestCheck>();
    auto records = platform::xml::ChildElements(FirstResponseElement(*doc));
    EXPECT_FALSE(records.empty()) << "no check " << txnId;
    // The expectation above does not stop the function, so the empty case is tested again and
    // gives back an unread check.
    if (!records.empty()) check->FromDom(records.front());
    return check;
  }

  std::string sent_;
};

// The line at a position, of the kind expected (the test fails otherwise).
template <class T>
T& LineAs(RecordLines& lines, std::size_t i) {
  // A reference cannot be null, so a line of another kind throws, and gtest reports the exception
  // as a failure. Positions count from 1.
  auto* line = dynamic_cast<T*>(&lines.Line(i));
  if (!line) throw std::runtime_error("line " + std::to_string(i) + " is of another kind");
  return *line;
}

// The first line of the kind.
template <class T>
T* FirstOf(RecordLines& lines) {
  // The result is null when no line is of the kind, so the caller has to test it.
  for (const auto& l : lines)
    if (auto* t = dynamic_cast<T*>(l.get())) return t;
  return nullptr;
}

TEST_F(RecordPartsTest, AddReadChangeALineAddOneAndReadBack) {
  auto check = std::make_shared<TestCheck>();
  check->SetAccount(Variant("Checking"));
  check->SetRefNumber(Variant("1001"));
  check->Address().SetLine1("1 Quay Road");
  check->Address().SetCity("Portsmouth");
  // The casts are sound because the spec of each field decides the class: kExpenseLines makes only
  // ExpenseLine. The references hold until Send reads the answer into the check.
  auto& rent = static_cast<ExpenseLine&>(*check->ExpenseLines().Add());
  rent.SetAccount(Variant("Rent"));
  rent.SetAmount(Variant(Currency::FromInt(500)));
  rent.SetMemo(Variant("May"));
  auto& labour = static_cast<ItemLine&>(*check->ItemLines().Add());
  labour.SetItem(Variant("Labour"));
  labour.SetQuantity(Variant(Currency::FromInt(3)));
  labour.SetCost(Variant(Currency::FromInt(40)));
  labour.SetAmount(Variant(Currency::FromInt(120)));
  // Add(true) asks for a group line. Only its group is set, and QuickBooks fills in the members.
  auto& visit = static_cast<ItemGroupLine&>(*check->ItemLines().Add(true));
  visit.SetItemGroup(Variant("Visit"));

  // New lines carry no TxnLineID; a field never given (the group's
  // quantity, an address line) is not written.
  Send(*check, false);
  // The match ends at Addr1 because the rest of the address follows it; the lines are compared
  // separately below.
  EXPECT_NE(sent_.find("<CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef><RefNumber>1001</RefNumber>"
                       "<Address><Addr1>1 Quay Road</Addr1>"),
            std::string::npos)
      << sent_;
  // Expense lines come before item lines as in kCheckAdd, and within the item lines the order is
  // that in which they were added.
  EXPECT_NE(sent_.find("<ExpenseLineAdd><AccountRef><FullName>Rent</FullName></AccountRef><Amount>500.00</Amount>"
                       "<Memo>May</Memo></ExpenseLineAdd><ItemLineAdd><ItemRef><FullName>Labour</FullName>"
                       "</ItemRef><Quantity>3.00</Quantity><Cost>40.00</Cost><Amount>120.00</Amount></ItemLineAdd>"
                       "<ItemGroupLineAdd><ItemGroupRef><FullName>Visit</FullName></ItemGroupRef>"
                       "</ItemGroupLineAdd></CheckAdd>"),
            std::string::npos)
      << sent_;
  EXPECT_EQ(sent_.find("TxnLineID"), std::string::npos);

  // Read: everything Clean, the group holding the member lines QuickBooks made.
  auto read = ReadBack(check->TxnID());
  EXPECT_EQ(read->ObjectState(), voObjectStateClean);
  EXPECT_EQ(read->Account(), "Checking");
  EXPECT_EQ(read->Address().Line1(), "1 Quay Road");
  EXPECT_EQ(read->Address().ObjectState(), voObjectStateClean);
  ASSERT_EQ(read->ExpenseLines().Count(), 1u);
  // The group counts as one line. Its two members are held inside it and do not count here.
  ASSERT_EQ(read->ItemLines().Count(), 2u);
  auto& group = LineAs<ItemGroupLine>(read->ItemLines(), 2);
  // This is a copy, not a reference, because it is compared after the lines it came from have been
  // replaced.
  const std::string groupId = group.TxnLineID();
  EXPECT_EQ(group.ItemGroup(), "Visit");
  EXPECT_EQ(group.Desc(), "A site visit");
  ASSERT_EQ(group.Members().Count(), 2u);
  EXPECT_EQ(LineAs<ItemLine>(group.Members(), 1).Item(), "Labour");
  // The group has 2 of Labour at 40.00, which makes 80.
  EXPECT_EQ(LineAs<ItemLine>(group.Members(), 1).Amount(), Currency::FromInt(80));
  for (std::size_t i = 1; i <= read->ItemLines().Count(); ++i)
    EXPECT_EQ(read->ItemLines().StateOf(i), LineState::Clean);
  EXPECT_FALSE(read->ItemLines().Line(1).TxnLineID().empty());

  // One line changed and one added: the record reports Dirty through its
  // lines alone, and its Mod sends only the item lines, the changed one
  // with its ID and only what was set on it, the new one as "-1".
  auto& changed = LineAs<ItemLine>(read->ItemLines(), 1);
  // The ID is copied for the same reason: the line behind "changed" is replaced when the answer to
  // the Mod is read.
  std::string changedId = changed.TxnLineID();
  changed.SetQuantity(Variant(Currency::FromInt(4)));
  changed.SetAmount(Variant(Currency::FromInt(160)));
  EXPECT_EQ(read->ItemLines().StateOf(1), LineState::Dirty);
  EXPECT_EQ(read->ObjectState(), voObjectStateDirty);
  // Held: the Mod's answer, read into the check, replaces its lines.
  auto travelLine = read->ItemLines().Add();
  auto& travel = static_cast<ItemLine&>(*travelLine);
  travel.SetItem(Variant("Travel"));
  travel.SetAmount(Variant(Currency::FromInt(15)));
  // The new line follows the two that were read, so it is at position 3.
  EXPECT_EQ(read->ItemLines().StateOf(3), LineState::New);

  // Both values are taken before sending, since the answer overwrites them in the same check and
  // the expected text needs the ones that went out.
  std::string txnId = read->TxnID(), seq = read->EditSequence();
  Send(*read, true);
  // All three item lines are sent although the group did not change, because QuickBooks deletes a
  // line that a Mod leaves out. No expense line changed, so that kind is absent altogether and
  // stays as it was. Cost is missing from the first line because it was not set again.
  std::string expected = "<CheckModRq requestID = \"1\"><CheckMod><TxnID>" + txnId + "</TxnID><EditSequence>" +
                         seq + "</EditSequence><ItemLineMod><TxnLineID>" + changedId +
                         "</TxnLineID><ItemRef><FullName>Labour</FullName></ItemRef><Quantity>4.00</Quantity>"
                         "<Amount>160.00</Amount></ItemLineMod><ItemGroupLineMod><TxnLineID>" +
                         groupId +
                         "</TxnLineID><ItemGroupRef><FullName>Visit</FullName></ItemGroupRef></ItemGroupLineMod>"
                         "<ItemLineMod><TxnLineID>-1</TxnLineID><ItemRef><FullName>Travel</FullName></ItemRef>"
                         "<Amount>15.00</Amount></ItemLineMod></CheckMod></CheckModRq>";
  // The text is searched for and not compared whole, since the sent message has its envelope
  // around the request.
  EXPECT_NE(sent_.find(expected), std::string::npos) << sent_;
  EXPECT_EQ(travel.TxnLineID(), "-1");  // kept on the line

  // Read back: the expense line untouched, the item lines as changed.
  auto back = ReadBack(txnId);
  // The Mod did not mention the expense lines, and they must still be there with their values.
  ASSERT_EQ(back->ExpenseLines().Count(), 1u);
  EXPECT_EQ(LineAs<ExpenseLine>(back->ExpenseLines(), 1).Memo(), "May");
  EXPECT_EQ(LineAs<ExpenseLine>(back->ExpenseLines(), 1).Account(), "Rent");
  EXPECT_EQ(LineAs<ExpenseLine>(back->ExpenseLines(), 1).Amount(), Currency::FromInt(500));
  // (The simulated QuickBooks files item lines before group lines.)
  ASSERT_EQ(back->ItemLines().Count(), 3u);
  EXPECT_EQ(LineAs<ItemLine>(back->ItemLines(), 1).TxnLineID(), changedId);
  EXPECT_EQ(LineAs<ItemLine>(back->ItemLines(), 1).Quantity(), Currency::FromInt(4));
  // The group is looked up by kind and not by position, as it has moved from second place to
  // behind the added line.
  auto* groupBack = FirstOf<ItemGroupLine>(back->ItemLines());
  ASSERT_NE(groupBack, nullptr);
  EXPECT_EQ(groupBack->TxnLineID(), groupId);
  EXPECT_EQ(groupBack->Members().Count(), 2u);
  auto& added = LineAs<ItemLine>(back->ItemLines(), 2);
  EXPECT_EQ(added.Item(), "Travel");
  EXPECT_EQ(added.Amount(), Currency::FromInt(15));
  // QuickBooks has replaced the placeholder with an ID of its own.
  EXPECT_NE(added.TxnLineID(), "-1");
  EXPECT_EQ(back->Address().City(), "Portsmouth");
  EXPECT_EQ(back->ObjectState(), voObjectStateClean);
}

// A removed line leaves the Mod; the address's own checks join the owner's
// errors under its label; a new address nothing was given to is no change.
TEST_F(RecordPartsTest, RemovedLinesAndTheAddressInValidation) {
  pugi::xml_document doc;
  // The check is read from fixed text, so this test controls the IDs and sends nothing.
  ASSERT_TRUE(platform::xml::Parse(doc,
                                   "<CheckRet><TxnID>T1</TxnID><EditSequence>5</EditSequence>"
                                   "<Address><Addr1>Dock 4</Addr1></Address>"
                                   "<ExpenseLineRet><TxnLineID>L1</TxnLineID><Amount>1.00</Amount></ExpenseLineRet>"
                                   "<ExpenseLineRet><TxnLineID>L2</TxnLineID><Amount>2.00</Amount></ExpenseLineRet>"
                                   "</CheckRet>")
                  .ok);
  TestCheck check;
  check.FromDom(doc.document_element());
  EXPECT_EQ(check.ObjectState(), voObjectStateClean);
  // The line L1 is removed. The line left over was not touched, so the Dirty state below comes
  // from the removal alone.
  check.ExpenseLines().Remove(1);
  EXPECT_EQ(check.ExpenseLines().RemovedCount(), 1u);
  EXPECT_EQ(check.ObjectState(), voObjectStateDirty);
  auto b = xmlBldr::Create();
  check.XMLModify(*b);
  // L2 goes out with its ID only: its Amount of 2.00 was read and not set, so Changed leaves it
  // out, but the ID is enough to keep the line.
  EXPECT_EQ(b->GetXML().ToString(),
            "<TxnID>T1</TxnID><EditSequence>5</EditSequence><ExpenseLineMod><TxnLineID>L2</TxnLineID>"
            "</ExpenseLineMod>");

  // A city of 32 characters is over the address's limit. The setter takes it, and the error comes
  // only with validation.
  check.Address().SetCity(std::string(32, 'c'));
  EXPECT_FALSE(ValidateRecord(check));
  // The error is counted on the check, not on its address: the Part rule has brought it up to the
  // owner.
  ASSERT_EQ(check.Errors()->Count(), 1);
  EXPECT_EQ(check.Errors()->Item(std::size_t(1))->Field(), "City");
  EXPECT_EQ(check.Errors()->Item(std::size_t(1))->Description(),
            std::string("Check Address ") + msg::kAddressCityLength);

  TestCheck fresh;
  auto b2 = xmlBldr::Create();
  fresh.XMLInsert(*b2);
  EXPECT_EQ(b2->GetXML().ToString(), "");
}

}  // namespace
}  // namespace Pavimo60
