// Custom fields against the simulated QuickBooks: definitions by owner,
// their add, reassign, rename and delete requests, the file copy, the
// hand-over to the writer; and values on an owner of the record engine, read
// clean and committed in one message with the owner forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

// A customer-like owner: the engine reads its values and commits them after
// the record, because it derives from the owner contract.
#define PV_CFOWNER_FIELDS(X) X(IsActive, "IsActive", Bool, Modify, 0)

// The record's own fields come from ListObject and the custom values from DataExtensionsOwner; the
// two sets of requests meet only in the commit.
class CfOwner : public ListObject, public DataExtensionsOwner {
  PV_RECORD_FIELDS(PV_CFOWNER_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  // A new owner starts as active. The member is assigned directly, so no setter runs during
  // construction.
  CfOwner() : ListObject(kSchema) { m_IsActive = true; }
};

// The table macro takes its class from PV_CLASS, so the name has to be defined ahead of it and is
// dropped again afterwards.
#define PV_CLASS CfOwner
PV_RECORD_FIELD_TABLE(PV_CFOWNER_FIELDS)
#undef PV_CLASS

namespace {

using testing::FirstError;
using platform::ComponentError;
using platform::Variant;
using namespace schema;

// The elements taken from a CustomerRet. IsActive is read here but stands in neither of the two
// lists below, so those requests carry the name alone as data.
const Field* const kOwnerRead[] = {&ListObject::kListID, &ListObject::kEditSequence, &ListObject::kName,
                                   &ListObject::kFullName, &F(CfOwner::F_IsActive)};
const Element kOwnerAdd[] = {{&ListObject::kName}};
// QuickBooks finds the record by its ListID and uses the EditSequence to detect that it was
// changed in the meantime, so a modification needs both ahead of the new name.
const Element kOwnerMod[] = {{&ListObject::kListID}, {&ListObject::kEditSequence}, {&ListObject::kName}};

}  // namespace

// The owner presents itself as a Customer throughout. That lets the simulated QuickBooks answer
// its requests, and it makes the definitions assigned to Customer apply to its values.
const RecordSchema CfOwner::kSchema{
    .className = "Customer",
    .objectType = voObjectTypeCustomer,
    .listType = voListCustomers,
    .nameSetter = Setter::Modify,
    .read = kOwnerRead,
    .add = {kOwnerAdd},
    .mod = {kOwnerMod},
    .ret = {},
    .rules = {},
};

namespace {

// The engine knows its members only as ListObject, and newMember is where it gets a CfOwner; the
// cast in CfOwners relies on that. The last flag marks a collection whose members can carry custom
// values, but a test still has to ask for them with SetIncludeDataExtensions.
const CollectionProfile kOwnerProfile{
    .className = "Customer",
    .queryRequest = "CustomerQueryRq",
    .tableName = "Customer",
    .listType = voListCustomers,
    .objectType = voObjectTypeCustomer,
    .record = &CfOwner::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(std::make_shared<CfOwner>()); },
    .dataExtensions = true,
};

class CfOwners : public ListCollection {
 public:
  CfOwners() : ListCollection(kOwnerProfile) {}
  // The unchecked cast holds because newMember makes CfOwner objects. If the profile made another
  // type, using the result would be undefined.
  std::shared_ptr<CfOwner> At(const Variant& key) const { return std::static_pointer_cast<CfOwner>(Member(key)); }
};

// Owner ID of the application's own fields, as against owner 0, under which QuickBooks keeps the
// custom fields.
constexpr const char* kGuid = "{6F1A2B3C-0000-4D5E-8F90-ABCDEF012345}";

// Builds one definition answer. The assigned objects are written in the order given, which the
// checks by position rely on, and the ListID is made from owner and name, so it differs for each
// pair. Nothing is escaped, so the arguments must be fit for XML as they are.
std::string Def(const std::string& owner, const std::string& name, const std::string& type,
                std::initializer_list<const char*> assigned) {
  std::string s = "<DataExtDefRet><ListID>DEF-" + owner + "-" + name + "</ListID><OwnerID>" + owner +
                  "</OwnerID><DataExtName>" + name + "</DataExtName><DataExtType>" + type + "</DataExtType>";
  for (auto a : assigned) s += std::string("<AssignToObject>") + a + "</AssignToObject>";
  return s + "</DataExtDefRet>";
}

// Builds one value answer. An empty value still writes its element, which is what the test of
// empty values needs, and text is put in without escaping.
std::string Value(const std::string& owner, const std::string& name, const std::string& type,
                  const std::string& value) {
  return "<DataExtRet><OwnerID>" + owner + "</OwnerID><DataExtName>" + name + "</DataExtName><DataExtType>" +
         type + "</DataExtType><DataExtValue>" + value + "</DataExtValue></DataExtRet>";
}

// A file that cannot be opened gives an empty string, so it is the comparison in the test that
// fails.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class CustomFieldsTest : public testing::SessionTest {
 protected:
  // Both answers are in place before the connect. The gaps in them are used by the tests: Priority
  // is defined but Acme has no value for it, Audit is assigned to Vendor only, and Acme holds two
  // values of owner 0 and one of the application.
  void SetUp() override {
    SessionTest::SetUp();
    Import("DataExtDefQueryRs", Def("0", "Region", "STR255TYPE", {"Customer", "Invoice"}) +
                                    Def("0", "Discount", "AMTTYPE", {"Customer"}) +
                                    Def("0", "Priority", "QUANTYPE", {"Customer"}) +
                                    Def(kGuid, "Score", "INTTYPE", {"Customer"}) +
                                    Def(kGuid, "Audit", "DATETIMETYPE", {"Vendor"}));
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>80000001-1</ListID><EditSequence>1</EditSequence><Name>Acme</Name>"
           "<FullName>Acme</FullName><IsActive>true</IsActive>" +
               Value("0", "Region", "STR255TYPE", "North") + Value("0", "Discount", "AMTTYPE", "2.50") +
               Value(kGuid, "Score", "INTTYPE", "7") + "</CustomerRet>");
    Connect();
  }
};

