// The library's shared state, the field dictionary, the templates and their
// file, the descriptor collections and the connection logic, against the
// simulated QuickBooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/xmlBldr.h"
#include "fennick6/ClassDescriptor.h"
#include "fennick6/PropertyDescriptor.h"
#include "fennick6/qbForms.h"
#include "fennick6/uxConnectionCore.h"
#include "fennick6/uxGlobals.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

namespace Fennick6 {
namespace {

namespace fs = std::filesystem;
using platform::Currency;
using platform::Variant;

// Returns the Number of the ComponentError that f throws, or 0 when nothing is thrown, so
// comparing with a nonzero number also proves that a throw took place. An exception of another
// type passes through and fails the test.
platform::ErrNum ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::ComponentError& e) {
    return e.Number;
  }
  return 0;
}

// Binary mode keeps CR LF as two characters, which the one-line checks depend on. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Replaces the whole file, byte for byte as given. The stream is a temporary, closed at the end of
// its statement, so the text is on disk before a caller reads the templates.
void WriteTemplatesFile(const std::string& text) {
  fs::create_directories(fs::path(TemplatesFilePath()).parent_path());
  std::ofstream(TemplatesFilePath(), std::ios::binary) << text;
}

// Builds one Field element from plain text: nothing is escaped here, so the arguments must hold no
// markup. The PropertyRefId is 1 whatever ref names; a field made with ref "quantity" is still
// expected to give Quantity (id 2), so it is the name that finds the descriptor.
std::string Field(const std::string& name, const std::string& ref, const std::string& width = "10") {
  return "<Field><Caption>" + name + "</Caption><Fixed>False</Fixed><Hidden>False</Hidden><Name>" + name +
         "</Name><ToPrint>False</ToPrint><Width>" + width + "</Width><PropertyRefName>" + ref +
         "</PropertyRefName><PropertyRefId>1</PropertyRefId></Field>";
}

// Keeps the order of the set, so comparing the result with a list checks the order of the
// templates as well as their names.
std::vector<std::string> Names(const qbForms& forms) {
  std::vector<std::string> out;
  for (const auto& f : forms) out.push_back(f->Name);
  return out;
}

// ---- the dictionary

TEST(FieldDictionary, EightyNineRowsWithTheirIdsAndModifyRule) {
  const auto& d = gFieldDictionary();
  ASSERT_EQ(d->Count(), 89);
  for (int i = 1; i <= 89; ++i) {
    // An integer Variant is a 1-based position and a string Variant a name. Both ways must reach
    // the same row, and the id of a row equals its position.
    auto p = d->Item(Variant(i));
    EXPECT_EQ(p->Id(), i);
    EXPECT_EQ(d->Item(Variant(p->Name()))->Id(), i) << p->Name();
    // Transaction fields, customer fields from the billing address on, and
    // the item fields of version 3 or the custom fields can be modified.
    bool canModify = i <= 27 || (i >= 44 && i <= 63) || (i >= 64 && i <= 68) || i >= 74;
    // The ranges leave out only rows 28 to 43 and 69 to 73, which must refuse changes.
    EXPECT_EQ(p->CanModify(), canModify) << p->Name();
    EXPECT_EQ(p->EnumRef(), p->Name() == "Rate" ? 7 : 0) << p->Name();
  }
  struct Row {
    int id;
    const char* name;
    const char* shortName;
    const char* longName;
    int type, width, length;
    bool readOnly;
    int appliesTo, listRef, field;
  } rows[] = {
      {1, "Item", "Item", "Item", 7, 12, 129, false, 23, 4, 1},
      {11, "Customer", "Cutomer:Job", "Customer:Job", 7, 12, 129, false, 23, 5, 10},
      {13, "Title", "", "", 1, 0, 25, true, 23, 0, 0},
      {20, "Terms", "", "", 7, 10, 10, false, 23, 15, 0},
      {28, "CustFullName", "Full Name", "FullName", 1, 0, 209, true, 14, 0, 0},
      {34, "CustJobStatus", "Status", "Job Status", 6, 10, 11, false, 14, 0, 0},
      {52, "CustCustom1", "Custom1", "Custom Field 1", 1, 15, 25, false, 14, 0, 0},
      {63, "CustCustom12", "Custom12", "Custom Field 12", 1, 15, 25, false, 14, 0, 0},
      {64, "ItemFullName", "Full Name", "Full Name", 1, 0, 209, true, 45, 0, 0},
      {74, "ItemVendor", "Vendor", "Prefered Vendor", 1, 15, 41, true, 45, 0, 0},
      {89, "ItemCustom15", "Custom15", "Custom Field 15", 1, 15, 25, false, 45, 0, 0},
  };
  // Samples from each part of the table, chosen at its edges: 28 and 63 are the first and last
  // customer rows, 64 and 89 the first and last item rows. The spellings, "Cutomer:Job" among
  // them, are compared exactly.
  for (const auto& r : rows) {
    auto p = d->Item(Variant(r.id));
    SCOPED_TRACE(r.name);
    EXPECT_EQ(p->Name(), r.name);
    EXPECT_EQ(p->ShortName(), r.shortName);
    EXPECT_EQ(p->LongName(), r.longName);
    EXPECT_EQ(p->DataType(), r.type);
    EXPECT_EQ(p->DisplayWidth(), r.width);
    EXPECT_EQ(p->Length(), r.length);
    EXPECT_EQ(p->ReadOnly(), r.readOnly);
    EXPECT_EQ(p->AppliesTo(), r.appliesTo);
    EXPECT_EQ(p->ListRef(), r.listRef);
    // The kind of reference follows from the list number: Terms with 15 is a list reference, Title
    // with 0 has none.
    EXPECT_EQ(p->RefType(), r.listRef ? vortList : vortNone);
    EXPECT_EQ(p->PavimoFieldId, r.field);
  }
  // Names are found whatever their letter case. A lookup that fails tells the two kinds of key
  // apart: an absent name raises 5, while position 90, one past the end, raises 9.
  EXPECT_EQ(d->Item(Variant("qUANTITY"))->Id(), 2);
  EXPECT_EQ(ErrorOf([&] { d->Item(Variant("NoSuchField")); }), platform::vb::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { d->Item(Variant(90)); }), platform::vb::kSubscriptOutOfRange);
  // "ITEM" collides with "Item" although the id 23 differs from that row's. The count checked next
  // shows that the refused Add left nothing behind.
  EXPECT_EQ(ErrorOf([&] { d->Add(23, "ITEM", "", "", Tamsin6::vodtString, 0, 0, false, {}, vortNone, 0, 0); }),
            platform::vb::kKeyAlreadyExists);
  EXPECT_EQ(d->Count(), 89);
}

