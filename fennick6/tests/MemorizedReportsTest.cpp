// The memorized-reports list and its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fennick6/MemorizedReports.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"

namespace Fennick6 {
namespace {

// Binary mode keeps "\r\n" as stored, so the comparisons below work on the exact bytes. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it. An existing file is replaced.
void Write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Zero means that f finished without an error. An exception of another type is not caught here and
// fails the test.
platform::ErrNum ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::ComponentError& e) {
    return e.Number;
  }
  return 0;
}

const std::string kPl =
    "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard</GeneralSummaryReportType>"
    "</GeneralSummaryReportQueryRq>";
// The name inside holds an escaped ampersand, so comparing the reloaded XML with this text shows
// that a request is neither unescaped nor escaped twice.
const std::string kList =
    "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
    "<ReportEntityFilter><FullName>A &amp; B</FullName></ReportEntityFilter></GeneralDetailReportQueryRq>";

TEST(MemorizedReports, FileRoundTripKeepsNamesOrderAndRequests) {
  auto path = (platform::testing::TestDir() / kMemorizedReportsFile).string();
  auto list = MemorizedReports::Create();
  list->SaveDefinitions(path);
  EXPECT_EQ(ReadAll(path), "<MemorizedReports>\r\n</MemorizedReports>\r\n");
  list->LoadDefinitions(path);
  EXPECT_EQ(list->Count(), 0);

  list->Add("Profit & <Loss>", kPl);
  list->Add("Caf\xC3\xA9 list", kList);
  EXPECT_EQ(ErrorOf([&] { list->Add("CAFÉ LIST", kPl); }), 0);  // another letter case of é is another name
  EXPECT_EQ(ErrorOf([&] { list->Add("profit & <loss>", kPl); }), platform::vb::kKeyAlreadyExists);
  // Takes out the third entry again; the count of two and the positions checked after the reload
  // depend on it.
  list->Remove("CAFÉ LIST");
  list->SaveDefinitions(path);
  EXPECT_NE(ReadAll(path).find("<ReportName>\r\nProfit &amp; &lt;Loss&gt;\r\n</ReportName>"), std::string::npos);

  auto back = MemorizedReports::Create();
  back->LoadDefinitions(path);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->Item(platform::Variant(1))->Name, "Profit & <Loss>");
  EXPECT_EQ(back->Item(platform::Variant(1))->XML, kPl);
  // Lookup ignores the case of plain letters: "café LIST" finds "Café list", since the é itself is
  // the same letter in both.
  EXPECT_EQ(back->Item(platform::Variant(std::string("café LIST")))->XML, kList);
  back->Remove("café list");  // Remove matches case exactly
  EXPECT_EQ(back->Count(), 2);
  // An unknown name and a position past the end raise different errors; with two entries, 3 is the
  // first position out of range.
  EXPECT_EQ(ErrorOf([&] { back->Item(platform::Variant(std::string("nothing"))); }), platform::vb::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { back->Item(platform::Variant(3)); }), platform::vb::kSubscriptOutOfRange);

  // A file another writer left in Windows-1252 reads back as written.
  Write(path, "<MemorizedReports><Report><ReportName>Caf\xE9</ReportName><XML>" + kPl + "</XML></Report></MemorizedReports>");
  // The list still holds two reports here. Finding the new name at position 1 shows that a load
  // replaces the entries instead of appending to them.
  back->LoadDefinitions(path);
  EXPECT_EQ(back->Item(platform::Variant(1))->Name, "Caf\xC3\xA9");

  // By name, as the task engine calls it.
  auto byName = platform::ClassFactory::Instance().Create("Fennick6.Memorizedreports");
  ASSERT_TRUE(byName);
  auto d = std::dynamic_pointer_cast<platform::Dispatchable>(byName);
  d->Invoke("loaddefinitions", platform::DispatchArgs({platform::Variant(path)}));
  // Only C, A and F differ in case from the stored name, so the lookup succeeds; the accented
  // letter is given in its stored form.
  auto item = d->Invoke("Item", platform::DispatchArgs({platform::Variant(std::string("CAF\xC3\xA9"))}));
  EXPECT_EQ(platform::CallByName(item, "xml").ToString(), kPl);
}

TEST(MemorizedReports, AFileThatCannotBeReadIsNeverSavedOver) {
  auto dir = platform::testing::TestDir();
  auto declared = (dir / "declared.xml").string();
  // This text is well-formed, yet the declaration before the root is enough for the load to take
  // nothing from it, just as with the malformed file.
  const std::string withDeclaration =
      "<?xml version=\"1.0\"?>\r\n<MemorizedReports><Report><ReportName>A</ReportName><XML>" + kPl + "</XML></Report></MemorizedReports>";
  Write(declared, withDeclaration);
  auto malformed = (dir / "malformed.xml").string();
  Write(malformed, "<MemorizedReports><Report><ReportName>A</ReportName>");
  for (const auto& path : {declared, malformed}) {
    SCOPED_TRACE(path);
    auto before = ReadAll(path);
    auto list = MemorizedReports::Create();
    list->LoadDefinitions(path);
    // The load itself raises nothing and leaves an empty list; the refusal comes only at the save,
    // even after a report has been added.
    EXPECT_EQ(list->Count(), 0);
    list->Add("B", kPl);
    EXPECT_EQ(ErrorOf([&] { list->SaveDefinitions(path); }), platform::vb::kPathFileAccessError);
    EXPECT_EQ(ReadAll(path), before);
  }
  // A missing file loads empty and may be written.
  auto fresh = (dir / "fresh.xml").string();
  auto list = MemorizedReports::Create();
  list->LoadDefinitions(fresh);
  list->Add("C", kPl);
  list->SaveDefinitions(fresh);
  EXPECT_FALSE(std::filesystem::exists(fresh + ".tmp"));
  // Duplicate names in a file stop the load at the second.
  Write(fresh, "<MemorizedReports><Report><ReportName>X</ReportName></Report><Report><ReportName>x</ReportName></Report>"
               "</MemorizedReports>");
  EXPECT_EQ(ErrorOf([&] { list->LoadDefinitions(fresh); }), platform::vb::kKeyAlreadyExists);
  // "X" and "x" are the same key. The first one stays in the list, while "C" from the earlier
  // steps is gone.
  EXPECT_EQ(list->Count(), 1);
}

}  // namespace
}  // namespace Fennick6
