// An answer the program cannot read whole is refused whole, with the reason
// on the table's line, instead of being stored cut short: a NUL character
// (which the parser would take as the end of the text it stands in) or a
// record nested deeper than any qbXML goes.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "qbsim/CompanyFile.h"
#include "qbsim/Sqlite.h"

namespace dunmere_rt::testing {
namespace {

class UnreadableAnswerTest : public ProgramRunTest {
 protected:
  // A customer's stored record changed behind QuickBooks' back.
  void ReplaceInRecord(const std::string& id, const std::string& from, const std::string& to) {
    auto f = QbSim::CompanyFile::Open(company_);
    QbSim::Stmt s(f->db(), "UPDATE records SET xml=replace(xml, ?, ?) WHERE id=?");
    s.Bind(1, from);
    s.Bind(2, to);
    s.Bind(3, id);
    s.Run();
  }
};

TEST_F(UnreadableAnswerTest, IsRefusedWithItsReasonAndNothingCutIsStored) {
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "<Part>";
  for (int i = 0; i < 50000; ++i) deep += "</Part>";
  struct Case {
    std::string notes, reason;
  } cases[] = {{"before&#0;after", "U+0000"}, {deep, "nested more than"}};
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::string id = FirstId("Customer", "ListID");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    ReplaceInRecord(id, "<Notes>", "<Notes>" + c.notes);
    ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Customer\tERROR\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    EXPECT_EQ(Count("customer"), 0);
    ReplaceInRecord(id, c.notes, "");  // the record as it was, for the next case
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