// ---- companies and their custom fields

class Company : public ::testing::Test {
 protected:
  // Opening a named company file waits for QuickBooks on the Clock.
  void SetUp() override { platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000)); }
  // A company file with customer custom fields of these names (each also
  // assigned to the types after a "|": "Region|Item").
  std::string MakeCompany(const std::string& name, const std::vector<std::string>& fields,
                          QbSim::HostInfo host = {}) {
    // Only a host that lists no versions gets this default; a list set by the caller is kept.
    if (host.supportedVersions.empty()) host.supportedVersions = {"13.0"};
    auto path = (platform::testing::TestDir() / (name + ".qbw")).string();
    QbSim::CreateCompany(path, host, name);
    // Without custom fields the company file alone is enough, and no session is opened for it.
    if (fields.empty()) return path;
    auto qb = Pavimo60::QBConnection::Create();
    qb->Connect("", "Setup", Pavimo60::qbEnumFileOpenMode::DontCare, path);
    for (const auto& f : fields) {
      // The first part is the field name and the rest are further types: "Region|Item" gives a
      // field Region assigned to Customer and then Item.
      auto parts = platform::Split(f, "|");
      std::string assigned = "<AssignToObject>Customer</AssignToObject>";
      for (std::size_t i = 1; i < parts.size(); ++i) assigned += "<AssignToObject>" + parts[i] + "</AssignToObject>";
      // A "Vendor:" prefix is cut off (7 characters) and replaces the whole assignment, so
      // "Vendor:Supplier Code" becomes a field Supplier Code that belongs to vendors and not to
      // customers.
      if (parts[0].rfind("Vendor:", 0) == 0) {
        parts[0] = parts[0].substr(7);
        assigned = "<AssignToObject>Vendor</AssignToObject>";
      }
      // Each field is sent as a request of its own, with a new builder. The name goes in as raw
      // XML, so it must hold no markup characters.
      auto b = Pavimo60::xmlBldr::Create();
      b->NewClear();
      b->InsertRawXML("<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>" + parts[0] +
                      "</DataExtName><DataExtType>STR255TYPE</DataExtType>" + assigned +
                      "</DataExtDefAdd></DataExtDefAddRq>");
      b->NewSendRequest();
    }
    // The setup session ends here, so the connection a test makes afterwards is its own and not a
    // leftover of this one.
    qb->CloseConnection();
    return path;
  }
};