// ---------------------------------------------------------------- definitions

TEST_F(CustomFieldsTest, DefinitionsByOwnerZeroAndByTheRegisteredGuid) {
  // Of the five imported definitions three belong to owner 0. Sent runs the call and gives back
  // the requests it caused, so one statement checks both the result and the traffic.
  std::string log = Sent([&] { EXPECT_EQ(company_->CustomFields()->Count(), 3); });
  EXPECT_NE(log.find("<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>"), std::string::npos) << log;
  // The lookup ignores case, while Name keeps the spelling QuickBooks sent.
  auto region = company_->CustomFields()->Item(Variant("region"));
  EXPECT_EQ(region->Name(), "Region");
  EXPECT_EQ(region->DataType(), qbDataExtTypeSTR255TYPE);
  EXPECT_EQ(region->ObjectState(), voObjectStateClean);
  ASSERT_EQ(region->AssignedTos()->Count(), 2);
  // Assigned objects keep the order of the answer and count from 1: Customer is 1 and Invoice is
  // 2.
  EXPECT_EQ(region->AssignedTos()->Item(2), voObjectTypeInvoice);
  // Read once per company.
  EXPECT_EQ(Sent([&] { company_->CustomFields(); }).find("DataExtDefQueryRq"), std::string::npos);

  // No GUID: nothing asked, nothing held; once registered, asked once.
  EXPECT_EQ(company_->ApplicationFields()->Count(), 0);
  qb_->RegisterDataExtensionsGUID(kGuid);
  log = Sent([&] { EXPECT_EQ(company_->ApplicationFields()->Count(), 2); });
  EXPECT_NE(log.find(std::string("<DataExtDefQueryRq><OwnerID>") + kGuid + "</OwnerID>"), std::string::npos);
  EXPECT_EQ(company_->ApplicationFields()->Item(Variant("Audit"))->DataType(), qbDataExtTypeDATETIMETYPE);

  // An owner filter wins over an object filter; an object filter alone.
  auto mine = DataExtensionDefinitions::Create();
  // Three definitions come back although none of them is assigned to Vendor, which shows that the
  // object type was left out of the request.
  log = Sent([&] { EXPECT_EQ(mine->GetBy(voObjectTypeVendor, "0"), 3); });
  EXPECT_NE(log.find("<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>"), std::string::npos);
  // Only Audit is assigned to Vendor. The result is 1 and not 4, so a new query replaces the
  // members of the one before.
  log = Sent([&] { EXPECT_EQ(mine->GetByAssignedToObject(voObjectTypeVendor), 1); });
  EXPECT_NE(log.find("<DataExtDefQueryRq><AssignToObject>Vendor</AssignToObject></DataExtDefQueryRq>"),
            std::string::npos);
  // A refused query keeps the members and reports the status.
  StatusAtNextRequest(3260);
  // The return value is the number of members held, here the one left from the query above. It
  // looks like a success, so a caller has to read Errors to learn of the refusal.
  EXPECT_EQ(mine->GetAll(), 1);
  EXPECT_EQ(FirstError(*mine->Errors()), 3260);
}

