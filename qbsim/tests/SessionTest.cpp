// Connections, sessions and the request envelope, as a client of the
// request processor sees them.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "qbsim/tests/SimTestSupport.h"
#include "platform/runtime/ComponentError.h"
#include "qbsim/Sqlite.h"

using namespace QbSimTest;
namespace rperr = platform::qbxmlrp::rperr;

namespace {

// Runs f and turns its outcome into a number, so a refusal can be compared inside one EXPECT_EQ. 0
// means that nothing was thrown, which is why a test that expects success compares with 0. Only
// ComponentError is caught; an exception of another type passes through to the calling test.
platform::ErrNum ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::ComponentError& e) {
    return e.Number;
  }
  return 0;
}

std::shared_ptr<RequestProcessor> Make(const char* cls = "QBXMLRP2.RequestProcessor") {
  return platform::ClassFactory::Instance().CreateAs<RequestProcessor>(cls);
}

// One processor is walked through its states in order: not connected, connected, in a session,
// session ended, closed. Each step relies on the state the step before left behind, so the lines
// can't be reordered on their own.
TEST(QbSimSession, CallsOutOfOrderFailWithTheProcessorsNumbers) {
  auto path = NewCompany();
  // Only the path is built here. No file is made, which the exists check below depends on.
  auto missing = (platform::testing::TestDir() / "missing.qbw").string();
  auto rp = Make();
  EXPECT_EQ(ErrorOf([&] { rp->BeginSession(path, FileOpenMode::DontCare); }), rperr::kNotConnected);
  rp->OpenConnection("", "test");
  // The connection is open by now, so the refusal is about the ticket and no longer about the
  // connection.
  EXPECT_EQ(ErrorOf([&] { rp->ProcessRequest("", Envelope("<HostQueryRq/>")); }), rperr::kBadTicket);
  EXPECT_EQ(ErrorOf([&] { rp->BeginSession(missing, FileOpenMode::DontCare); }),
            rperr::kCompanyFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing company is never created";
  // An empty path asks for the company already open, so this step needs QBSIM_COMPANY to name none
  // when it runs.
  EXPECT_EQ(ErrorOf([&] { rp->BeginSession("", FileOpenMode::DontCare); }), rperr::kNoCompanyOpen);
  auto ticket = rp->BeginSession(path, FileOpenMode::DontCare);
  // Even the same path is refused while a session is open. The first ticket stays the one to end
  // below.
  EXPECT_EQ(ErrorOf([&] { rp->BeginSession(path, FileOpenMode::DontCare); }),
            rperr::kSessionAlreadyBegun);
  EXPECT_EQ(ErrorOf([&] { rp->ProcessRequest("{bad}", Envelope("<HostQueryRq/>")); }), rperr::kBadTicket);
  rp->EndSession(ticket);
  // The ticket ends with its session though the connection is still open, hence kBadTicket and not
  // kNotConnected.
  EXPECT_EQ(ErrorOf([&] { rp->ProcessRequest(ticket, Envelope("<HostQueryRq/>")); }), rperr::kBadTicket);
  rp->CloseConnection();
  EXPECT_EQ(ErrorOf([&] { rp->CloseConnection(); }), rperr::kNotConnected);
}

// A file that is no company file is refused as QuickBooks refuses it, and
// stays as it was, byte for byte: nothing writes a file it could not open.
TEST(QbSimSession, AFileThatIsNoCompanyFileIsRefusedAndLeftAsItWas) {
  namespace fs = std::filesystem;
  const auto dir = platform::testing::TestDir();
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Three ways of being no company file: zero bytes, plain text and a well-formed database with
  // other content. The code below fills them by index, so the order matters.
  std::vector<fs::path> files{dir / "empty.qbw", dir / "notes.qbw", dir / "other.db"};
  std::ofstream(files[0]).close();
  std::ofstream(files[1]) << "not a company";
  {
    // The inner block ends this object's life before the loop takes its first snapshot, so the
    // test's own database work can't fall between the two readings.
    QbSim::Db other(files[2].string(), true);  // another program's database, rollback journal
    other.Exec("CREATE TABLE meta(key TEXT, value TEXT); INSERT INTO meta VALUES('format','other')");
  }
  auto rp = Make();
  rp->OpenConnection("", "test");
  // The same connection serves all three files. A refused BeginSession must leave no session
  // behind, or the next round would get kSessionAlreadyBegun instead of kCompanyFileNotFound.
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    const std::string before = bytes(f);
    // Stays empty if BeginSession doesn't throw, and the find below then fails the test. ErrorOf
    // won't do here because the description is checked as well as the number.
    std::string message;
    try {
      rp->BeginSession(f.string(), FileOpenMode::DontCare);
    } catch (const platform::ComponentError& e) {
      EXPECT_EQ(e.Number, rperr::kCompanyFileNotFound);
      message = e.Description;
    }
    EXPECT_NE(message.find("Could not open the specified QuickBooks company data file"), std::string::npos);
    EXPECT_EQ(bytes(f), before);
    // SQLite keeps a "-wal" file beside a database in write-ahead mode. Comparing the main file's
    // bytes wouldn't reveal one, so it is looked for separately.
    EXPECT_FALSE(fs::exists(f.string() + "-wal"));
  }
}