using Captions = Company;

// One control connects in turn to companies with two, thirteen and one customer fields. The order
// matters: the last company can show captions going back to their defaults only because the one
// before it filled all twelve.
TEST_F(Captions, FollowTheConnectedCompanysCustomerFieldsAndGoBackWhenItHasFewer) {
  auto two = MakeCompany("Two", {"Region|Item", "Vendor:Supplier Code", "Route"});
  std::vector<std::string> many;
  for (int i = 1; i <= 13; ++i) many.push_back("Field " + platform::IntToText(i));
  auto thirteen = MakeCompany("Thirteen", many);
  auto one = MakeCompany("One", {"Only"});

  const auto& d = gFieldDictionary();
  // Looks the descriptor up afresh on each call and expects the short and long names to be equal,
  // which holds only for a caption taken from the company: the defaults differ, as in "Custom3"
  // and "Custom Field 3".
  auto caption = [&](const std::string& n) {
    auto p = d->Item(Variant(n));
    EXPECT_EQ(p->ShortName(), p->LongName()) << n;
    return p->ShortName();
  };
  uxConnectionCore control;
  control.AppName = "Captions";
  control.CompanyPath = two;
  ASSERT_EQ(control.Connect(nullptr), 0);
  EXPECT_EQ(caption("CustCustom1"), "Region");
  EXPECT_EQ(caption("CustCustom2"), "Route");  // the vendor's field is passed over
  EXPECT_EQ(d->Item(Variant("CustCustom3"))->LongName(), "Custom Field 3");
  // Region is assigned to Item as well, yet the item descriptors keep their default captions:
  // connecting renames the customer ones.
  EXPECT_EQ(d->Item(Variant("ItemCustom1"))->LongName(), "Custom Field 1");

  // Thirteen customer fields connect; the thirteenth has no descriptor.
  control.CompanyPath = thirteen;
  ASSERT_EQ(control.Connect(nullptr), 0);
  EXPECT_EQ(caption("CustCustom1"), "Field 1");
  EXPECT_EQ(caption("CustCustom12"), "Field 12");

  control.CompanyPath = one;
  ASSERT_EQ(control.Connect(nullptr), 0);
  EXPECT_EQ(caption("CustCustom1"), "Only");
  // The company before had set this to "Field 2". With a single field now, the descriptors from
  // the second to the twelfth must return to their defaults rather than keep the old company's
  // captions.
  EXPECT_EQ(d->Item(Variant("CustCustom2"))->ShortName(), "Custom2");
  EXPECT_EQ(d->Item(Variant("CustCustom12"))->LongName(), "Custom Field 12");
}

// ---- the connection logic

using Connection = Company;

TEST_F(Connection, AnEmptyCompanyPathTakesTheOpenFilesPathAndTellsTheHostOnce) {
  // The simulator learns which file is open from the environment variable set next. The control's
  // own CompanyPath stays empty, so Connect has to take the path from the session and store it.
  auto path = MakeCompany("Open", {});
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);
  uxConnectionCore control;
  EXPECT_EQ(control.AppName, "QBApp");
  EXPECT_EQ(control.QBConnection(), nullptr);
  int raised = 0;
  auto c = control.NewConnection.Connect([&](std::shared_ptr<Pavimo60::Company>& company) {
    ++raised;
    EXPECT_TRUE(company);
  });
  EXPECT_EQ(control.Connect(nullptr), 0);
  EXPECT_EQ(control.CompanyPath, path);
  EXPECT_EQ(raised, 1);
  // The control hands out the connection object shared through gQBConnection, not one of its own.
  // That is why closing the shared one below reaches the control.
  EXPECT_EQ(control.QBConnection(), gQBConnection());

  // Connected is the host's flag; the session closing clears it.
  control.SetConnected(true);
  gQBConnection()->CloseConnection();
  EXPECT_FALSE(control.Connected());

  // A connection object without a company file is stored quietly.
  control.SetQBConnection(Pavimo60::QBConnection::Create());
  EXPECT_EQ(raised, 1);
  // With UserMode off both setters refuse, each with its own number: 387 for Connected and 383 for
  // the connection, even when the new value is null.
  control.UserMode = false;
  EXPECT_EQ(ErrorOf([&] { control.SetConnected(true); }), 387);
  EXPECT_EQ(ErrorOf([&] { control.SetQBConnection(nullptr); }), 383);
}