TEST_F(CustomFieldsTest, AddReassignRenameAndDeleteSendTheirRequests) {
  qb_->RegisterDataExtensionsGUID(kGuid);
  auto app = company_->ApplicationFields();
  auto due = app->Add("Due", qbDataExtTypeDATETIMETYPE);
  // Filling the assigned list does not make a new definition Dirty. It stays New until a commit
  // has gone through, and that is what makes the commit send an add.
  due->AssignedTos()->Add(voObjectTypeCustomer);
  EXPECT_EQ(due->ObjectState(), voObjectStateNew);
  EXPECT_THROW(app->Add("DUE"), ComponentError);  // the key ignores case
  std::string log = Sent([&] { EXPECT_EQ(app->Commit(), 0); });
  // The request ID follows the definition's position: Score and Audit stand at 1 and 2, so Due
  // gets 3. Both of them are Clean and send nothing.
  EXPECT_NE(log.find(std::string("<DataExtDefAddRq requestID = \"3\"><DataExtDefAdd><OwnerID>") + kGuid +
                     "</OwnerID><DataExtName>Due</DataExtName><DataExtType>DATETIMETYPE</DataExtType>"
                     "<AssignToObject>Customer</AssignToObject></DataExtDefAdd></DataExtDefAddRq>"),
            std::string::npos)
      << log;
  EXPECT_EQ(due->ObjectState(), voObjectStateClean);
  // Once QuickBooks holds the definition its type is fixed, and setting another one raises.
  EXPECT_THROW(due->SetDataType(qbDataExtTypeINTTYPE), ComponentError);

  // Reassign: only the differences go out; nothing else is sent.
  due->AssignedTos()->Remove(1);
  due->AssignedTos()->Add(voObjectTypeVendor);
  EXPECT_EQ(due->ObjectState(), voObjectStateDirty);
  log = Sent([&] { EXPECT_EQ(app->Commit(), 0); });
  // The request comes from comparing the current list, Vendor, with the original one, Customer.
  // What is only in the current list is assigned, what is only in the original is removed.
  EXPECT_NE(log.find(std::string("<DataExtDefModRq requestID = \"3\"><DataExtDefMod><OwnerID>") + kGuid +
                     "</OwnerID><DataExtName>Due</DataExtName><AssignToObject>Vendor</AssignToObject>"
                     "<RemoveFromObject>Customer</RemoveFromObject></DataExtDefMod></DataExtDefModRq>"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("DataExtDefAddRq"), std::string::npos);
  EXPECT_EQ(due->ObjectState(), voObjectStateClean);
  // The original list is the base of the next comparison, so a successful commit has to bring it
  // up to date. If it still held Customer, the next change would remove Customer a second time.
  ASSERT_EQ(due->OriginalAssignedTos()->Count(), 1);
  EXPECT_EQ(due->OriginalAssignedTos()->Item(1), voObjectTypeVendor);

  // A rename onto a name another definition holds leaves it in place.
  EXPECT_THROW(app->Rename(due, "score"), ComponentError);
  EXPECT_TRUE(app->ItemExists(Variant("Due")));
  EXPECT_EQ(app->Item(Variant("Due")), due);
  EXPECT_TRUE(app->Rename(due, "Due Date"));
  EXPECT_EQ(app->Item(Variant(3)), due);  // moved to the end
  // Commits this one definition. The request names it by the old name, the only one QuickBooks
  // knows so far, and carries the new one beside it.
  log = Sent([&] { app->Commit(due); });
  EXPECT_NE(log.find("<DataExtName>Due</DataExtName><DataExtNewName>Due Date</DataExtNewName>"), std::string::npos)
      << log;
  // The original name moves on only when the rename has been taken, so that later requests name
  // the definition as QuickBooks now does.
  EXPECT_EQ(due->OriginalName(), "Due Date");

  // Delete: removed after QuickBooks took it, no raise; a refusal raises.
  EXPECT_EQ(app->Delete("Due Date"), 0);
  EXPECT_FALSE(app->ItemExists(Variant("Due Date")));
  // With false a refused deletion is not raised, and the result is 0 here as it is after a
  // successful one. Only the member still being there shows the refusal, which the same call
  // without false raises.
  EXPECT_EQ(app->Delete("Score", false), 0);
  EXPECT_TRUE(app->ItemExists(Variant("Score")));
  try {
    app->Delete("Score");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kDeleteRefused);
  }
  // QuickBooks' own fields are never deleted from here.
  try {
    company_->CustomFields()->Delete("Region");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kAppDefinedOnly);
  }
}

