/*
 * Tests the selection of tables to refresh without a window, from the sorted table names through
 * toggling and Ok to the XML file and back. The user interface and the table names are set in the
 * shared globals first, because the selection takes its rows from the names and reports a refused
 * Ok through the interface. The second test feeds the reader malformed files and one with loose
 * permissions, and expects an error each time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/runtime/ComponentError.h"

using namespace dunmere_rt;

namespace {
std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line reads it.
void Write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
}  // namespace

TEST(RefreshTables, TheFileByteForByteAndBack) {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  // Deliberately out of order: the rows become account, bill, customer, invoice.
  G().gTableNames = {"invoice", "bill", "customer", "account"};
  RefreshTableSelection sel;
  sel.Load();
  ASSERT_EQ(sel.Rows().size(), 4u);
  EXPECT_EQ(sel.Rows()[0].name, "account");  // sorted
  EXPECT_FALSE(sel.Ok());  // nothing ticked
  EXPECT_EQ(ui->shown.back().text, "Please select a select table from the list.");
  EXPECT_FALSE(std::filesystem::exists(RefreshTableFilePath()));

  // ToggleRow counts from 1 while Rows() is indexed from 0, so 1, 3 and 4 tick account, customer
  // and invoice.
  sel.ToggleRow(1);
  sel.ToggleRow(3);
  sel.ToggleRow(4);
  ASSERT_TRUE(sel.Ok());
  EXPECT_EQ(ReadAll(RefreshTableFilePath()),
            "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
            "<!--Please do not delete this file -->\r\n"
            "<!--Tables selected for refresh -->\r\n"
            "<DUNRT>\r\n"
            "<Tables>\r\n"
            "<TableName>account</TableName>\r\n"
            "<TableName>customer</TableName>\r\n"
            "<TableName>invoice</TableName>\r\n"
            "</Tables>\r\n"
            "</DUNRT>\r\n");
  struct stat st {};
  ::stat(RefreshTableFilePath().c_str(), &st);
  // The mask 077 covers the group and other bits; zero means that the owner alone has access.
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(ReadRefreshTableFile(RefreshTableFilePath()), (std::vector<std::string>{"account", "customer", "invoice"}));

  // Case does not matter; a name outside the catalogue ticks nothing.
  Write(RefreshTableFilePath(), RefreshTableFileText({"Invoice", "NoSuchTable"}));
  // A fresh selection carries no ticks over, so what is ticked after Load comes from the file
  // alone.
  RefreshTableSelection again;
  again.Load();
  for (auto& r : again.Rows()) EXPECT_EQ(r.ticked, r.name == "invoice") << r.name;
  // This name is replaced by another one in capitals, while "bill" passes through with its case
  // kept.
  EXPECT_EQ(ScheduledRefreshName("BillPaymentCheck"), "BILLPAYMENT");
  EXPECT_EQ(ScheduledRefreshName("bill"), "bill");
}

TEST(RefreshTables, AFileThatDoesNotReadOrThatOthersCanChangeIsRefused) {
  std::string path = RefreshTableFilePath();
  struct Case {
    // The first text lacks the closing DUNRT tag. The second is well formed but has a comment
    // where the reader expects an element.
    const char* text;
    const char* reasonPart;
  } cases[] = {
      {"<DUNRT><Tables><TableName>bill</TableName></Tables>", " File Read: "},
      {"<DUNRT><!--x--><Tables><TableName>bill</TableName></Tables></DUNRT>", "not an element. File Read: "},
  };
  for (auto& c : cases) {
    Write(path, c.text);
    ::chmod(path.c_str(), 0600);
    try {
      ReadRefreshTableFile(path);
      // Reached only when the read did not raise, so a bad text that is accepted counts as a
      // failure.
      ADD_FAILURE() << c.text;
    } catch (const platform::ComponentError& e) {
      EXPECT_NE(e.Description.find(c.reasonPart), std::string::npos) << e.Description;
      EXPECT_NE(e.Description.find(path), std::string::npos);
      EXPECT_EQ(e.Source, "Dunmere Real Time");
    }
  }
  // The text is good this time, so the refusal can only come from mode 0622, which lets the group
  // and others write.
  Write(path, RefreshTableFileText({"bill"}));
  ::chmod(path.c_str(), 0622);
  EXPECT_THROW(ReadRefreshTableFile(path), platform::ComponentError);
}