TEST_F(Connection, AFileOpenInAnotherModeWarnsOnceAndReturnsTheNumber) {
  QbSim::HostInfo host;
  // The file is open for several users while the control keeps its default ConnectMode, which does
  // not match.
  host.fileMode = "MultiUser";
  auto path = MakeCompany("Shared", {}, host);
  uxConnectionCore control;
  control.CompanyPath = path;
  int raised = 0;
  auto c = control.NewConnection.Connect([&](std::shared_ptr<Pavimo60::Company>&) { ++raised; });
  std::vector<std::string> warnings;
  // This one failure is returned as a number instead of thrown, and its text goes to the callback.
  // NewConnection is not raised, yet the control already holds the shared connection and keeps its
  // path, so the host can change ConnectMode and call Connect again.
  EXPECT_EQ(control.Connect([&](const std::string& text) { warnings.push_back(text); }), kOtherOpenMode);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("mode other than"), std::string::npos);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(control.QBConnection(), gQBConnection());
  EXPECT_EQ(control.CompanyPath, path);

  // Multi-user and either mode open it.
  control.ConnectMode = 1;
  EXPECT_EQ(control.Connect(nullptr), 0);
  EXPECT_EQ(raised, 1);

  // Any other failure reaches the host under the control's source.
  control.CompanyPath = (platform::testing::TestDir() / "missing.qbw").string();
  try {
    control.Connect(nullptr);
    // Reached only if Connect returns normally. FAIL records the failure and leaves the test; it
    // throws nothing that the handler below would take.
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Source, kConnectionSource);
    // The source is fixed, but the number only has to be nonzero.
    EXPECT_NE(e.Number, 0);
  }
}

TEST_F(Connection, TheControlGoingClosesTheThreadsSession) {
  auto path = MakeCompany("Closing", {});
  auto other = Pavimo60::QBConnection::Create();
  {
    // The inner block makes the control's destructor run before the checks that follow. It closes
    // the session opened through another connection object, and both that object and the shared
    // one then report an empty path.
    uxConnectionCore control;  // never connects itself
    other->Connect("", "Other", Pavimo60::qbEnumFileOpenMode::DontCare, path);
    EXPECT_EQ(other->CompanyPath(), path);
  }
  EXPECT_EQ(other->CompanyPath(), "");
  EXPECT_EQ(gQBConnection()->CompanyPath(), "");
}

// ---- templates

TEST(Templates, WithoutAFileTheThreeBuiltInTemplatesAreUsed) {
  // The first read has to find no templates file, as the built-in set stands in only when loading
  // fails.
  const auto& forms = gFormTemplates();
  ASSERT_EQ(Names(*forms), (std::vector<std::string>{"Intuit Product Invoice", "Intuit Service Invoice", "APTxn"}));
  struct Counts {
    const char* name;
    int header, other, columns, type;
  } counts[] = {{"Intuit Product Invoice", 5, 6, 6, 1}, {"intuit service invoice", 4, 2, 7, 1}, {"APTXN", 0, 0, 7, 3}};
  // Two of the names are spelled in another letter case on purpose. APTxn has columns only; its
  // header and other sections are made empty when they are first read, and so count 0.
  for (const auto& c : counts) {
    auto f = forms->Item(Variant(c.name));
    EXPECT_EQ(f->HeaderFields()->Count(), c.header) << c.name;
    EXPECT_EQ(f->OtherFields()->Count(), c.other) << c.name;
    EXPECT_EQ(f->Columns()->Count(), c.columns) << c.name;
    EXPECT_EQ(f->FormType, c.type) << c.name;
  }
  auto product = forms->Item(Variant(1));
  auto date = product->HeaderFields()->Item(Variant("Date"));
  EXPECT_EQ(date->Width, 10);  // the descriptor's width
  EXPECT_EQ(date->PropertyRef->Name(), "TxnDate");
  // The Title descriptor has a display width of 0 itself, so a width of 0 remains 0.
  EXPECT_EQ(product->HeaderFields()->Item(Variant("Title"))->Width, 0);
  auto cost = forms->Item(Variant("APTxn"))->Columns()->Item(Variant("Rate"));
  EXPECT_EQ(cost->Caption, "Cost");
  // A width given explicitly wins over the descriptor's, which is 9 for Rate.
  EXPECT_EQ(cost->Width, 11);
  EXPECT_TRUE(cost->Fixed);
  EXPECT_EQ(forms->Item(Variant("APTxn"))->Columns()->Item(Variant(6))->PropertyRef->LongName(), "Customer:Job");
}