TEST_F(CustomFieldsTest, CommitReportsValidationAndRefusals) {
  auto defs = company_->CustomFields();
  // This definition, with 32 characters in its name and no object assigned, fails validation and
  // is never sent. The prepared status is therefore still unused when Region2 goes out.
  defs->Add(std::string(32, 'x'), qbDataExtTypeSTR255TYPE);
  defs->Add("Region2", qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(voObjectTypeCustomer);
  StatusAtNextRequest(3100);
  try {
    defs->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    // The raise comes after the whole collection has been gone through, so one failing definition
    // does not keep the others from being tried.
    EXPECT_EQ(e.Number, err::kCommitErrors);
  }
  // The collection holds one entry per failed definition, in member order, that says at which
  // stage it failed. The cause stands with the definition itself, where status 3100 appears as
  // kNameExists.
  ASSERT_EQ(defs->Errors()->Count(), 2);
  EXPECT_EQ(defs->Errors()->Item(std::size_t(1))->Number(), err::kValidateFailed);
  EXPECT_EQ(defs->Errors()->Item(std::size_t(2))->Number(), err::kCommitFailed);
  auto region2 = defs->Item(Variant("Region2"));
  EXPECT_EQ(FirstError(*region2->Errors()), err::kNameExists);
  // A refused add leaves the definition New, so a later commit would send it as an add again.
  EXPECT_EQ(region2->ObjectState(), voObjectStateNew);
  // A client's own collection only queries.
  EXPECT_THROW(DataExtensionDefinitions::Create()->Add("X"), ComponentError);
}

TEST_F(CustomFieldsTest, SaveAndLoadRoundTrip) {
  qb_->RegisterDataExtensionsGUID(kGuid);
  auto app = company_->ApplicationFields();
  auto file = platform::testing::TestDir() / "defs.xml";
  {
    // The target exists already with other content, so the save has to replace a file and not
    // merely create one.
    std::ofstream old(file);
    old << "previous content";
  }
  EXPECT_EQ(app->SaveToXml(file.string()), 0);
  std::string text = ReadAll(file);
  // The match must be at position 0, so nothing of the previous content may stand in front. Each
  // definition starts with its owner and does not carry a ListID.
  EXPECT_EQ(text.rfind("<Pavimo><QBXMLMsgsRq onError = \"continueOnError\"><DataExtDefQueryRs requestID = \"1\">"
                       "<DataExtDefRet><OwnerID>",
                       0),
            0u)
      << text;
  // No temporary file may be left beside the saved one.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

  auto copy = DataExtensionDefinitions::Create();
  copy->LoadFromXml(file.string());
  ASSERT_EQ(copy->Count(), 2);
  auto audit = copy->Item(Variant("Audit"));
  EXPECT_EQ(audit->OwnerId(), kGuid);
  EXPECT_EQ(audit->DataType(), qbDataExtTypeDATETIMETYPE);
  ASSERT_EQ(audit->AssignedTos()->Count(), 1);
  EXPECT_EQ(audit->AssignedTos()->Item(1), voObjectTypeVendor);
  EXPECT_EQ(audit->ObjectState(), voObjectStateNew);  // a later commit adds them

  // A file that does not exist raises and leaves the members.
  EXPECT_THROW(copy->LoadFromXml((platform::testing::TestDir() / "none.xml").string()), ComponentError);
  EXPECT_EQ(copy->Count(), 2);
}

TEST_F(CustomFieldsTest, AQueryWithADatabasePathFillsTheDataExtDefTable) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto defs = DataExtensionDefinitions::Create();
  // With a database path the definitions go to the table and not into the collection, so the
  // result of 0 is no failure. The empty Errors and the three rows below show that the query
  // worked.
  EXPECT_EQ(defs->GetByOwner("0", db), 0);
  EXPECT_EQ(defs->Errors()->Count(), 0);
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "dataextdef"), 3);
  // The assigned objects share one column, joined by a comma and a space in the order of the
  // answer.
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT AssignToObject FROM dataextdef WHERE DataExtName = ?",
                               {Variant("Region")}),
            "Customer, Invoice");
}

