// Texts the simulated QuickBooks refuses as QuickBooks' parser does: a NUL
// character anywhere in a request, and a request or a stored record nested
// deeper than any qbXML goes. Either is an error answer that changes nothing;
// none cuts a text short or takes the process down.
#include <gtest/gtest.h>

#include "qbsim/CompanyFile.h"
#include "qbsim/Sqlite.h"
#include "qbsim/tests/SimTestSupport.h"
#include "platform/runtime/ComponentError.h"

namespace QbSimTest {
namespace {

std::string Nested(int depth, const std::string& inner) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<Part>";
  s += inner;
  for (int i = 0; i < depth; ++i) s += "</Part>";
  return s;
}

TEST(QbSimInput, ANulOrADeeplyNestedRequestIsAParseErrorThatStoresNothing) {
  auto path = NewCompany();
  Client c(path);
  const std::string refused[] = {
      "<CustomerAddRq><CustomerAdd><Name>Cut&#0;Short</Name></CustomerAdd></CustomerAddRq>",
      "<CustomerAddRq><CustomerAdd><Name>Cut</Name><Notes>Short&#x00;er</Notes></CustomerAdd></CustomerAddRq>",
      "<CustomerAddRq><CustomerAdd><Name>Cut</Name>" + Nested(50000, "x") + "</CustomerAdd></CustomerAddRq>",
  };
  for (const auto& rq : refused) {
    SCOPED_TRACE(rq.substr(0, 80));
    try {
      c.Send(rq);
      ADD_FAILURE() << "accepted";
    } catch (const platform::ComponentError& e) {
      EXPECT_NE(e.Description.find("parsing"), std::string::npos) << e.Description;
    }
  }
  // Nothing of them was stored, and the session goes on.
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion>"
                            "<Name>Cut</Name></NameFilter></CustomerQueryRq>"))
                .Status(),
            1);
  EXPECT_EQ(Response(c.Send("<CustomerAddRq><CustomerAdd><Name>Whole</Name></CustomerAdd></CustomerAddRq>")).Status(),
            0);
}

TEST(QbSimInput, AStoredRecordNestedTooDeepIsAnsweredWithoutRecursion) {
  auto path = NewCompany();
  Client c(path);
  Response added(c.Send("<CustomerAddRq><CustomerAdd><Name>Deep</Name></CustomerAdd></CustomerAddRq>"
                        "<CustomerAddRq><CustomerAdd><Name>Flat</Name></CustomerAdd></CustomerAddRq>"));
  std::string id = platform::xml::ChildText(added.Rs(0).first_child(), "ListID");
  {
    // A company file changed behind QuickBooks' back.
    auto f = QbSim::CompanyFile::Open(path);
    QbSim::Stmt s(f->db(), "UPDATE records SET xml=? WHERE id=?");
    s.Bind(1, "<CustomerRet><ListID>" + id + "</ListID><Name>Deep</Name><DataExtRet>" + Nested(50000, "x") +
                  "</DataExtRet></CustomerRet>");
    s.Bind(2, id);
    s.Run();
  }
  // Queries that read the record, or pass it on as stored, leave the process
  // standing; what cannot be read is refused by the reader of the answer.
  for (const char* rq : {"<CustomerQueryRq><OwnerID>0</OwnerID></CustomerQueryRq>", "<CustomerQueryRq/>",
                         "<EntityQueryRq/>"}) {
    SCOPED_TRACE(rq);
    std::string text = c.Send(rq);
    pugi::xml_document d;
    auto r = platform::xml::Parse(d, text);
    if (!r.ok) {
      EXPECT_NE(r.error.find("nested"), std::string::npos) << r.error;
    }
  }
  Response flat(c.Send("<CustomerQueryRq><FullName>Flat</FullName></CustomerQueryRq>"));
  EXPECT_EQ(flat.Status(), 0);
}

}  // namespace
}  // namespace QbSimTest