TEST(Templates, TheFileOrTheBuiltInsByWhatTheFileGives) {
  // The lower-case "quantity" must still find its descriptor, and the width "7.5" is there to be
  // rounded on reading.
  const std::string mine = "<QBForm><Name>Mine</Name><FormType>SalesReceipt</FormType><HeaderFields>" +
                           Field("Date", "TxnDate") + "</HeaderFields><OtherFields/><Columns>" +
                           Field("Qty", "quantity", "7.5") + "</Columns></QBForm>";
  const std::string product = "<QBForm><Name>Intuit Product Invoice</Name><FormType>Invoice</FormType>"
                              "<Columns>" + Field("Item", "Item") + "</Columns></QBForm>";
  // The unknown descriptor name stops the load at this template. Broken itself is not kept, but
  // the templates read before it are.
  const std::string broken = "<QBForm><Name>Broken</Name><Columns>" + Field("X", "NoSuchField") + "</Columns></QBForm>";
  const std::vector<std::string> builtIns = {"Intuit Product Invoice", "Intuit Service Invoice", "APTxn"};
  // The expected names are what the load kept, followed by the built-in ones whose names are still
  // free. With mine twice, the second raises 457, the first stays and the three built-ins follow
  // it. With product and then broken, the list looks just like the built-in one, so the column
  // count is checked further down.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"a valid file", "<FormTemplates>" + mine + "</FormTemplates>\r\n", {"Mine"}},
      {"an empty file", "", builtIns},
      {"a declaration in front", "<?xml version=\"1.0\"?><FormTemplates>" + mine + "</FormTemplates>", builtIns},
      {"a line that does not parse", "<FormTemplates>" + mine, builtIns},
      {"only the first line", "<FormTemplates>\r\n" + mine + "</FormTemplates>", builtIns},
      {"failing part-way", "<FormTemplates>" + mine + broken + "</FormTemplates>",
       {"Mine", "Intuit Product Invoice", "Intuit Service Invoice", "APTxn"}},
      {"failing part-way after a built-in name", "<FormTemplates>" + product + broken + "</FormTemplates>",
       builtIns},
      {"two names differing in case", "<FormTemplates>" + mine + mine + "</FormTemplates>",
       {"Mine", "Intuit Product Invoice", "Intuit Service Invoice", "APTxn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Ending the thread's context drops the templates it has loaded, so the next gFormTemplates
    // reads the file just written. Without this, a case would be compared with the set of the case
    // before it.
    platform::ThreadContext::EndCurrent();
    WriteTemplatesFile(c.text);
    EXPECT_EQ(Names(*gFormTemplates()), c.names);
  }
  // The file's template as read; the built-in name the file gave is kept as
  // the file had it.
  platform::ThreadContext::EndCurrent();
  WriteTemplatesFile("<FormTemplates>" + mine + "</FormTemplates>");
  auto m = gFormTemplates()->Item(Variant("mine"));
  EXPECT_EQ(m->FormType, uxFormTypeSalesReceipt);
  EXPECT_EQ(m->Columns()->Item(Variant(1))->Width, 8);  // 7.5 to the even neighbour
  EXPECT_EQ(m->Columns()->Item(Variant(1))->PropertyRef->Name(), "Quantity");
  platform::ThreadContext::EndCurrent();
  WriteTemplatesFile("<FormTemplates>" + product + broken + "</FormTemplates>");
  // One column proves that this is the template of the file; the built-in one of the same name has
  // six.
  EXPECT_EQ(gFormTemplates()->Item(Variant(1))->Columns()->Count(), 1);
}

TEST(Templates, SaveAndLoadKeepEveryTextOnOneLine) {
  auto path = (platform::testing::TestDir() / "Templates.xml").string();
  auto forms = qbForms::Create();
  // An empty set still writes the root element, so the file loads again as zero templates. A file
  // of no bytes is different: it raises 62.
  forms->Save(path);
  EXPECT_EQ(ReadAll(path), "<FormTemplates></FormTemplates>\r\n");
  forms->Load(path);
  EXPECT_EQ(forms->Count(), 0);

  const auto& dict = gFieldDictionary();
  auto f = forms->Add("A & B <Invoice>", uxFormTypeInvoice);
  // Covers the escaped quotes, the at sign, the euro sign, an accented letter and an omega, which
  // Windows-1252 does not have. The omega is checked only by the round trip below.
  const std::string odd = "Tom's \"best\" @ 5\xE2\x82\xAC caf\xC3\xA9 \xCE\xA9";
  f->HeaderFields()->Add("Title", odd, 0, true, dict->Item(Variant("Title")));
  // Only a width of 0 is replaced by the descriptor's, so -3 must survive the adding, the saving
  // and the loading.
  f->HeaderFields()->Add("Two lines", "first\r\nsecond", -3, false, dict->Item(Variant("Other")));
  f->Columns()->Add("Rate", "Rate", 11, true, dict->Item(Variant("Rate")));
  forms->Add("Untyped", uxFormTypeNone);
  forms->Save(path);
  std::string text = ReadAll(path);
  // The first line feed is the last byte of the file, so the break inside the caption was not
  // written as it stands.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  EXPECT_NE(text.find("<Name>A &amp; B &lt;Invoice&gt;</Name><FormType>Invoice</FormType><QBTemplate></QBTemplate>"),
            std::string::npos);
  // References carry the Windows-1252 byte: the euro sign is byte 128 there, and the accented e is
  // 233.
  EXPECT_NE(text.find("Tom&apos;s &quot;best&quot; &#64; 5&#128; caf&#233;"), std::string::npos);
  EXPECT_NE(text.find("<Name>Untyped</Name><FormType></FormType>"), std::string::npos);
  EXPECT_NE(text.find("<Width>-3</Width>"), std::string::npos);
  // The id is written from the descriptor, and Rate is row 4 of the dictionary.
  EXPECT_NE(text.find("<PropertyRefName>Rate</PropertyRefName><PropertyRefId>4</PropertyRefId>"),
            std::string::npos);

  auto back = qbForms::Create();
  // This template must be gone after Load, which replaces the set instead of adding to it.
  back->Add("Old", uxFormTypeBill);
  back->Load(path);
  ASSERT_EQ(Names(*back), (std::vector<std::string>{"A & B <Invoice>", "Untyped"}));
  auto b = back->Item(Variant(1));
  EXPECT_EQ(b->HeaderFields()->Item(Variant("Title"))->Caption, odd);
  // Both characters of the break come back. An XML parser turns a raw CR LF into a single LF, so
  // this works only because the break was saved as references.
  EXPECT_EQ(b->HeaderFields()->Item(Variant(2))->Caption, "first\r\nsecond");
  EXPECT_EQ(b->HeaderFields()->Item(Variant(2))->Width, -3);
  EXPECT_EQ(back->Item(Variant(2))->FormType, uxFormTypeNone);

  // A file of another writer in Windows-1252 and spelled types that are not
  // the exact names.
  std::ofstream(path, std::ios::binary) << "<FormTemplates><QBForm><Name>Caf\xE9</Name><FormType>invoice</FormType>"
                                           "</QBForm></FormTemplates>\r\n";
  // The lone byte E9 before "<" is not valid UTF-8, so the file is read as Windows-1252 and the
  // name comes back as the two UTF-8 bytes C3 A9.
  back->Load(path);
  EXPECT_EQ(back->Item(Variant(1))->Name, "Caf\xC3\xA9");
  // Type names match by exact case, unlike template and field names, so "invoice" reads as no
  // type.
  EXPECT_EQ(back->Item(Variant(1))->FormType, uxFormTypeNone);

  // Each field reads only its own children; a missing one is a default.
  std::ofstream(path, std::ios::binary)
      << "<FormTemplates><QBForm><Name>T</Name><Columns>" + Field("First", "Item", "12") +
             "<Field><Name>Second</Name><PropertyRefName>Amount</PropertyRefName></Field>"
             "</Columns></QBForm></FormTemplates>";
  // The field before has a width of 12 and a caption; if either leaked into Second, the checks
  // below would show it. The line has no CR LF at its end and still loads.
  back->Load(path);
  auto second = back->Item(Variant(1))->Columns()->Item(Variant("Second"));
  EXPECT_EQ(second->Caption, "");
  EXPECT_EQ(second->Width, 9);  // no width: the descriptor's
  EXPECT_FALSE(second->Fixed);

  // A missing file, an empty one or a field that does not read raise.
  auto keep = qbForms::Create();
  keep->Add("Kept", uxFormTypeBill);
  EXPECT_EQ(ErrorOf([&] { keep->Load(path + ".none"); }), platform::vb::kFileNotFound);
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  EXPECT_EQ(ErrorOf([&] { keep->Load(path); }), platform::vb::kInputPastEnd);
  // Both failures came before the set was cleared, so its content is untouched.
  EXPECT_EQ(Names(*keep), std::vector<std::string>{"Kept"});
  std::ofstream(path, std::ios::binary)
      << "<FormTemplates><QBForm><Name>T</Name><Columns><Field><Fixed>maybe</Fixed><PropertyRefName>Item"
         "</PropertyRefName></Field></Columns></QBForm></FormTemplates>";
  EXPECT_EQ(ErrorOf([&] { keep->Load(path); }), platform::vb::kTypeMismatch);
  // Here the file could be read, so the old content was already cleared when the bad field raised
  // 13. The template being read is not kept either.
  EXPECT_EQ(keep->Count(), 0);
}

