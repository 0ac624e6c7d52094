// The configuration file: a save read back whole, the reader's tolerance as a
// table, a partial load that refuses to save, values that would break the
// file, and secrets that never reach the disk in clear.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvEngine.h"
#include "Corvalt/CvErrors.h"
#include "Corvalt/CvExtension.h"
#include "Corvalt/CvFile.h"
#include "Corvalt/CvGlobals.h"
#include "Corvalt/CvQBFile.h"
#include "Corvalt/CvTask.h"
#include "Corvalt/CvText.h"
#include "CvTestUtil.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

namespace Corvalt {
namespace {

using testing::ErrorOf;
using testing::ReadFile;
using testing::WriteFile;

// The spaces around the equals sign of Version and the closing CR LF match what the first test
// expects of a saved file. Callers supply just the child elements, which may be broken on purpose.
std::string Wrap(const std::string& body) { return "<CorvaltConfig Version = \"1.0\">" + body + "</CorvaltConfig>\r\n"; }

// Builds the configuration that the round trip and the two-process test share: one database of
// each type from 1 to 4 and three tasks, one a refresh, one a report and one run by an extension.
// Nothing is saved here; the caller does that. Each secret holds "p@ss" or "hunter2", so a search
// of the file for those two texts shows whether one was written in clear.
std::shared_ptr<CvConfig> Filled() {
  auto c = CvConfig::Create();
  c->SetTraceRefresh(true);
  c->SetTraceReports(true);
  auto f = c->QBFiles()->Add("/data/Rock Castle.QBW");
  f->SetCompanyName("Rock Castle");
  f->SetCompanyType("US");
  f->SetQBXmlVersion(6.1f);
  struct Db {
    const char* name;
    int type;
    const char* server;
  } dbs[] = {{"Books", 1, ""}, {"My", 2, "db.local"}, {"Ms", 3, "sql;1"}, {"Ora", 4, "orcl"}};
  for (auto& d : dbs) {
    auto db = c->Databases()->Add(d.name);
    db->SetDBTypeNumber(d.type);
    db->SetDBName(d.type == 1 ? "/data/books.mdb" : "qb");
    db->SetDBServer(d.server);
    db->SetDBUser(d.type == 1 ? "" : "sync");
    // The semicolon and the quote are characters that matter in a connection string. The name at
    // the end makes each password different, for example p@ss;w"rd-Ora, so passwords swapped
    // between databases would be noticed.
    db->SetDBPassword(d.type == 1 ? "" : "p@ss;w\"rd-" + std::string(d.name));
    db->SetDBPort(d.type == 2 ? "3306" : "");
    db->SetDBFormat("US");
  }
  c->Databases()->Item("Ms")->SetOverrideConnectionString("Provider=sqloledb;Data Source=x;Password=hunter2");
  auto e = c->Extensions()->Add("Export");
  e->SetDescription("R&D <export>");
  e->SetRunProgId("Acme.Export");
  e->SetConfigProgId("Acme.ExportConfig");
  e->SetUsesDB(true);
  e->SetLogFileUsage(cvLogFileUsagePerTask);
  // The bytes are the euro sign in UTF-8, so the round trip also covers a name outside ASCII.
  auto t = c->Tasks()->Add("Nightly \xE2\x82\xAC");
  t->SetQBFile("/data/Rock Castle.QBW");
  t->SetDatabaseName("My");
  t->SetOperation(cvOperRefresh);
  t->SetRepeatUnits(cvRptDaily);
  t->SetRepeatInterval(1);
  t->SetStartTime(platform::OleDate::FromParts(2007, 3, 14, 2, 5, 9));
  // The first entry is an empty placeholder that TableCount leaves out: these four entries count
  // as 3 tables.
  t->SetTables({"", "Customer", "Invoice", "check"});
  auto r = c->Tasks()->Add("Report");
  r->SetOperation(cvOperReport);
  r->SetReportXML("<GeneralSummaryReportQueryRq><Type>ProfitAndLoss</Type></GeneralSummaryReportQueryRq>");
  r->SetReportTable("pnl");
  r->SetDisabled(true);
  auto x = c->Tasks()->Add("Ext");
  x->SetExtensionName("Export");
  // Set to a report on purpose. Because the task has an extension name, the file is expected to
  // hold operation 6, and the loaded task to answer cvOperExtension.
  x->SetOperation(cvOperReport);
  x->SetParameters("<Parameters><Folder>/out</Folder></Parameters>");
  return c;
}

// Works in three steps: save and look at the raw text, change the saved object in memory, then
// load a second object and compare the two. The raw text is checked as well because a fault shared
// by the writer and the reader would cancel out in a round trip.
TEST(CvConfig, SaveThenLoadGivesTheSameConfigurationAndNoSecretOnDisk) {
  auto saved = Filled();
  // Marked dirty by hand, so that the Dirty check after Save shows that saving clears the mark.
  saved->SetDirty(true);
  EXPECT_EQ(saved->Save(), 0);
  EXPECT_FALSE(saved->Dirty());
  std::string text = ReadFile(saved->ConfigPath());
  // The first line feed must also be the last character, which rules out any line break inside the
  // file.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, ended by CR LF";
  EXPECT_TRUE(text.starts_with("<CorvaltConfig Version = \"1.0\"><TraceRefresh>True</TraceRefresh>"
                               "<TraceUpdate>False</TraceUpdate><TraceReports>True</TraceReports><QBFiles><QBFile>"
                               "<CompanyName>Rock Castle</CompanyName>"))
      << text;
  // The version is held as a float, and 6.1 has no exact binary form. The text must be the short
  // 6.1 and not a long expansion, and a whole number such as 7 gets no decimals.
  EXPECT_NE(text.find("<QBXmlVersion>6.1</QBXmlVersion>"), std::string::npos);
  EXPECT_EQ(cvtext::SingleText(7.0f), "7");
  EXPECT_NE(text.find("<StartTime>3/14/2007 2:05:09 AM</StartTime>"), std::string::npos);
  EXPECT_NE(text.find("<Task Name = \"Ext\"><QBFile></QBFile><DatabaseName></DatabaseName><Operation>6</Operation>"),
            std::string::npos);
  // The common start of the three passwords is enough to find any of them. The kvprot1: prefix
  // looked for below marks a protected value.
  EXPECT_EQ(text.find("p@ss"), std::string::npos);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("kvprot1:"), std::string::npos);