TEST(QbSimSession, EmptyPathOpensTheCompanyOpenInQuickBooks) {
  auto path = NewCompany();
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);
  auto rp = Make();
  rp->OpenConnection("", "test");
  auto ticket = rp->BeginSession("", FileOpenMode::DontCare);
  // The processor reports the resolved path, so the expected one goes through canonical too; the
  // two could differ where the test directory is reached by a symbolic link.
  EXPECT_EQ(rp->GetCurrentCompanyFileName(ticket), std::filesystem::canonical(path).string());
  auto versions = rp->QBXMLVersionsForSession(ticket);
  // Has to be an ASSERT, since back() on an empty vector is undefined.
  ASSERT_FALSE(versions.empty());
  EXPECT_EQ(versions.back(), "13.0");
}

TEST(QbSimSession, EveryProcessorNameIsRegisteredAndTheMakersNeedsItsIdentifier) {
  for (auto cls : {"QBXMLRP.RequestProcessor", "QBXMLRP2.RequestProcessor", "QbXMLRP2e.RequestProcessor",
                   "PavimoRqP.RequestProcessor"})
    EXPECT_TRUE(platform::ClassFactory::Instance().IsRegistered(cls)) << cls;
  auto maker = Make("PavimoRqP.RequestProcessor");
  // Only the fact of failure is checked, not its number. The same object is used for all three
  // attempts, so a failed open must leave it able to connect once the right identifier comes.
  EXPECT_NE(ErrorOf([&] { maker->OpenConnection("", "test"); }), 0);
  EXPECT_NE(ErrorOf([&] { maker->OpenConnection("", "test", "{00000000-0000-0000-0000-000000000000}"); }), 0);
  EXPECT_EQ(ErrorOf([&] { maker->OpenConnection("", "test", platform::qbxmlrp::kPavimoRqPIdentifier); }), 0);
}

TEST(QbSimSession, AuthPreferencesAreGrantedForTheSession) {
  auto path = NewCompany();
  auto rp = Make();
  // The preferences are set before the connection is opened and read back with the ticket of the
  // session that follows.
  auto prefs = rp->AuthPreferences();
  prefs->PutAuthFlags(2 + 4 + 8);
  prefs->PutIsReadOnly(true);
  prefs->PutPersonalDataPref(3);
  rp->OpenConnection2("", "test", platform::qbxmlrp::ConnectionType::LocalQBD);
  auto ticket = rp->BeginSession(path, FileOpenMode::DontCare);
  EXPECT_TRUE(prefs->GetIsReadOnly(ticket));
  EXPECT_EQ(prefs->GetPersonalDataPref(ticket), 3);
  // 2 + 4 + 8 = 14: the flags come back as the one sum that was put in, and without a ticket.
  EXPECT_EQ(prefs->GetAuthFlags(), 14);
  EXPECT_TRUE(prefs->WasAuthPreferencesObeyed(ticket));
  // A ticket that isn't this session's gives false here and doesn't throw.
  EXPECT_FALSE(prefs->WasAuthPreferencesObeyed("{other}"));
}