TEST(Templates, FieldsAddCopyAndRefuse) {
  const auto& dict = gFieldDictionary();
  auto rate = dict->Item(Variant("Rate"));  // display width 9
  auto fields = FormFields::Create();
  EXPECT_EQ(fields->Add("A", "", 0, false, rate)->Width, 9);
  // Being hidden beats the descriptor: the width is 0 although Rate offers 9.
  EXPECT_EQ(fields->Add("B", "", 0, false, rate, nullptr, nullptr, -1, true)->Width, 0);
  EXPECT_EQ(fields->Add("C", "", 5, false, rate)->Width, 5);
  // After is the position to insert behind: 1 turns A, B, C into A, D, B, C.
  fields->Add("D", "", 1, false, rate, nullptr, nullptr, 1);
  std::vector<std::string> order;
  for (const auto& f : *fields) order.push_back(f->Name);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "D", "B", "C"}));
  // With four fields, 4 is the last valid position, so E lands at the end. The 9 tried below has
  // no field and raises.
  fields->Add("E", "", 1, false, rate, nullptr, nullptr, 4);
  EXPECT_EQ(fields->Item(Variant(5))->Name, "E");
  EXPECT_EQ(ErrorOf([&] { fields->Add("F", "", 1, false, rate, nullptr, nullptr, 9); }), platform::vb::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { fields->Add("a", "", 1, false); }), platform::vb::kKeyAlreadyExists);
  EXPECT_EQ(fields->Count(), 5);

  auto forms = qbForms::Create();
  AddBuiltInTemplates(*forms);
  EXPECT_EQ(ErrorOf([&] { forms->Add("aptxn", uxFormTypeBill); }), platform::vb::kKeyAlreadyExists);
  // A position outside the set answers false here, where Item would raise.
  EXPECT_FALSE(forms->ItemExists(Variant(4)));
  EXPECT_TRUE(forms->ItemExists(Variant("APTXN")));
  auto copy = forms->Add("Copy", uxFormTypeNone);
  copy->QBTemplate = "kept";
  copy->CopyFrom(*forms->Item(Variant(1)));
  EXPECT_EQ(copy->Name, "Intuit Product Invoice");
  EXPECT_EQ(copy->QBTemplate, "kept");
  // The copy has sections of its own, so removing a column from it leaves the source with six.
  copy->Columns()->Remove(Variant("Tax"));
  EXPECT_EQ(forms->Item(Variant(1))->Columns()->Count(), 6);
  EXPECT_EQ(copy->Columns()->Count(), 5);
  // Fields are copied, but descriptors are shared: both point to the one object in the dictionary.
  EXPECT_EQ(copy->HeaderFields()->Item(Variant(2))->PropertyRef, dict->Item(Variant("TxnDate")));

  auto bare = forms->Add("Bare", uxFormTypeBill);
  // Add accepts a field without a descriptor; the error 91 comes only when the template is saved
  // or used as the source of a copy.
  bare->Columns()->Add("NoRef", "", 3, false);
  EXPECT_EQ(ErrorOf([&] { bare->SaveToXML(); }), platform::vb::kObjectVariableNotSet);
  EXPECT_EQ(ErrorOf([&] { copy->CopyFrom(*bare); }), platform::vb::kObjectVariableNotSet);
}

