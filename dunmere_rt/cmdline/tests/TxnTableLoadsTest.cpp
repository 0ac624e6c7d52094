// The check and journal-entry tables through the program: /GETBYDATE and
// /GETALL load each through its collection, a row per record of the company
// file and one per line, and the undeposited-funds table a row per payment
// waiting for deposit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

// One run of the program and what it must print (null: not checked).
struct LoadRun {
  std::string command;
  std::string args;  // "{db}" stands for the database
  const char* out;
};

struct TableCase {
  const char* name;
  // The records imported first: a small generated company has none of them yet.
  const char* response;
  const char* dumpType;  // the company file's records, as `qbsim dump` names them
  const char* retTag;
  const char* table;
  std::vector<std::pair<const char*, const char*>> lines;  // line table, element in the dump
  std::vector<LoadRun> runs;
};

const TableCase kTables[] = {
    {"Check",
     "<QBXML><QBXMLMsgsRs><CheckQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">"
     "<CheckRet><TxnID>CK-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking</FullName>"
     "</AccountRef><TxnDate>2023-11-01</TxnDate><Amount>30.00</Amount><ExpenseLineRet><TxnLineID>E1</TxnLineID>"
     "<AccountRef><FullName>Expenses:Rent</FullName></AccountRef><Amount>30.00</Amount></ExpenseLineRet>"
     "</CheckRet><CheckRet><TxnID>CK-2</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking"
     "</FullName></AccountRef><TxnDate>2023-11-02</TxnDate><Amount>5.00</Amount><ItemLineRet><TxnLineID>L1"
     "</TxnLineID><ItemRef><FullName>Consulting</FullName></ItemRef><Amount>5.00</Amount></ItemLineRet>"
     "</CheckRet></CheckQueryRs></QBXMLMsgsRs></QBXML>",
     "Check",
     "<CheckRet>",
     "\"check\"",
     {{"txnexpenselinedetail", "<ExpenseLineRet>"}, {"txnitemlinedetail", "<ItemLineRet>"}},
     {{"/GETBYDATE", "1999-01-01,2100-12-31,{db},OVERWRITE,Check", "Check\tPopulated\n"},
      {"/GETALL", "{db},OVERWRITE,Check", nullptr}}},
    {"JournalEntry",
     "<QBXML><QBXMLMsgsRs><JournalEntryQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">"
     "<JournalEntryRet><TxnID>JE-1</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-01</TxnDate>"
     "<JournalDebitLine><TxnLineID>L1</TxnLineID><AccountRef><FullName>Expenses:Rent</FullName></AccountRef>"
     "<Amount>30.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L2</TxnLineID><AccountRef>"
     "<FullName>Checking</FullName></AccountRef><Amount>30.00</Amount></JournalCreditLine></JournalEntryRet>"
     "<JournalEntryRet><TxnID>JE-2</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-02</TxnDate>"
     "<JournalDebitLine><TxnLineID>L3</TxnLineID><AccountRef><FullName>Expenses:Rent</FullName></AccountRef>"
     "<Amount>5.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L4</TxnLineID><AccountRef>"
     "<FullName>Checking</FullName></AccountRef><Amount>5.00</Amount></JournalCreditLine></JournalEntryRet>"
     "</JournalEntryQueryRs></QBXMLMsgsRs></QBXML>",
     "JournalEntry",
     "<JournalEntryRet>",
     "journalentry",
     {{"journaldebitlinedetail", "<JournalDebitLine>"}, {"journalcreditlinedetail", "<JournalCreditLine>"}},
     {{"/GETALL", "{db},OVERWRITE,JournalEntry", nullptr}}},
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class TxnTableLoadsTest : public ProgramRunTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TxnTableLoadsTest, EveryRecordAndLineOfTheCompanyFile) {
  const auto& c = GetParam();
  QbSim::ImportResponse(company_, c.response);
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::string dump = QbSim::Dump(company_, c.dumpType);
  const long records = Occurrences(dump, c.retTag);
  ASSERT_GT(records, 0);
  for (const auto& run : c.runs) {
    SCOPED_TRACE(run.command);
    std::string args = run.args;
    args.replace(args.find("{db}"), 4, db_);
    ProcResult r = RunProgram({run.command, args});
    ASSERT_EQ(r.status, 0) << r.err;
    if (run.out) {
      EXPECT_EQ(r.out, run.out);
    }
    EXPECT_EQ(Count(c.table), records) << r.out;
    for (const auto& [table, element] : c.lines) EXPECT_EQ(Count(table), Occurrences(dump, element)) << table;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, TxnTableLoadsTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

class UndepositedFundsTableTest : public ProgramRunTest {};

// Every received payment and sales receipt of the generated company waits
// in Undeposited Funds.
TEST_F(UndepositedFundsTableTest, GetAllLoadsEveryWaitingPayment) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const long funds = Occurrences(QbSim::Dump(company_, "ReceivePayment"), "<FullName>Undeposited Funds</FullName>") +
                     Occurrences(QbSim::Dump(company_, "SalesReceipt"), "<FullName>Undeposited Funds</FullName>");
  ASSERT_GT(funds, 0);
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,ReceivePaymentToDeposit"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("receivepaymenttodeposit"), funds) << r.out;
}

}  // namespace
}  // namespace dunmere_rt::testing
