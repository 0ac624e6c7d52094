// The row oracle's rule for a text the database holds shorter than the
// company file: a cut is a difference unless the company file's text is
// longer than QuickBooks itself takes in that element, and then only the
// text cut to its column passes.
#include <gtest/gtest.h>

#include "platform/ado/Ado.h"
#include "platform/ado/Dao.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"
#include "qbsim/QbSim.h"
#include "tools/roworacle/RowOracle.h"

namespace roworacle {
namespace {

const char* const kParent = "80000002-1";
const char* const kJob = "80000003-1";
const char* const kOld = "80000004-1";

// Four names of 41 characters and their colons: the job's parent, 167.
const std::string kParentName = [] {
  std::string n;
  for (char c : std::string("abcd")) n += (n.empty() ? "" : ":") + std::string(41, c);
  return n;
}();
// The job five levels deep at QuickBooks' limit for a full name: 209.
const std::string kJobName = kParentName + ":" + std::string(41, 'e');
// A customer QuickBooks could not hold (from an old generator): a name of
// 230 where it takes 209, a suffix of 30 where it takes 10.
const std::string kOldName(230, 'z');
const std::string kOldSuffix(30, 'S');
const std::string kJobSuffix = "Senior-III";  // 10, at the limit

std::string CustomerRet(const char* id, const std::string& fullName, int sublevel, const std::string& suffix,
                        const char* parent, const std::string& parentName) {
  std::string name = fullName.substr(fullName.rfind(':') == std::string::npos ? 0 : fullName.rfind(':') + 1);
  std::string out = std::string("<CustomerRet><ListID>") + id +
                    "</ListID><TimeCreated>2024-01-02T10:00:00</TimeCreated><TimeModified>2024-01-02T10:00:00</"
                    "TimeModified><EditSequence>1</EditSequence><Name>" +
                    name + "</Name><FullName>" + fullName + "</FullName><IsActive>true</IsActive>";
  if (parent) out += std::string("<ParentRef><ListID>") + parent + "</ListID><FullName>" + parentName + "</FullName></ParentRef>";
  out += "<Sublevel>" + std::to_string(sublevel) + "</Sublevel>";
  if (!suffix.empty()) out += "<Suffix>" + suffix + "</Suffix>";
  return out + "</CustomerRet>";
}

// The widths of the columns that hold the long texts.
struct Widths {
  int entityFullName = 209, parentRefFullName = 209, suffix = 10;
  // The old customer's index name as stored, when shorter than its column
  // (0: cut to its column).
  int oldIndexName = 0;
};

struct Case {
  const char* what;
  Widths widths;
  // Each line the oracle must give (CompareValues and CompareNames) holds
  // one of these, and there are as many lines.
  std::vector<std::string> lines;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class RowOracleCut : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const auto dir = platform::testing::TestDir();
    company_ = (dir / "company.qbw").string();
    QbSim::CreateCompany(company_, QbSim::HostInfo{});
    QbSim::ImportResponse(
        company_, "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><CustomerQueryRs requestID=\"1\" statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">" +
                      CustomerRet(kParent, kParentName, 3, "", nullptr, "") +
                      CustomerRet(kJob, kJobName, 4, kJobSuffix, kParent, kParentName) +
                      CustomerRet(kOld, kOldName, 0, kOldSuffix, nullptr, "") +
                      "</CustomerQueryRs></QBXMLMsgsRs></QBXML>");
    // Every text stored as a writer that cuts to its column stores it.
    const Widths& w = GetParam().widths;
    auto db = platform::dao::CreateDatabase((dir / "sync.mdb").string());
    db->Execute("CREATE TABLE customer (ListID VARCHAR(36), Name VARCHAR(255), FullName VARCHAR(255), Sublevel INTEGER, "
                "ParentRef_ListID VARCHAR(36), ParentRef_FullName VARCHAR(" + std::to_string(w.parentRefFullName) +
                "), Suffix VARCHAR(" + std::to_string(w.suffix) + "))");
    db->Execute("CREATE TABLE entity (ListID VARCHAR(36), FullName VARCHAR(" + std::to_string(w.entityFullName) +
                "), TableName VARCHAR(40))");
    auto cut = [](const std::string& s, int n) { return platform::Variant(platform::Utf8Left(s, std::size_t(n))); };
    struct Row {
      const char* id;
      std::string fullName, suffix;
      int sublevel;
      const char* parent;
    };
    for (const Row& r : {Row{kParent, kParentName, "", 3, nullptr}, Row{kJob, kJobName, kJobSuffix, 4, kParent},
                         Row{kOld, kOldName, kOldSuffix, 0, nullptr}}) {
      const std::string name = r.fullName.substr(r.fullName.rfind(':') == std::string::npos ? 0 : r.fullName.rfind(':') + 1);
      db->Conn().Execute("INSERT INTO customer VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {platform::Variant(std::string(r.id)), platform::Variant(name), platform::Variant(r.fullName),
                          platform::Variant(r.sublevel),
                          r.parent ? platform::Variant(std::string(r.parent)) : platform::Variant::Null(),
                          r.parent ? cut(kParentName, w.parentRefFullName) : platform::Variant::Null(),
                          r.suffix.empty() ? platform::Variant::Null() : cut(r.suffix, w.suffix)});
      const bool shorter = r.id == kOld && w.oldIndexName > 0;
      db->Conn().Execute("INSERT INTO entity VALUES (?, ?, 'customer')",
                         {platform::Variant(std::string(r.id)),
                          cut(r.fullName, shorter ? w.oldIndexName : w.entityFullName)});
    }
    db->Close();
    db_ = platform::ado::Connection::Create();
    db_->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
              platform::ado::QuoteConnectionValue((dir / "sync.mdb").string()));
  }

  std::string company_;
  std::shared_ptr<platform::ado::Connection> db_;
};