// ---- the small routines

TEST(Routines, FormatQuantityAndPositionForm) {
  // The raw value counts ten-thousandths, so 12345000 is 1234.5. The text has thousands
  // separators, drops trailing zeros and a bare decimal point, and has no zero before the point:
  // 2500 gives ".25".
  struct Q {
    std::int64_t raw;
    const char* text;
  } quantities[] = {{0, "0"},           {120000, "12"},        {12345000, "1,234.5"}, {2500, ".25"},
                    {-30000, "-3"},    {-2500, "-.25"},       {12345671250, "1,234,567.125"},
                    {25000, "2.5"},    {10000000000, "1,000,000"}, {1, ".0001"}};
  for (const auto& q : quantities) EXPECT_EQ(FormatQuantity(Currency::FromRaw(q.raw)), q.text) << q.raw;

  // The dialog is centred across the owner, and its top lies 250 above the centred place. First
  // row: left 1000 + (9000 - 4000) / 2 = 3500, top 800 + (6000 - 3000) / 2 - 250 = 2050. A dialog
  // larger than its owner gets negative positions, which are not cut off at 0.
  struct P {
    FormRect dialog, owner;
    std::int32_t left, top;
  } positions[] = {
      {{0, 0, 4000, 3000}, {1000, 800, 9000, 6000}, 3500, 2050},
      {{0, 0, 10000, 8000}, {100, 100, 9000, 6000}, -400, -1150},
      {{0, 0, 4001, 3001}, {0, 0, 9000, 6000}, 2500, 1250},  // 2499.5 and 1249.5 to the even neighbour
      {{0, 0, 4003, 3003}, {0, 0, 9000, 6000}, 2498, 1248},  // 2498.5 and 1248.5
  };
  for (const auto& p : positions) {
    FormRect r = PositionForm(p.dialog, p.owner);
    EXPECT_EQ(r.left, p.left);
    EXPECT_EQ(r.top, p.top);
    EXPECT_EQ(r.width, p.dialog.width);
  }
}