// ---------------------------------------------------------------- values

TEST_F(CustomFieldsTest, AnOwnerReadsItsValuesClean) {
  qb_->RegisterDataExtensionsGUID(kGuid);
  CfOwners owners;
  owners.SetIncludeDataExtensions(true);
  std::string log = Sent([&] { ASSERT_EQ(owners.GetAll(), 1); });
  // One query asks for both kinds of value, owner 0 and then the GUID. The GUID has to be
  // registered before the query, or there would be no second owner to name.
  EXPECT_NE(log.find(std::string("<OwnerID>0</OwnerID><OwnerID>") + kGuid + "</OwnerID></CustomerQueryRq>"),
            std::string::npos)
      << log;
  auto acme = owners.At(Variant("Acme"));
  auto custom = acme->CustomFieldValues();
  // Only Region and Discount were sent for Acme. Priority is defined but has no value, and it is
  // not made until it is asked for by name.
  ASSERT_EQ(custom->Count(), 2);
  auto discount = custom->Value(Variant("Discount"));
  EXPECT_EQ(discount->DataType(), qbDataExtTypeAMTTYPE);  // from the definition
  // The raw value counts ten-thousandths, so 2.50 is 25000.
  EXPECT_EQ(discount->Value().ToCurrency(), platform::Currency::FromRaw(25000));
  EXPECT_EQ(discount->ObjectState(), voObjectStateClean);
  EXPECT_EQ(discount->OwnerType(), voObjectTypeCustomer);
  auto score = acme->AppFieldValues()->Value(Variant("Score"));
  EXPECT_EQ(score->Value().ToLong(), 7);
  EXPECT_EQ(score->ObjectState(), voObjectStateClean);
  discount->SetValueAsString("3");
  EXPECT_EQ(discount->ObjectState(), voObjectStateDirty);
  // The state comes from comparing the value with the one read and not from the fact that it was
  // set. The double 2.5 is first converted to an amount, which is why it equals the 2.50 that was
  // read.
  discount->SetValue(Variant(2.5));
  EXPECT_EQ(discount->ObjectState(), voObjectStateClean);  // set back

  // New names: typed by a definition, text without one; an application
  // field needs a definition for this owner type.
  EXPECT_EQ(custom->Value(Variant("Priority"))->DataType(), qbDataExtTypeQUANTYPE);
  EXPECT_EQ(custom->Value(Variant("Color"))->DataType(), qbDataExtTypeSTR255TYPE);
  // Undefined has no definition at all, and Audit has one for Vendor only. Both are refused for a
  // Customer with the same error.
  for (const char* name : {"Undefined", "Audit"}) {
    try {
      acme->AppFieldValues()->Value(Variant(name));
      FAIL() << name;
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kDataExtNotDefined);
    }
  }
  EXPECT_TRUE(acme->AppFieldValues()->ItemExists(Variant("Audit")));  // made, then refused
  // A name that is not held makes a new value, a number does not. Four values are held by now, so
  // position 9 raises.
  EXPECT_THROW(custom->Value(Variant(9)), ComponentError);
}