TEST(QbSimEnvelope, BothHeaderFormsAreTakenAndTheAnswerHasQuickBooksShape) {
  auto path = NewCompany();
  Client c(path);
  for (std::string head : {Header("13.0"), std::string("<?xml version=\"1.0\"?><?qbxml version=\"6.0\"?>")}) {
    std::string text = c.rp->ProcessRequest(
        c.ticket, head + "<QBXML><QBXMLMsgsRq onError=\"stopOnError\"><HostQueryRq requestID=\"7\"/>"
                         "<CompanyQueryRq/></QBXMLMsgsRq></QBXML>");
    Response r(text);
    // Readers walk by position: declaration, then the root.
    auto first = r.doc.first_child();
    EXPECT_EQ(first.type(), pugi::node_declaration);
    EXPECT_STREQ(first.next_sibling().name(), "QBXML");
    auto host = r.Rs(0);
    EXPECT_STREQ(host.name(), "HostQueryRs");
    std::vector<std::string> attrs;
    for (auto a : host.attributes()) attrs.push_back(a.name());
    // Comparing whole vectors pins the order of the attributes and also rules out extra ones.
    EXPECT_EQ(attrs, (std::vector<std::string>{"requestID", "statusCode", "statusSeverity", "statusMessage"}));
    EXPECT_STREQ(host.attribute("statusMessage").value(), "Status OK");
    EXPECT_EQ(platform::xml::ChildText(host.first_child(), "ProductName"), "QuickBooks Pro 2013");
    EXPECT_FALSE(r.Rs(1).attribute("requestID")) << "no requestID when the request had none";
    EXPECT_STREQ(r.Rs(1).first_child().name(), "CompanyRet");
  }
}

TEST(QbSimEnvelope, TextThatIsNotARequestOfASupportedVersionIsRefused) {
  QbSim::HostInfo old;
  old.supportedVersions = {"1.0", "2.0", "6.0"};
  auto path = NewCompany("old.qbw", old);
  Client c(path);
  // Four separate reasons for refusal: XML that breaks off, version 7.0 which the file's list
  // lacks, no header at all, and an unknown request name under the supported 6.0. The session goes
  // on after each, as the next round uses the same ticket.
  for (std::string bad : {std::string("<QBXML><QBXMLMsgsRq"),
                          Envelope("<HostQueryRq/>", "continueOnError", "7.0"),
                          std::string("<QBXML><QBXMLMsgsRq onError=\"stopOnError\"><HostQueryRq/></QBXMLMsgsRq></QBXML>"),
                          Envelope("<NoSuchThingQueryRq/>", "continueOnError", "6.0")}) {
    EXPECT_EQ(ErrorOf([&] { c.rp->ProcessRequest(c.ticket, bad); }), rperr::kRequestParseFailed) << bad;
  }
}

// What a later version added makes a request of an older one unparseable
// whole; the same request under a version that has it is answered.
TEST(QbSimEnvelope, AnElementALaterVersionAddedIsRefusedWhole) {
  QbSim::HostInfo host;
  host.supportedVersions = {"1.0", "1.1", "2.0", "3.0", "CA3.0", "4.0", "5.0"};
  auto path = NewCompany("versions.qbw", host);
  Client c(path);
  // Both versions of each row are in the host's list above, so a refusal comes from the element
  // and not from an unsupported version. In the first row, IncludeRetElement is refused under 3.0
  // and taken under 4.0. A new row needs its versions in that list.
  const struct {
    std::string request, refusedIn, takenIn;
  } cases[] = {
      {"<CustomerQueryRq><IncludeRetElement>ListID</IncludeRetElement></CustomerQueryRq>", "3.0", "4.0"},
      {"<CustomerQueryRq><IncludeRetElement>ListID</IncludeRetElement></CustomerQueryRq>", "CA3.0", "4.0"},
      {"<CustomerQueryRq><OwnerID>0</OwnerID></CustomerQueryRq>", "1.1", "2.0"},
      {"<DataExtDefQueryRq/>", "1.1", "2.0"},
      {"<TxnDeletedQueryRq><TxnDelType>Invoice</TxnDelType></TxnDeletedQueryRq>", "1.1", "2.0"},
      {"<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Start\"><MaxReturned>5</MaxReturned>"
       "</CustomerQueryRq>",
       "4.0", "5.0"},
      // A purchase order's and a statement charge's links.
      {"<PurchaseOrderQueryRq><IncludeLinkedTxns>1</IncludeLinkedTxns></PurchaseOrderQueryRq>", "2.0", "3.0"},
      {"<ChargeQueryRq><IncludeLinkedTxns>true</IncludeLinkedTxns></ChargeQueryRq>", "2.0", "3.0"},
  };
  for (const auto& k : cases) {
    // Beside a request the old version knows: nothing of the message is answered.
    const std::string both = Envelope("<HostQueryRq/>" + k.request, "continueOnError", k.refusedIn);
    EXPECT_EQ(ErrorOf([&] { c.rp->ProcessRequest(c.ticket, both); }), rperr::kRequestParseFailed)
        << k.request << " in " << k.refusedIn;
    // The request is sent alone this time, so the status read is its own and not that of the
    // HostQueryRq beside it.
    Response r(c.rp->ProcessRequest(c.ticket, Envelope(k.request, "continueOnError", k.takenIn)));
    EXPECT_LE(r.Status(), 1) << k.request << " in " << k.takenIn;  // answered, if with no match
  }
}

