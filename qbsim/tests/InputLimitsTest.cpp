// Texts the simulated QuickBooks refuses as QuickBooks' parser does: a NUL
// character anywhere in a request, and a request or a stored record nested
// deeper than any qbXML goes. Either is an error answer that changes nothing;
// none cuts a text short or takes the process down. A text longer than its
// field takes is refused by every request that stores one, and a flag is
// read as the library writes it.
#include <gtest/gtest.h>

#include <functional>

#include "qbsim/CompanyFile.h"
#include "qbsim/Sqlite.h"
#include "qbsim/tests/SimTestSupport.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace QbSimTest {
namespace {

using platform::xml::ChildText;

// Nested(2, "x") gives <Part><Part>x</Part></Part>. Loops build the text, so a depth of 50000 uses
// no stack here and can only strain the code under test.
std::string Nested(int depth, const std::string& inner) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<Part>";
  s += inner;
  for (int i = 0; i < depth; ++i) s += "</Part>";
  return s;
}

// Each refused request names its customer with a text that starts with Cut, so one name filter
// afterwards looks for a trace of all three. Status 1 is the answer of a query that found nothing.
TEST(QbSimInput, ANulOrADeeplyNestedRequestIsAParseErrorThatStoresNothing) {
  auto path = NewCompany();
  Client c(path);
  // The NUL comes once as a decimal reference in the name and once as a hexadecimal one in another
  // field, where the name itself is in order. The third request has no NUL and fails on its depth
  // alone.
  const std::string refused[] = {
      "<CustomerAddRq><CustomerAdd><Name>Cut&#0;Short</Name></CustomerAdd></CustomerAddRq>",
      "<CustomerAddRq><CustomerAdd><Name>Cut</Name><Notes>Short&#x00;er</Notes></CustomerAdd></CustomerAddRq>",
      "<CustomerAddRq><CustomerAdd><Name>Cut</Name>" + Nested(50000, "x") + "</CustomerAdd></CustomerAddRq>",
  };
  for (const auto& rq : refused) {
    // Only the start is traced, because the nested request has 13 characters of tags for each of
    // 50000 levels, some 650000 in all.
    SCOPED_TRACE(rq.substr(0, 80));
    try {
      // A parse error arrives as an exception, not as a status in an answer, so the line after
      // this one runs only if the request was accepted.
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
  // Two customers are added: Deep has its record replaced below, while Flat stays as it is and
  // shows at the end that the company still answers.
  Response added(c.Send("<CustomerAddRq><CustomerAdd><Name>Deep</Name></CustomerAdd></CustomerAddRq>"
                        "<CustomerAddRq><CustomerAdd><Name>Flat</Name></CustomerAdd></CustomerAddRq>"));
  std::string id = platform::xml::ChildText(added.Rs(0).first_child(), "ListID");
  {
    // A company file changed behind QuickBooks' back.
    auto f = QbSim::CompanyFile::Open(path);
    // The record is written past the request processor, since a request with such nesting would be
    // refused, as the test above shows.
    QbSim::Stmt s(f->db(), "UPDATE records SET xml=? WHERE id=?");
    // The ID and name stay the same, so the record is still the customer Deep. The nesting sits in
    // the custom field element, which the first query below asks for by owner.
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
    // Either outcome is accepted: an answer that can be read, or one the reader refuses because of
    // its nesting. An error for another reason fails, and a crash would end the whole test run.
    auto r = platform::xml::Parse(d, text);
    if (!r.ok) {
      EXPECT_NE(r.error.find("nested"), std::string::npos) << r.error;
    }
  }
  Response flat(c.Send("<CustomerQueryRq><FullName>Flat</FullName></CustomerQueryRq>"));
  EXPECT_EQ(flat.Status(), 0);
}

// The cases share one company. Buyer and Work are referred to by name, the vendor, class and item
// by the IDs kept here, and the custom field Region has to be defined before a value can be stored
// in it.
TEST(QbSimInput, EveryRequestThatStoresATextRefusesOneLongerThanItsField) {
  auto path = NewCompany();
  Client c(path);
  Added(c, "<CustomerAddRq><CustomerAdd><Name>Buyer</Name></CustomerAdd></CustomerAddRq>");
  const std::string vendor = Added(c, "<VendorAddRq><VendorAdd><Name>Seller</Name></VendorAdd></VendorAddRq>");
  const std::string cls = Added(c, "<ClassAddRq><ClassAdd><Name>Office</Name></ClassAdd></ClassAddRq>");
  const std::string item = Added(c, "<ItemServiceAddRq><ItemServiceAdd><Name>Work</Name></ItemServiceAdd></ItemServiceAddRq>");
  Added(c, "<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
           "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Item</AssignToObject></DataExtDefAdd></DataExtDefAddRq>");
  // Reads the edit sequence anew at each call, because a modification must carry the current one
  // and a successful one changes it.
  auto seq = [&](const std::string& type, const std::string& id) {
    Response r(c.Send("<" + type + "QueryRq><ListID>" + id + "</ListID></" + type + "QueryRq>"));
    return "<ListID>" + id + "</ListID><EditSequence>" + ChildText(r.Rs().first_child(), "EditSequence") + "</EditSequence>";
  };
  int serial = 0;
  // Each text is new (a name taken would be refused for that instead).
  auto text = [&](std::size_t length) {
    std::string t = std::to_string(++serial) + "-";
    // Fills the text up to exactly the length asked for: for 41 and serial 1, "1-" and 39 letters.
    // The length must not be below that of the prefix, since the subtraction is unsigned and would
    // wrap; the shortest used is 10.
    return t + std::string(length - t.size(), 'n');
  };
  // The request is a std::function because some cases capture the helpers and IDs above by
  // reference and others capture nothing.
  struct Case {
    const char* what;
    std::size_t limit;
    std::function<std::string(const std::string&)> request;
  };
  const Case cases[] = {
      {"a customer's name", 41, [](const std::string& t) {
         return "<CustomerAddRq><CustomerAdd><Name>" + t + "</Name></CustomerAdd></CustomerAddRq>"; }},
      {"an address line", 41, [&](const std::string& t) {
         // The customer needs a fresh short name in each request, so that only the address line
         // can be the reason for a refusal.
         return "<CustomerAddRq><CustomerAdd><Name>" + text(10) + "</Name><BillAddress><Addr1>" + t +
                "</Addr1></BillAddress></CustomerAdd></CustomerAddRq>"; }},
      {"a term's name", 31, [](const std::string& t) {
         return "<StandardTermsAddRq><StandardTermsAdd><Name>" + t + "</Name></StandardTermsAdd></StandardTermsAddRq>"; }},
      {"an invoice's memo", 4095, [](const std::string& t) {
         return "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Buyer</FullName></CustomerRef><Memo>" + t +
                "</Memo></InvoiceAdd></InvoiceAddRq>"; }},
      {"a line's description", 4095, [](const std::string& t) {
         return "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Buyer</FullName></CustomerRef><InvoiceLineAdd>"
                "<ItemRef><FullName>Work</FullName></ItemRef><Desc>" + t + "</Desc></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"; }},
      {"a vendor renamed", 41, [&](const std::string& t) {
         return "<VendorModRq><VendorMod>" + seq("Vendor", vendor) + "<Name>" + t + "</Name></VendorMod></VendorModRq>"; }},
      {"a class renamed", 31, [&](const std::string& t) {
         return "<ClassModRq><ClassMod>" + seq("Class", cls) + "<Name>" + t + "</Name></ClassMod></ClassModRq>"; }},
      {"a custom field defined", 31, [](const std::string& t) {
         return "<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>" + t +
                "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject>"
                "</DataExtDefAdd></DataExtDefAddRq>"; }},
      {"a custom field's value", 255, [&](const std::string& t) {
         return "<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
                "<ListDataExtType>Item</ListDataExtType><ListObjRef><ListID>" + item +
                "</ListID></ListObjRef><DataExtValue>" + t + "</DataExtValue></DataExtAdd></DataExtAddRq>"; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // One character over the limit must be refused and a text of exactly the limit accepted, which
    // pins the boundary from both sides: 42 and 41 for a customer's name.
    Response over(c.Send(k.request(text(k.limit + 1))));
    EXPECT_EQ(over.Status(), 3070) << over.Rs().attribute("statusMessage").value();
    const std::string fits = text(k.limit);
    Response at(c.Send(k.request(fits)));
    EXPECT_EQ(at.Status(), 0) << at.Rs().attribute("statusMessage").value();
    // Looking for the complete text in the answer shows that it was not cut, which the status
    // alone would not tell.
    EXPECT_NE(platform::xml::OuterXml(at.Rs()).find(fits), std::string::npos) << "answered whole";
  }
  // A custom field renamed past its limit keeps its name.
  Response renamed(c.Send("<DataExtDefModRq><DataExtDefMod><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
                          "<DataExtNewName>" + std::string(32, 'r') + "</DataExtNewName></DataExtDefMod></DataExtDefModRq>"));
  // The new name has 32 characters, one more than the 31 a custom field's name may have.
  EXPECT_EQ(renamed.Status(), 3070);
  // The case that defines a custom field has added another definition for this owner, so the first
  // name is checked and not the whole list.
  EXPECT_EQ(Response(c.Send("<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>")).Values("DataExtName")[0],
            "Region");
}

TEST(QbSimInput, AFlagIsReadAsTheLibraryWritesIt) {
  auto path = NewCompany();
  Client c(path);
  int serial = 0;
  for (const char* flag : {"1", "true", "TRUE", "0", "false"}) {
    SCOPED_TRACE(flag);
    // The string_view makes this a comparison of texts; comparing the const char pointers would
    // compare addresses.
    const bool active = std::string_view(flag) != "0" && std::string_view(flag) != "false";
    // Each flag gets a name of its own, so the counts below are not mixed up with the records of
    // earlier rounds.
    const std::string name = "Via " + std::to_string(++serial);
    Added(c, "<ShipMethodAddRq><ShipMethodAdd><Name>" + name + "</Name><IsActive>" + flag +
                 "</IsActive></ShipMethodAdd></ShipMethodAddRq>");
    // The item shares its name with the ship method but is found through the query that covers
    // several item types, so the flag is tested on two kinds of query.
    Added(c, "<ItemServiceAddRq><ItemServiceAdd><Name>" + name + "</Name><IsActive>" + flag +
                 "</IsActive></ItemServiceAdd></ItemServiceAddRq>");
    for (const char* query : {"ShipMethodQueryRq", "ItemQueryRq"}) {
      SCOPED_TRACE(query);
      auto names = Response(c.Send(std::string("<") + query + "><ActiveStatus>ActiveOnly</ActiveStatus></" + query + ">"))
                       .Values("Name");
      // An exact count also catches a record listed twice. The inactive query below expects the
      // reverse, so each record has to appear in one of the two lists and be absent from the
      // other.
      EXPECT_EQ(std::count(names.begin(), names.end(), name), active ? 1 : 0);
      names = Response(c.Send(std::string("<") + query + "><ActiveStatus>InactiveOnly</ActiveStatus></" + query + ">"))
                  .Values("Name");
      EXPECT_EQ(std::count(names.begin(), names.end(), name), active ? 0 : 1);
    }
  }
}

}  // namespace
}  // namespace QbSimTest