  // Switched off in memory and not saved, so the True values expected after Load must come from
  // the file.
  saved->SetTraceRefresh(false);
  saved->SetTraceReports(false);
  auto c = CvConfig::Create();
  EXPECT_EQ(c->Load(), 0) << c->LoadError();
  // Filled never sets this value, yet a load of the saved file must give 15, while the empty file
  // in the table of the next test gives 0.
  EXPECT_EQ(c->KeepAlive(), 15);
  EXPECT_TRUE(c->TraceRefresh());
  EXPECT_FALSE(c->TraceQEV());
  EXPECT_TRUE(c->TraceReports());
  // Items are found by key without regard to letter case, here with a path in other capitals.
  // ItemFromName below is stricter and finds nothing for the lower-case name.
  auto f = c->QBFiles()->Item("/DATA/rock castle.qbw");
  EXPECT_EQ(f->CompanyName(), "Rock Castle");
  EXPECT_FLOAT_EQ(f->QBXmlVersion(), 6.1f);
  EXPECT_FALSE(c->QBFiles()->ItemFromName("rock castle"));
  ASSERT_EQ(c->Databases()->Count(), 4u);
  // Compares through the getters, so the passwords must have been opened again after loading. For
  // "Ms" the connection string also covers the override, which holds a secret of its own.
  for (auto& db : *saved->Databases()) {
    auto back = c->Databases()->Item(db->Name());
    EXPECT_EQ(back->DBType(), db->DBType());
    EXPECT_EQ(back->DBPassword(), db->DBPassword());
    EXPECT_EQ(back->ConnectionString(), db->ConnectionString());
    EXPECT_EQ(back->DBFormat(), "US");
  }
  auto e = c->Extensions()->Item("export");
  EXPECT_EQ(e->Description(), "R&D <export>");
  EXPECT_TRUE(e->UsesDB());
  EXPECT_FALSE(e->UsesQB());
  EXPECT_EQ(e->LogFileUsage(), cvLogFileUsagePerTask);
  auto t = c->Tasks()->Item("nightly \xE2\x82\xAC");
  // Positions start at 1, so this is the first task added. The handle has to survive the file,
  // because GetTaskName finds tasks by it.
  EXPECT_EQ(t->Handle(), saved->Tasks()->Item(1)->Handle());
  EXPECT_EQ(t->StartTime(), platform::OleDate::FromParts(2007, 3, 14, 2, 5, 9));
  EXPECT_EQ(t->Tables(), (std::vector<std::string>{"", "Customer", "Invoice", "check"}));
  // The empty first entry comes back too, or the list would shift by one; the count still leaves
  // it out.
  EXPECT_EQ(t->TableCount(), 3);
  auto r = c->Tasks()->Item("Report");
  EXPECT_EQ(r->ReportXML(), saved->Tasks()->Item("Report")->ReportXML());
  EXPECT_EQ(r->ReportTable(), "pnl");
  EXPECT_TRUE(r->Disabled());
  EXPECT_EQ(r->TableCount(), 0);
  auto x = c->Tasks()->Item("Ext");
  EXPECT_EQ(x->Operation(), cvOperExtension);
  EXPECT_EQ(x->Parameters(), "<Parameters><Folder>/out</Folder></Parameters>");
  EXPECT_EQ(x->ReportTable(), "");
}

// Each row gives a file, whether Load must report an error, and a check on what the object holds
// afterwards. Load does not roll back: what was read before the fault stays, and what follows the
// fault is absent. The rows that stop therefore look for items on either side of it.
TEST(CvConfig, TheReaderToleratesWhatTheFileMayHoldAndStopsWhereItCannot) {
  struct Case {
    const char* name;
    std::string file;
    bool stops;
    std::function<void(CvConfig&)> check;
  } cases[] = {
      {"several lines", "<CorvaltConfig Version=\"1.0\">\r\n  <Tasks>\r\n    <Task Name=\"A\">\r\n"
                        "      <Operation>1</Operation>\r\n    </Task>\r\n  </Tasks>\r\n</CorvaltConfig>\r\n",
       false, [](CvConfig& c) { EXPECT_EQ(c.Tasks()->Item("A")->Operation(), 1); }},
      {"empty file", "", false, [](CvConfig& c) { EXPECT_EQ(c.KeepAlive(), 0); }},
      {"missing Extensions", Wrap("<Tasks></Tasks>"), false,
       [](CvConfig& c) { EXPECT_TRUE(c.Extensions()->ItemExists("Kept")); }},
      {"Disabled TRUE, true and 1",
       Wrap("<Tasks><Task Name=\"A\"><Disabled>TRUE</Disabled></Task><Task Name=\"B\"><Disabled>true</Disabled>"
            "</Task><Task Name=\"C\"><Disabled>1</Disabled></Task></Tasks>"),
       false,
       [](CvConfig& c) {
         // Disabled is true for the word "true" in any letter case and false for 1, without an
         // error. TraceRefresh is read by another rule: 1 is true there, and "yes" stops the load.
         EXPECT_TRUE(c.Tasks()->Item("A")->Disabled());
         EXPECT_TRUE(c.Tasks()->Item("B")->Disabled());
         EXPECT_FALSE(c.Tasks()->Item("C")->Disabled());
       }},
      {"TraceRefresh 1", Wrap("<TraceRefresh>1</TraceRefresh>"), false,
       [](CvConfig& c) { EXPECT_TRUE(c.TraceRefresh()); }},
      {"TraceRefresh yes", Wrap("<TraceRefresh>yes</TraceRefresh><Tasks><Task Name=\"A\"/></Tasks>"), true,
       [](CvConfig& c) { EXPECT_FALSE(c.Tasks()->ItemExists("A")); }},
      {"empty Operation",
       Wrap("<Tasks><Task Name=\"A\"><Operation>2</Operation></Task><Task Name=\"B\"><Operation></Operation>"
            "</Task><Task Name=\"C\"/></Tasks>"),
       true,
       [](CvConfig& c) {
         // The empty Operation of B is the fault. A was read before it and stays; C comes after it
         // and is never reached. An Operation element that is missing altogether, as in other
         // rows, does no harm.
         EXPECT_TRUE(c.Tasks()->ItemExists("A"));
         EXPECT_FALSE(c.Tasks()->ItemExists("C"));
       }},
      {"duplicate database",
       Wrap("<Databases><Database Name=\"X\"><DBType>mysql</DBType></Database><Database Name=\"x\"/>"
            "<Database Name=\"Y\"/></Databases>"),
       true,
       [](CvConfig& c) {
         // "X" and "x" are the same key, so the second one stops the load. The first keeps its
         // type, and Y is not read, which leaves a count of 1. The type name is matched without
         // regard to case.
         EXPECT_EQ(c.Databases()->Item("X")->DBTypeNumber(), cvDBTypeMySQL);
         EXPECT_EQ(c.Databases()->Count(), 1u);
       }},
      {"unknown DBType reads as Access", Wrap("<Databases><Database Name=\"X\"><DBType></DBType></Database></Databases>"),
       false, [](CvConfig& c) { EXPECT_EQ(c.Databases()->Item("X")->DBType(), "Access"); }},
      {"extension name child", Wrap("<Extensions><Extension Name=\"A\"><Name>B</Name><LogFile>abc</LogFile>"
                                    "<UsesDB>1</UsesDB></Extension></Extensions>"),
       false,
       [](CvConfig& c) {
         // An Extensions section that is present replaces the collection, so "Kept" is gone; in
         // the row without that section it stays. The key comes from the Name attribute, while the
         // child element changes only the name: the item is found as "A" and calls itself "B".
         EXPECT_FALSE(c.Extensions()->ItemExists("Kept"));
         auto e = c.Extensions()->Item("A");
         EXPECT_EQ(e->Name(), "B");
         // A log file value that is not a number reads as 0 and does not stop the load. UsesDB
         // treats 1 as false, as Disabled does.
         EXPECT_EQ(e->LogFileUsage(), 0);
         EXPECT_FALSE(e->UsesDB());
       }},
      {"no tables, Parameters not so named",
       Wrap("<Tasks><Task Name=\"A\"><Tables></Tables><Other>1</Other></Task></Tasks>"), false,
       [](CvConfig& c) {
         // An empty Tables element gives a count of 0, and an element of another name is not taken
         // for the parameters.
         EXPECT_EQ(c.Tasks()->Item("A")->TableCount(), 0);
         EXPECT_EQ(c.Tasks()->Item("A")->Parameters(), "");
       }},
      {"declaration first", "<?xml version=\"1.0\"?>" + Wrap("<Tasks><Task Name=\"A\"/></Tasks>"), true,
       [](CvConfig& c) { EXPECT_FALSE(c.Tasks()->ItemExists("A")); }},
      {"Windows-1252 bytes", Wrap("<Tasks><Task Name=\"Caf\xE9 \x80\"/></Tasks>"), false,
       [](CvConfig& c) { EXPECT_TRUE(c.Tasks()->ItemExists("Caf\xC3\xA9 \xE2\x82\xAC")); }},
      {"does not parse", Wrap("<Tasks><Task Name=\"A\">"), true,
       [](CvConfig& c) { EXPECT_FALSE(c.Tasks()->ItemExists("A")); }},
  };
  for (auto& c : cases) {
    // Ends the thread's context before the new object is made, to keep one row's state out of the
    // next.
    platform::ThreadContext::EndCurrent();
    auto cfg = CvConfig::Create();
    // Added in memory before the load, to tell a collection that was replaced from one that was
    // left alone.
    cfg->Extensions()->Add("Kept");
    WriteFile(cfg->ConfigPath(), c.file);
    std::int32_t result = cfg->Load();
    EXPECT_EQ(result != 0, c.stops) << c.name << ": " << cfg->LoadError();
    c.check(*cfg);
  }
}

// The second X stops the load, so Y is in the file but not in memory. Saving at that point would
// delete Y from the file, which is why Save must refuse.
TEST(CvConfig, APartialLoadRefusesToSaveOverTheFile) {
  auto cfg = CvConfig::Create();
  std::string file = Wrap("<Databases><Database Name=\"X\"/><Database Name=\"X\"/><Database Name=\"Y\"/></Databases>");
  WriteFile(cfg->ConfigPath(), file);
  // Load returns its error number, whereas Save throws, so the call below goes through ErrorOf.
  EXPECT_EQ(cfg->Load(), platform::vb::kKeyAlreadyExists);
  std::string why;
  EXPECT_EQ(ErrorOf([&] { cfg->Save(); }, &why), kCvConfigRefused);
  EXPECT_NE(why.find("stopped early"), std::string::npos) << why;
  EXPECT_EQ(ReadFile(cfg->ConfigPath()), file);
  // Once the file is mended and read whole, saving works again.
  WriteFile(cfg->ConfigPath(), Wrap("<Databases><Database Name=\"X\"/></Databases>"));
  // A complete load lifts the refusal on the same object; no new one is needed.
  EXPECT_EQ(cfg->Load(), 0);
  EXPECT_EQ(cfg->Save(), 0);
}

// Unlike Load, LoadWhole takes over everything or nothing. After a failure the object still holds
// the earlier configuration, so it may still be saved.
TEST(CvConfig, LoadWholeKeepsTheLastGoodConfigurationAndSaysWhere) {
  auto cfg = CvConfig::Create();
  WriteFile(cfg->ConfigPath(), Wrap("<TraceRefresh>False</TraceRefresh><Tasks><Task Name=\"A\"/></Tasks>"));
  ASSERT_EQ(cfg->LoadWhole(), 0);
  // A file whose switch reads before its fault: neither the switch nor the
  // tasks read before the fault are taken over.
  WriteFile(cfg->ConfigPath(), Wrap("<TraceRefresh>True</TraceRefresh><Tasks><Task Name=\"B\"/><Task Name=\"C\">"
                                    "<RepeatUnits>hourly</RepeatUnits></Task></Tasks>"));
  // "hourly" cannot be converted to a repeat unit. The message must lead from the file to the
  // section, the task, the element and the offending text, so that a user can find the place.
  EXPECT_EQ(cfg->LoadWhole(), platform::vb::kTypeMismatch);
  EXPECT_EQ(cfg->LoadError(), "The configuration file " + cfg->ConfigPath() +
                                  " was read only in part: in Tasks: Task \"C\": element RepeatUnits (\"hourly\"): "
                                  "Type mismatch");
  EXPECT_FALSE(cfg->TraceRefresh());
  ASSERT_EQ(cfg->Tasks()->Count(), 1u);
  EXPECT_EQ(cfg->Tasks()->Item(std::size_t(1))->Name(), "A");
  EXPECT_EQ(cfg->Save(), 0);  // what it holds is whole
}

// Parameters must be empty or exactly one well-formed element named Parameters; two in a row are
// refused. The report text must be empty or a well-formed element, whose name is free. Anything
// else would be embedded in the file as it stands and could make it unreadable.
TEST(CvConfig, SaveRefusesValuesThatWouldBreakTheFile) {
  struct Case {
    const char* parameters;
    const char* reportXml;
    bool refused;
  } cases[] = {
      {"<Parameters><A>1</A></Parameters>", "", false},
      {"<Other/>", "", true},
      {"<Parameters>", "", true},
      {"<Parameters/><Parameters/>", "", true},
      {"", "<ReportQueryRq/>", false},
      {"", "<ReportQueryRq>", true},
      {"", "text", true},
  };
  for (auto& c : cases) {
    auto cfg = CvConfig::Create();
    auto t = cfg->Tasks()->Add("Weekly R&D");
    t->SetParameters(c.parameters);
    t->SetReportXML(c.reportXml);
    std::string why;
    platform::ErrNum err = ErrorOf([&] { cfg->Save(); }, &why);
    EXPECT_EQ(err != 0, c.refused) << c.parameters << c.reportXml;
    if (c.refused) {
      EXPECT_EQ(err, kCvConfigRefused);
      // The message must name the task as it was typed, with a plain ampersand and not its XML
      // escape.
      EXPECT_NE(why.find("\"Weekly R&D\""), std::string::npos) << why;
    }
  }
}

// A password typed into the file by hand is accepted as it is, and the next save replaces it with
// its protected form.
TEST(CvConfig, ClearSecretsAreProtectedAtTheNextSaveAndABadOneNamesTheDatabase) {
  auto cfg = CvConfig::Create();
  WriteFile(cfg->ConfigPath(),
            Wrap("<Databases><Database Name=\"Old\"><DBType>MySQL</DBType><DBPassword>plain-pw</DBPassword>"
                 "</Database></Databases>"));
  ASSERT_EQ(cfg->Load(), 0);
  EXPECT_EQ(cfg->Databases()->Item("Old")->DBPassword(), "plain-pw");
  cfg->Save();
  EXPECT_EQ(ReadFile(cfg->ConfigPath()).find("plain-pw"), std::string::npos);

  // A protected value copied under another element does not open.
  std::string text = ReadFile(cfg->ConfigPath());
  // 12 is the length of the opening tag, so the position is that of the first character of the
  // protected value.
  auto at = text.find("<DBPassword>") + 12;
  std::string value = text.substr(at, text.find("</DBPassword>") - at);
  WriteFile(cfg->ConfigPath(),
            Wrap("<Databases><Database Name=\"Moved\"><OverrideConnectionString>" + value +
                 "</OverrideConnectionString></Database></Databases>"));
  auto other = CvConfig::Create();
  // The error must name the database and must not give away the secret.
  EXPECT_EQ(other->Load(), kCvSecretUnreadable);
  EXPECT_NE(other->LoadError().find("\"Moved\""), std::string::npos) << other->LoadError();
  EXPECT_EQ(other->LoadError().find("plain-pw"), std::string::npos);
}

// Load and Save both report permission denied while another holder has the file.
TEST(CvConfig, AFileHeldElsewhereIsRefusedWith70AfterTheWaits) {
  auto cfg = CvConfig::Create();
  cfg->Tasks()->Add("A");
  cfg->Save();
  // Sets the clock to a fixed date, so that the time spent waiting can be compared exactly: Save
  // must give up after 1900 milliseconds on this clock.
  platform::Clock::SetDate(platform::OleDate::FromParts(2007, 3, 14, 2, 5, 9));
  auto start = platform::Clock::Now();
  {
    FileLock held(cfg->ConfigPath());
    EXPECT_EQ(ErrorOf([&] { cfg->Save(); }), platform::vb::kPermissionDenied);
    EXPECT_EQ(platform::Clock::Now() - start, std::chrono::milliseconds(1900));
    auto other = CvConfig::Create();
    EXPECT_EQ(other->Load(), platform::vb::kPermissionDenied);
    // The load failed, so this object never read the file. Save gives the refusal and not the
    // permission error, although the file is still held.
    EXPECT_EQ(ErrorOf([&] { other->Save(); }), kCvConfigRefused);
  }
  // The lock ended with the block above, and the failed attempt has not spoiled the object.
  EXPECT_EQ(cfg->Save(), 0);
}

// A plain Save from the browser object would write its older copy and drop task B. Update avoids
// this by applying the change to the current content of the file.
TEST(CvConfig, UpdatesOfTwoObjectsBothReachTheFile) {
  auto engine = CvConfig::Create();
  auto browser = CvConfig::Create();
  engine->Tasks()->Add("A");
  engine->Save();
  ASSERT_EQ(browser->Load(), 0);
  // The engine adds a task after the browser read the file; the browser's
  // Add runs on the file as it is then, so neither change is lost.
  engine->Update([](CvConfig& c) { c.Tasks()->Add("B"); });
  browser->Update([](CvConfig& c) {
    auto db = c.Databases()->Add("New");
    db->SetDBTypeNumber(cvDBTypeAccess);
  });
  // A third object reads the result, so the checks depend on the file and not on what the other
  // two hold in memory.
  auto check = CvConfig::Create();
  ASSERT_EQ(check->Load(), 0);
  EXPECT_TRUE(check->Tasks()->ItemExists("A"));
  EXPECT_TRUE(check->Tasks()->ItemExists("B"));
  EXPECT_TRUE(check->Databases()->ItemExists("New"));
}

// Runs Update from two processes at the same time. If reading, changing and writing were not one
// step under a lock, one process could overwrite a task the other had just added, and the final
// count would fall short.
TEST(CvConfig, TwoProcessesAddingAtOnceLoseNothing) {
  auto first = Filled();
  first->Save();
  constexpr int kAdds = 50;
  // Each addition uses a new object that has loaded nothing, so Update itself must fetch the file.
  // The prefix and number keep the names unique, from child0 to child49 and parent0 to parent49.
  auto add = [](const char* who) {
    for (int i = 0; i < kAdds; ++i)
      CvConfig::Create()->Update([&](CvConfig& c) { c.Tasks()->Add(std::string(who) + platform::IntToText(i)); });
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must not return into the test runner, or it would go on with the remaining tests. It
  // leaves through _exit, which skips exit handlers and stream buffers copied from the parent, and
  // an exception becomes exit code 1.
  if (child == 0) {
    int rc = 0;
    try {
      add("child");
    } catch (...) {
      rc = 1;
    }
    ::_exit(rc);
  }
  add("parent");
  int status = 0;
  // Waits for the child before reading, as its additions could otherwise still be under way.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto c = CvConfig::Create();
  ASSERT_EQ(c->Load(), 0);
  // The three tasks of Filled plus 50 from each process make 103.
  EXPECT_EQ(c->Tasks()->Count(), 3u + 2 * kAdds);
  EXPECT_EQ(c->Databases()->Count(), 4u);
  // The password has been through a hundred rewrites by then and must still open to the same text.
  EXPECT_EQ(c->Databases()->Item("Ora")->DBPassword(), "p@ss;w\"rd-Ora");
  EXPECT_EQ(ReadFile(c->ConfigPath()).find("p@ss"), std::string::npos);
}

// Creating the object by its class name needs the class factory to be filled beforehand. Start-up
// makes an empty configuration file and an engine log, but no status file.
TEST(CvGlobals, StartUpMakesTheFilesAndFindsTaskNamesByHandle) {
  auto g = std::dynamic_pointer_cast<CvGlobals>(platform::ClassFactory::Instance().Create("Corvalt.CvGlobals"));
  ASSERT_TRUE(g);
  const EngineState e = Engine();
  EXPECT_TRUE(e.configPath.ends_with("/Kelvaro/Corvalt/CvConfig.xml"));
  EXPECT_TRUE(e.statusPath.ends_with("/Kelvaro/Corvalt/CvStatus.xml"));
  EXPECT_TRUE(std::filesystem::is_regular_file(e.configPath));
  EXPECT_EQ(std::filesystem::file_size(e.configPath), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(e.engineLogPath));
  EXPECT_FALSE(std::filesystem::exists(e.statusPath));

  std::string why;
  EXPECT_EQ(ErrorOf([&] { g->GetTaskName("X"); }, &why), kCvError);
  EXPECT_EQ(why, "Invalid task handle");
  auto a = g->Config()->Tasks()->Add("A");
  auto b = g->Config()->Tasks()->Add("B");
  // Gives two tasks the same handle: the lookup must then return the first one. It also compares
  // letter case, so the lower-case handle is not found.
  b->SetHandle(a->Handle());
  EXPECT_EQ(g->GetTaskName(a->Handle()), "A");
  EXPECT_EQ(ErrorOf([&] { g->GetTaskName(platform::ToLower(a->Handle())); }), kCvError);
  EXPECT_EQ(g->CreateGUID().size(), 32u);
  // Keys ignore case, so "a" collides with "A". An unknown key and a position past the end, here 3
  // of 2, give different errors.
  EXPECT_EQ(ErrorOf([&] { g->Config()->Tasks()->Add("a"); }), platform::vb::kKeyAlreadyExists);
  EXPECT_EQ(ErrorOf([&] { g->Config()->Tasks()->Item("none"); }), platform::vb::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { g->Config()->Tasks()->Item(3); }), platform::vb::kSubscriptOutOfRange);
  // A key stays what it was when the element was added.
  a->SetName("Renamed");
  EXPECT_TRUE(g->Config()->Tasks()->ItemExists("A"));

  // An existing file, also under another letter case, is left as it is.
  platform::ThreadContext::EndCurrent();
  // Leaves only a lower-case file in the folder. Start-up must accept it and not create a second
  // one beside it, though the path it reports keeps the usual spelling.
  std::filesystem::remove(e.configPath);
  WriteFile(std::filesystem::path(e.configPath).parent_path() / "cvconfig.xml", "<x/>");
  EXPECT_EQ(Engine().configPath, e.configPath);
  EXPECT_FALSE(std::filesystem::exists(e.configPath));
  EXPECT_EQ(ReadFile(std::filesystem::path(e.configPath).parent_path() / "cvconfig.xml"), "<x/>");
}

}  // namespace
}  // namespace Corvalt