// An empty DataExtValue: an amount, a price and a date read as their zero;
// an integer, a quantity and a percent as no value (not a failure that would
// stop the owner's reading).
TEST_F(CustomFieldsTest, AnEmptyValueInAResponseReadsAsItsTypeSays) {
  struct Case {
    const char* name;
    const char* type;
    Variant want;
  } cases[] = {
      {"Discount", "AMTTYPE", Variant(platform::Currency())}, {"Price", "PRICETYPE", Variant(0.0f)},
      {"Since", "DATETIMETYPE", Variant(platform::OleDate())}, {"Priority", "QUANTYPE", Variant()},
      {"Rank", "INTTYPE", Variant()},           {"Share", "PERCENTTYPE", Variant()},
  };
  std::string defs, values;
  for (const auto& c : cases) {
    // These two are defined by SetUp already, and defining them again would give two definitions
    // of the same name.
    if (std::string_view(c.name) != "Discount" && std::string_view(c.name) != "Priority")
      defs += Def("0", c.name, c.type, {"Customer"});
    values += Value("0", c.name, c.type, "");
  }
  Import("DataExtDefQueryRs", defs);
  Import("CustomerQueryRs",
         "<CustomerRet><ListID>80000002-1</ListID><EditSequence>1</EditSequence><Name>Bolt</Name>"
         "<FullName>Bolt</FullName>" +
             values + Value("0", "Region", "STR255TYPE", "East") + "</CustomerRet>");
  // A value takes its type from its definition, so the definitions just imported have to be held
  // before the owners are read.
  company_->CustomFields()->GetAll();
  CfOwners owners;
  owners.SetIncludeDataExtensions(true);
  // Imports add to what the simulated QuickBooks holds, so Acme from SetUp is found beside Bolt.
  ASSERT_EQ(owners.GetAll(), 2);
  auto bolt = owners.At(Variant("Bolt"));
  for (const auto& c : cases) {
    Variant v = bolt->CustomFieldValues()->Value(Variant(c.name))->Value();
    // The type is compared and not just the number, because no value and a zero are different
    // answers here. Only the types that read as zero are then converted and compared with 0.
    EXPECT_EQ(v.Type(), c.want.Type()) << c.name;
    if (!c.want.IsEmpty()) {
      EXPECT_EQ(v.ToDouble(), 0.0) << c.name;
    }
  }
  // Region follows the six empty values in the answer, so finding it shows that none of them ended
  // the reading.
  EXPECT_EQ(bolt->CustomFieldValues()->Value(Variant("Region"))->Value().ToString(), "East");
}