TEST_P(RowOracleCut, ACutIsADifferenceUnlessQuickBooksCouldNotHoldTheText) {
  const std::string dump = QbSim::Dump(company_);
  Options o;
  o.columnsAsMade = false;  // the test's tables hold the columns it compares alone
  auto lines = CompareValues(ValuesFromDump(dump), *db_, o);
  for (auto& l : CompareNames(NamesFromDump(dump), *db_, o)) lines.push_back(l);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(lines.size(), GetParam().lines.size()) << all;
  for (const auto& want : GetParam().lines) EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, RowOracleCut,
    ::testing::Values(
        // The old customer's name (230) cut to 209 and its suffix (30) to
        // 10 are what the columns can hold of texts QuickBooks cannot.
        Case{"AtQuickBooksLimits", {}, {}},
        // The job's 209 in an index of 200 lost its tail; the old customer's
        // 230 cut to the same 200 did not lose anything QuickBooks holds.
        Case{"AnIndexOf200",
             {200, 209, 10},
             {"entity 80000003-1 FullName: the database holds 200 characters of the company file's 209, cut",
              "entity.FullName: 1 rows name a list record otherwise than the company file (80000003-1: the database "
              "holds 200 characters of the company file's 209, cut"}},
        // A text QuickBooks could not hold passes only cut to its column:
        // one shorter still lost what the column had room for.
        Case{"AnIndexOf200WithANameCutShorter",
             {200, 209, 10, 150},
             {"entity 80000003-1 FullName: the database holds 200 characters of the company file's 209, cut",
              "entity 80000004-1 FullName: the database holds 150 characters of the company file's 230, cut",
              "entity.FullName: 2 rows name a list record otherwise than the company file (80000003-1: the database "
              "holds 200 characters of the company file's 209, cut"}},
        Case{"AReferenceOf160",
             {209, 160, 10},
             {"customer 80000003-1 ParentRef_FullName: the database holds 160 characters of the company file's 167, cut",
              // A reference is named by the record it names.
              "customer.ParentRef_FullName: 1 rows name a list record otherwise than the company file (80000002-1: the "
              "database holds 160 characters of the company file's 167, cut"}},
        // The job's suffix at the limit is cut; the old one's, over it, passes.
        Case{"ASuffixOf5",
             {209, 209, 5},
             {"customer 80000003-1 Suffix: the database holds 5 characters of the company file's 10, cut: "
              "\"Senior-III\""}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace roworacle