TEST(Collections, ClassDescriptorsUxCollectionAndCreditDocs) {
  ClassDescriptors classes;
  auto c = classes.Add(Pavimo60::voObjectTypeCustomer, "Customer");
  EXPECT_EQ(ErrorOf([&] { classes.Add(1, "CUSTOMER"); }), platform::vb::kKeyAlreadyExists);
  EXPECT_EQ(classes.Count(), 1);
  EXPECT_EQ(classes.Item(Variant("customer")), c);
  // Properties returns the same collection on each call, not a new one.
  EXPECT_EQ(c->Properties(), classes.Item(Variant(1))->Properties());
  // The customer object type is 14, the AppliesTo value of the customer rows in the dictionary.
  EXPECT_EQ(c->Id, 14);

  auto bag = uxCollection::Create();
  const auto& dict = gFieldDictionary();
  for (int i = 1; i <= 3; ++i) bag->AddExisting(dict->Item(Variant(i)));
  bag->AddExisting(std::make_shared<CreditDoc>(), "doc");
  EXPECT_EQ(bag->Count(), 4);
  EXPECT_EQ(bag->Item(Variant(2))->Name(), "Quantity");
  // The key is found whatever its case, but the object behind it is a CreditDoc, and Item hands
  // out property descriptors; hence a type mismatch and not the error for an absent key.
  EXPECT_EQ(ErrorOf([&] { bag->Item(Variant("DOC")); }), platform::vb::kTypeMismatch);
  EXPECT_EQ(ErrorOf([&] { bag->AddExisting(dict->Item(Variant(4)), "Doc"); }), platform::vb::kKeyAlreadyExists);
  bag->Clear();
  EXPECT_EQ(bag->Count(), 0);

  // The factory finds classes by their registered text name, so this fails if the registration or
  // the spelling of the name changes.
  auto made = platform::ClassFactory::Instance().CreateAs<uxCollection>("Fennick6.uxCollection");
  EXPECT_EQ(made->Count(), 0);
  EXPECT_TRUE(platform::ClassFactory::Instance().CreateAs<qbForms>("Fennick6.qbForms"));

  CreditDocs docs;
  auto d = docs.Add("AB-1", Currency::FromInt(100), Currency::FromInt(40), "CM 7", platform::OleDate(40000.0),
                    Pavimo60::voObjectTypeCustomer, nullptr);
  EXPECT_EQ(docs.Item(Variant("ab-1")), d);
  // The amount to apply starts at zero; it is not worked out from the 100 and the 40 given.
  EXPECT_EQ(d->ApplyAmount, Currency());
  EXPECT_EQ(d->UsedAmount, Currency::FromInt(40));
  EXPECT_EQ(ErrorOf([&] { docs.Add("ab-1", {}, {}, "", {}, 0, nullptr); }), platform::vb::kKeyAlreadyExists);
  EXPECT_EQ(docs.Count(), 1);
  docs.Clear();
  EXPECT_EQ(docs.Count(), 0);
  // The caller's pointer keeps the document alive after Clear, which drops only the collection's
  // share.
  EXPECT_EQ(d->RefNumber, "CM 7");
}

}  // namespace
}  // namespace Fennick6