TEST_F(CustomFieldsTest, AChangeANewValueAndAClearedValueGoOutInOneMessage) {
  qb_->RegisterDataExtensionsGUID(kGuid);
  CfOwners owners;
  owners.SetIsMaster(true);
  owners.SetIncludeDataExtensions(true);
  ASSERT_EQ(owners.GetAll(), 1);
  auto acme = owners.At(Variant("Acme"));
  auto custom = acme->CustomFieldValues();
  // Three kinds of change in one go: Region has another value and is modified, Discount is set to
  // zero, the empty value of an amount, and is deleted, and Priority had no value before and is
  // added.
  custom->Value(Variant("Region"))->SetValue(Variant("South"));
  custom->Value(Variant("Discount"))->SetValue(Variant(0));
  // A quantity is held with four decimals, so this becomes 12.3457. It is then sent with seven
  // digits before the point and five after it, as 0000012.34570.
  custom->Value(Variant("Priority"))->SetValue(Variant(12.345678));
  // The owner is modified, then its values follow with its ListID.
  acme->SetName("Acme Ltd");
  std::string log = Sent([&] { EXPECT_EQ(owners.Commit(), 0); });
  // One text covers the three requests, so they have to follow each other directly, in the order
  // of the values and numbered by position from 1 to 3.
  auto at = log.find("<DataExtModRq requestID = \"1\"><DataExtMod><OwnerID>0</OwnerID><DataExtName>Region"
                     "</DataExtName><ListDataExtType>Customer</ListDataExtType><ListObjRef><ListID>80000001-1"
                     "</ListID></ListObjRef><DataExtValue>South</DataExtValue></DataExtMod></DataExtModRq>"
                     "<DataExtDelRq requestID = \"2\"><DataExtDel><OwnerID>0</OwnerID><DataExtName>Discount"
                     "</DataExtName><ListDataExtType>Customer</ListDataExtType><ListObjRef><ListID>80000001-1"
                     "</ListID></ListObjRef></DataExtDel></DataExtDelRq>"
                     "<DataExtAddRq requestID = \"3\"><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Priority"
                     "</DataExtName><ListDataExtType>Customer</ListDataExtType><ListObjRef><ListID>80000001-1"
                     "</ListID></ListObjRef><DataExtValue>0000012.34570</DataExtValue></DataExtAdd>"
                     "</DataExtAddRq>");
  EXPECT_NE(at, std::string::npos) << log;
  // The owner's own request must come first. A request that was not found would give the largest
  // possible position, so its absence fails here too.
  EXPECT_LT(log.find("CustomerModRq"), at);
  // The deleted Discount stays in the collection with its empty value and counts as Clean like the
  // other two.
  for (const auto& v : *custom) EXPECT_EQ(v->ObjectState(), voObjectStateClean) << v->Name();
  // The deleted value is not sent again; set later, it is added.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(custom->Commit("80000001-1"), 0); }).find("DataExtDelRq"), std::string::npos);
  // Discount has no value in QuickBooks any more, so even a known field needs an add and not a
  // modification. It is still at position 2, which gives the request ID.
  custom->Value(Variant("Discount"))->SetValue(Variant(1));
  EXPECT_NE(Sent([&] { custom->Commit("80000001-1"); }).find("<DataExtAddRq requestID = \"2\">"),
            std::string::npos);

  // QuickBooks holds what was sent.
  CfOwners again;
  again.SetIncludeDataExtensions(true);
  again.GetAll();
  auto values = again.At(Variant("Acme Ltd"))->CustomFieldValues();
  EXPECT_EQ(values->Value(Variant("Region"))->Value().ToString(), "South");
  // The four decimals that were sent come back: 123457 ten-thousandths are 12.3457.
  EXPECT_EQ(values->Value(Variant("Priority"))->Value().ToCurrency(), platform::Currency::FromRaw(123457));
  EXPECT_EQ(values->Value(Variant("Discount"))->Value().ToCurrency(), platform::Currency::FromInt(1));
}

