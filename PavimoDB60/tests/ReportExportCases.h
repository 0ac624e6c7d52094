#pragma once
// The report-export cases both database kinds run: a report read from an
// answer text, stored on a connection, read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "Pavimo60/reports/Report.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace PavimoDB60::reportexport {

namespace ado = platform::ado;

// A report with these column descriptions and rows, as a run reads them.
inline std::shared_ptr<Pavimo60::Report> ReportOf(const std::string& colDescs, const std::string& rows) {
  auto r = Pavimo60::Report::Create();
  r->SetBaseReport(28);
  auto doc = std::make_shared<pugi::xml_document>();
  EXPECT_TRUE(platform::xml::Parse(*doc, "<Rs><ReportRet>" + colDescs + "<ReportData>" + rows + "</ReportData></ReportRet></Rs>").ok);
  r->FromDom(doc->document_element(), doc);
  return r;
}

inline std::string Col(int id, const std::string& titles) {
  std::string t;
  int n = 0;
  for (auto& line : platform::Split(titles, "|"))
    t += "<ColTitle titleRow=\"" + platform::IntToText(++n) + "\" value=\"" + platform::xml::EscapeText(line) + "\"/>";
  if (titles.empty()) t = "<ColTitle titleRow=\"1\"/>";
  return "<ColDesc colID=\"" + platform::IntToText(id) + "\" dataType=\"STRTYPE\">" + t + "<ColType>Memo</ColType></ColDesc>";
}

inline std::vector<std::string> ColumnNames(ado::Connection& c, const std::string& table) {
  std::vector<std::string> out;
  for (auto& col : c.Columns(table)) out.push_back(platform::ToUpper(col.name));
  return out;
}

inline std::vector<std::vector<std::string>> Rows(ado::Connection& c, const std::string& table) {
  auto rs = ado::Recordset::Create();
  rs->Open("SELECT * FROM " + c.QuoteIdentifier(table), c.shared_from_this());
  std::vector<std::vector<std::string>> out;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::vector<std::string> row;
    for (auto& f : rs->Fields()) row.push_back(f.Value().IsNull() ? "<null>" : f.Value().ToString());
    out.push_back(row);
  }
  return out;
}