// An edition's layouts say which record types it keeps: a request of one it
// keeps none of is answered as not available, where the US edition answers it.
TEST(QbSimEnvelope, ARequestOfATypeTheEditionKeepsNoneOfIsNotAvailable) {
  QbSim::HostInfo ca, us;
  ca.country = "CA";
  // Both editions get the same version list, which leaves the country as the only setting that
  // differs.
  ca.supportedVersions = us.supportedVersions = {"2.0", "3.0", "CA3.0", "6.0", "CA6.0"};
  Client canadian(NewCompany("ca.qbw", ca)), american(NewCompany("us.qbw", us));
  for (std::string request :
       {"<PriceLevelQueryRq/>", "<VehicleMileageQueryRq/>", "<TransactionQueryRq/>", "<ARRefundCreditCardQueryRq/>",
        "<BuildAssemblyAddRq><BuildAssemblyAdd><ItemInventoryAssemblyRef><FullName>Kit</FullName>"
        "</ItemInventoryAssemblyRef><QuantityToBuild>1</QuantityToBuild></BuildAssemblyAdd></BuildAssemblyAddRq>"}) {
    Response r(canadian.rp->ProcessRequest(canadian.ticket,
                                           Envelope(request + "<HostQueryRq/>", "continueOnError", "CA6.0")));
    // Unlike a parse failure, which throws and answers nothing, 3250 arrives as the status of this
    // one request inside a normal response.
    EXPECT_EQ(r.Status(0), 3250) << request;
    EXPECT_EQ(r.Status(1), 0) << request << ": the rest of the message is answered";
    // This us is a response and hides the HostInfo of the same name, which was already used to
    // make the company.
    Response us(american.rp->ProcessRequest(american.ticket, Envelope(request, "continueOnError", "6.0")));
    // Any status but 3250 passes, because a request may still fail for its content, such as the
    // assembly named Kit that this test never adds.
    EXPECT_NE(us.Status(), 3250) << request;
  }
  // The counterpart: a type the Canadian file does answer, where 0 and 1 both pass.
  Response taxCodes(
      canadian.rp->ProcessRequest(canadian.ticket, Envelope("<TaxCodeQueryRq/>", "continueOnError", "CA6.0")));
  EXPECT_LE(taxCodes.Status(), 1);
}

TEST(QbSimEnvelope, OnlineEditionTakesRequestsWithoutHeaderAndAnswersWithItsDoctype) {
  QbSim::HostInfo online;
  online.online = true;
  online.productName = "QuickBooks Online Edition";
  online.supportedVersions = {"1.0", "2.0"};
  auto path = NewCompany("online.qbw", online);
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);
  auto rp = Make("QbXMLRP2e.RequestProcessor");
  rp->OpenConnection2("", "test", platform::qbxmlrp::ConnectionType::RemoteQBOE);
  // The name given isn't the path of the company made above; that path is in QBSIM_COMPANY, which
  // is set before the session begins.
  auto ticket = rp->BeginSession("QBOE", FileOpenMode::DontCare);
  std::string text = rp->ProcessRequest(
      ticket, "<QBXML><QBXMLMsgsRq onError = \"continueOnError\"><HostQueryRq requestID = \"1\">"
              "</HostQueryRq></QBXMLMsgsRq></QBXML>");
  auto p = text.find(platform::qbxmlrp::kOnlineResponseDoctype);
  // Stops the test here, because erase with npos as its position would throw.
  ASSERT_NE(p, std::string::npos) << text;
  // Cuts out exactly the doctype and keeps the text around it, so that Response parses the answer
  // without it.
  text.erase(p, std::strlen(platform::qbxmlrp::kOnlineResponseDoctype));
  Response r(text);
  EXPECT_EQ(r.Status(), 0);
  EXPECT_EQ(platform::xml::ChildText(r.Rs().first_child(), "ProductName"), "QuickBooks Online Edition");
}

}  // namespace