TEST_F(CustomFieldsTest, TheCompanyReadsAndSendsItsApplicationValues) {
  Import("DataExtDefQueryRs", Def(kGuid, "Tier", "STR255TYPE", {"Company"}));
  Import("CompanyQueryRs", "<CompanyRet><CompanyName>Kelvaro Test Co</CompanyName>" +
                               Value(kGuid, "Tier", "STR255TYPE", "Gold") + "</CompanyRet>");
  // The company was read during SetUp, before these answers and the GUID were there. The GUID is
  // registered first so that the refresh can ask for the values of this owner.
  qb_->RegisterDataExtensionsGUID(kGuid);
  company_->Refresh();
  auto tier = company_->CompanyApplicationFields()->Value(Variant("Tier"));
  EXPECT_EQ(tier->Value().ToString(), "Gold");
  EXPECT_EQ(tier->ObjectState(), voObjectStateClean);
  tier->SetValue(Variant("Platinum"));
  // The raise is caught inside the function given to Sent, so the requests are returned in spite
  // of it.
  std::string log = Sent([&] { EXPECT_THROW(company_->SaveApplicationFields(), ComponentError); });
  // The company is no list record, so the request has no reference to an object, and
  // OtherDataExtType takes the place that ListDataExtType has for a customer.
  EXPECT_NE(log.find(std::string("<DataExtModRq requestID = \"1\"><DataExtMod><OwnerID>") + kGuid +
                     "</OwnerID><DataExtName>Tier</DataExtName><OtherDataExtType>Company</OtherDataExtType>"
                     "<DataExtValue>Platinum</DataExtValue></DataExtMod></DataExtModRq>"),
            std::string::npos)
      << log;
  // The simulated company file keeps no values of the company itself: the
  // refusal stays with the value.
  EXPECT_EQ(FirstError(*tier->Errors()), err::kQuickBooksRefused);
}

TEST(DataExtensionValues, TextsOfEachTypeOnTheWayOut) {
  // Each row sets one value and gives its text for the two requests. An amount is rounded to
  // cents, 2.665 to 2.67. Prices, quantities and percents are padded to seven digits before the
  // point and five after it, and an eighth digit is kept. A date loses its time of day. The
  // ampersand stays as it is, so escaping is not done at this stage.
  struct Case {
    qbEnumDataExtDataType type;
    Variant value;
    // The text wanted in an add request, from ValueText(false); the next field is the one for a
    // modification, from ValueText(true).
    const char* add;
    const char* mod;
  } cases[] = {
      {qbDataExtTypeINTTYPE, Variant(42), "42", "42"},
      {qbDataExtTypeAMTTYPE, Variant(2.665), "2.67", "2.67"},
      // Prices and quantities keep their digits in both forms.
      {qbDataExtTypePRICETYPE, Variant(1.23456), "0000001.23456", "0000001.23456"},
      {qbDataExtTypePRICETYPE, Variant(12345678.12345), "12345678.12345", "12345678.12345"},
      {qbDataExtTypeQUANTYPE, Variant(12), "0000012.00000", "0000012.00000"},
      {qbDataExtTypeQUANTYPE, Variant(98765432.1234), "98765432.12340", "98765432.12340"},
      {qbDataExtTypePERCENTTYPE, Variant(12.5), "0000012.50000", "0000012.50000"},
      {qbDataExtTypeDATETIMETYPE, Variant(platform::OleDate::FromParts(2024, 3, 5, 14, 30)), "2024-03-05",
       "2024-03-05"},
      {qbDataExtTypeSTR255TYPE, Variant("a & b"), "a & b", "a & b"},
  };
  for (const auto& c : cases) {
    auto v = DataExtension::Create();
    // The type has to be set first, because SetValue converts the value according to it.
    v->SetDataType(c.type);
    v->SetValue(c.value);
    EXPECT_EQ(v->ValueText(false), c.add) << c.type;
    EXPECT_EQ(v->ValueText(true), c.mod) << c.type;
  }
  // A value set to its type's empty value equals the unset original: Clean.
  auto v = DataExtension::Create();
  v->SetDataType(qbDataExtTypeDATETIMETYPE);
  v->SetValue(Variant(platform::OleDate()));
  EXPECT_EQ(v->ObjectState(), voObjectStateClean);
  // Setting this type code does not raise. The refusal comes when a value is to be converted to
  // it.
  v->SetDataType(qbEnumDataExtDataType(9));
  EXPECT_THROW(v->SetValue(Variant(1)), ComponentError);
}

}  // namespace
}  // namespace Pavimo60