// Every case on a connection made by `open` (a new, open connection each call).
template <class Open>
void RunExportCases(Open open) {
  auto db = PvDatabase::Create();
  using V = std::vector<std::string>;
  // Naming: a blank first title, two Amounts, two title lines, symbols, a
  // reserved word, a header of dropped characters only, a fixed column's name.
  auto rep = ReportOf(Col(1, "") + Col(2, "Amount") + Col(3, "Amount") + Col(4, "Jan|2024") + Col(5, "% of Income") +
                          Col(6, "Days > 30") + Col(7, "Memo") + Col(8, "---") + Col(9, "RowType") + Col(10, "Date"),
                      "<TextRow rowNumber=\"1\" value=\"Heading\"/>"
                      "<DataRow rowNumber=\"2\"><RowData rowType=\"customer\" value=\"Acme:Job 1\"/>"
                      "<ColData colID=\"2\" value=\"10.00\"/><ColData colID=\"7\" value=\"why? it\xE2\x80\x98s\"/>"
                      "<ColData colID=\"8\" value=\"dropped\"/><ColData colID=\"9\" value=\"after\"/>"
                      "<ColData colID=\"10\" value=\"" + std::string(300, 'x') + "\"/></DataRow>"
                      "<TotalRow rowNumber=\"3\"><ColData colID=\"3\" value=\"20.00\"/></TotalRow>");
  {
    auto c = open();
    EXPECT_EQ(db->SaveReportData("Sales by Customer", *rep, c), 0);
    EXPECT_EQ(c->State(), ado::adStateClosed);
  }
  auto c = open();
  EXPECT_EQ(ColumnNames(*c, "salesbycustomer"),
            (V{"HEADER", "AMOUNT", "AMOUNT0", "JAN2024", "PER_OFINCOME", "DAYSGT_30", "MEMOS", "ROWTYPE0", "DATES", "ROWTYPE",
               "ROWDATATYPE", "ROWDATAVALUE"}));
  auto rows = Rows(*c, "salesbycustomer");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (V{"Heading", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "TEXT",
                        "<null>", "<null>"}));
  EXPECT_EQ(rows[1][1], "10.00");
  EXPECT_EQ(rows[1][6], "why  it's");
  EXPECT_EQ(rows[1][7], "after");
  EXPECT_EQ(rows[1][8], std::string(255, 'x'));
  EXPECT_EQ(rows[1][9], "DATA");
  EXPECT_EQ(rows[1][10], "customer");
  EXPECT_EQ(rows[1][11], "Acme:Job 1");
  EXPECT_EQ(rows[2][2], "20.00");
  EXPECT_EQ(rows[2][9], "TOTAL");

  // Fixed field names, and a report without rows: the table with its columns, empty.
  auto empty = ReportOf(Col(1, "Date") + Col(2, "Memo"), "");
  EXPECT_EQ(db->SaveReportData("empty report", *empty, open(), true), 0);
  EXPECT_EQ(ColumnNames(*c, "emptyreport"), (V{"FDATE", "FMEMO", "ROWTYPE", "ROWDATATYPE", "ROWDATAVALUE"}));
  EXPECT_TRUE(Rows(*c, "emptyreport").empty());

  // Titles with quotes and brackets of every kind (customer or class names
  // as column titles) become columns, quoted with the quote doubled.
  auto quoted = ReportOf(Col(1, "Name") + Col(2, "O'Brien \"Jr\"") + Col(3, "[Main]") + Col(4, "a]b") + Col(5, "x`y"),
                         "<DataRow rowNumber=\"1\"><ColData colID=\"1\" value=\"n\"/><ColData colID=\"2\" value=\"2\"/>"
                         "<ColData colID=\"3\" value=\"3\"/><ColData colID=\"4\" value=\"4\"/>"
                         "<ColData colID=\"5\" value=\"5\"/></DataRow>");
  EXPECT_EQ(db->SaveReportData("quoted", *quoted, open()), 0);
  EXPECT_EQ(ColumnNames(*c, "quoted"),
            (V{"NAME", "OBRIEN\"JR\"", "[MAIN]", "A]B", "X`Y", "ROWTYPE", "ROWDATATYPE", "ROWDATAVALUE"}));
  EXPECT_EQ(Rows(*c, "quoted"), (std::vector<V>{{"n", "2", "3", "4", "5", "DATA", "<null>", "<null>"}}));

  // A failure keeps what was there and leaves no table behind: a title no
  // database takes as a name (a control character; a long one is cut to
  // what every kind takes) before anything is made, and a view holding
  // the report's name (at the last step, the rename).
  auto tablesNow = [&] {
    auto names = c->TableNames();
    for (auto& n : names) n = platform::ToLower(n);
    return names;
  };
  const auto before = tablesNow();
  auto bad = ReportOf(Col(1, "Name") + Col(2, "x\x7fy"),
                      "<DataRow rowNumber=\"1\"><ColData colID=\"1\" value=\"x\"/></DataRow>");
  try {
    db->SaveReportData("Sales by Customer", *bad, open());
    ADD_FAILURE() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_NE(e.Description.find("(Module Name: SaveReportData - Report Name:SALESBYCUSTOMER)"), std::string::npos)
        << e.Description;
  }
  EXPECT_EQ(Rows(*c, "salesbycustomer").size(), 3u);
  c->Execute("CREATE VIEW viewed AS SELECT * FROM " + c->QuoteIdentifier("salesbycustomer"));
  EXPECT_THROW(db->SaveReportData("viewed", *empty, open()), platform::ComponentError);
  EXPECT_EQ(Rows(*c, "viewed").size(), 3u);
  EXPECT_EQ(tablesNow(), before);
  c->Execute("DROP VIEW viewed");

  // A second export replaces the table; a view over it reads the new rows,
  // and a user's own tables named like a replacement's helpers stay.
  for (const char* own : {"salesbycustomer_kvnew", "salesbycustomer_kvold"})
    c->Execute("CREATE TABLE " + c->QuoteIdentifier(own) + " (Keep VARCHAR(10))");
  c->Execute("INSERT INTO salesbycustomer_kvnew (Keep) VALUES ('mine')");
  c->Execute("CREATE VIEW salesview AS SELECT RowType FROM " + c->QuoteIdentifier("salesbycustomer"));
  EXPECT_EQ(db->SaveReportData("Sales by Customer", *quoted, open()), 0);
  EXPECT_EQ(ColumnNames(*c, "salesbycustomer").front(), "NAME");
  EXPECT_EQ(Rows(*c, "salesview"), (std::vector<V>{{"DATA"}}));
  EXPECT_EQ(Rows(*c, "salesbycustomer_kvnew"), (std::vector<V>{{"mine"}}));
  EXPECT_TRUE(c->TableExists("salesbycustomer_kvold"));
  c->Execute("DROP VIEW salesview");

  // Names of the sync database's own tables, blank names, and a table that
  // no export made are refused, and the table stays.
  c->Execute("CREATE TABLE mine (Keep VARCHAR(10))");
  for (const char* name : {"customer", "Invoice Line Detail", "history", "error_table", "  ", "Check", "DataExtDetail",
                           "Host", "TxnDeleted", "mine"}) {
    SCOPED_TRACE(name);
    try {
      db->SaveReportData(name, *empty, open());
      ADD_FAILURE() << "no error";
    } catch (const platform::ComponentError& e) {
      EXPECT_TRUE(e.Number == err::kReportTableIsSyncTable || e.Number == err::kReportTableNameBlank ||
                  e.Number == err::kReportTableNotReport)
          << e.Description;
    }
  }
  EXPECT_EQ(ColumnNames(*c, "mine"), (V{"KEEP"}));
}

}  // namespace PavimoDB60::reportexport
