#include <gtest/gtest.h>

#include <filesystem>

#include "mistrel/LogView.h"
#include "mistrel/MailClient.h"
#include "mistrel/Mistrel.h"
#include "mistrel/Report.h"
#include "mistrel/tests/TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testing/TestEnv.h"

namespace fs = std::filesystem;
using mistrel_test::ReadFile;
using mistrel_test::WriteFile;

namespace {
// Every expected report text starts with this; the error description follows directly after the
// last empty line.
const std::string kIntro =
    "The following is the error message and other information that would be sent to Kelvaro.\r\n\r\n"
    "Error Description: \r\n\r\n";

// A folder holding a stamped Pavimo library and nothing else.
std::vector<std::string> OnlyPavimoFolder() {
  fs::path dir = platform::testing::MakeTempDir("components");
  // The length is given because the literal holds a zero byte after the version, where a plain C
  // string would end. The 38 bytes are 7 up to the \x01, 21 for the label, 6 for "6.0.12", the
  // zero and three dots.
  WriteFile(dir / "libPavimo60.so", std::string("ELF...\x01KELVARO-FILE-VERSION:6.0.12\0...", 38));
  // The file exists but carries no stamp, and is expected to be reported as "Not found." just like
  // a library that is absent.
  WriteFile(dir / "libPavimoDB60.so", "no stamp here");
  return {dir.string()};
}
}  // namespace

TEST(ReportText, TextBodyAndContactBlock) {
  auto folders = OnlyPavimoFolder();
  struct Case {
    const char* appVer;
    bool standard;
    std::string info;
  } cases[] = {
      {"6.0  (6.0.12)", true,
       "Application version:6.0  (6.0.12)\r\nPavimo30.dll version:6.0.12\r\nPavimoDB30.dll version:Not found.\r\n"
       "Fennick version:Not found."},
      // No version: the block starts with an empty line.
      {"", true, "\r\nPavimo30.dll version:6.0.12\r\nPavimoDB30.dll version:Not found.\r\nFennick version:Not found."},
      {"1.2", false,
       "Application version:1.2\r\nPavimo20.dll version:6.0.12\r\nPavimoDB.dll version:Not found.\r\n"
       "Quorlen version:Not found."},
  };
  for (auto& c : cases) {
    // A new object per case resets the shared state, so no template or text carries over from the
    // case before.
    Mistrel::Mistrel m;
    // Must come before LoadReport, because the template decides the component names in the text.
    // The standard one lists Pavimo30.dll, PavimoDB30.dll and Fennick, the other Pavimo20.dll,
    // PavimoDB.dll and Quorlen. Both find 6.0.12 in the same library file.
    m.SetTemplate(c.standard ? 1 : 2);
    Mistrel::LoadReport("Dunmere Real Time", "Open failed", -2147217843, c.appVer, folders);
    const auto& st = Mistrel::State();
    std::string text = kIntro + "Open failed\r\n\r\nError Number: \r\n\r\n-2147217843\r\n\r\nOther Information:\r\n\r\n" + c.info;
    EXPECT_EQ(st.ReportText, text) << c.appVer;
    // The body wraps the text: a line with the application name goes before it and one line end
    // after it.
    EXPECT_EQ(st.ReportBody, "Application Name: Dunmere Real Time\r\n" + text + "\r\n");
  }
  // The libraries built beside this program carry their version.
  EXPECT_EQ(Mistrel::ComponentVersion("libPavimo60.so", Mistrel::ComponentFolders()), "6.0.12");

  // A password quoted in the message never reaches the report.
  Mistrel::LoadReport("App", "Login failed: DRIVER={MariaDB Unicode};UID=u;PWD=s3cret;", 5, "", folders);
  EXPECT_EQ(Mistrel::State().ReportText.find("s3cret"), std::string::npos);
  // The password has six characters and the mask eight, so the mask does not give away the length.
  EXPECT_NE(Mistrel::State().ReportText.find("PWD=********"), std::string::npos);

  // A field that is empty or only white space loses its whole line, label included. A field with
  // content is not trimmed: " Ann Lee " keeps both its spaces.
  struct ContactCase {
    const char *name, *phone, *email, *block;
  } contacts[] = {{"", "", "", ""},
                  {"   ", " ", "\t", ""},
                  {"", "555-0100", "", "Contact Phone#:555-0100\r\n"},
                  {" Ann Lee ", "1", "ann@example.test",
                   "Contact Name: Ann Lee \r\nContact Phone#:1\r\nEmail:ann@example.test\r\n"}};
  for (auto& c : contacts) EXPECT_EQ(Mistrel::ContactBlock(c.name, c.phone, c.email), c.block) << c.name;
}

namespace {
// GoogleTest builds a new fixture for each test, but the settings made through the object land in
// the shared state. SetUp therefore starts with a new object, which resets that state.
struct SendFixture : ::testing::Test {
  fs::path dir = platform::testing::TestDir();
  fs::path bin = platform::testing::MakeTempDir("bin");
  fs::path record = dir / "args.bin";
  fs::path attachment = dir / "files" / "dunlog.txt";
  std::unique_ptr<Mistrel::Mistrel> m;

  // One test also calls this by hand between its rounds, so it must be able to run again over its
  // own leftovers.
  void SetUp() override {
    platform::registry::SetValue(platform::registry::Root::LocalMachine, Mistrel::kSettingsKey,
                                 "DefaultSupportAddress", platform::registry::Value::Text("help@example.test"), true);
    m = std::make_unique<Mistrel::Mistrel>();
    WriteFile(attachment, "log");
    m->SetEmail("support@example.test");
    m->SetSubject("frmMain.LoadDB");
    m->SetAttachmentPath(attachment.string());   // slot 0: the missing-log text
    // This file is never created. The sending test expects no argument for it, and the error log
    // does not list it.
    m->SetAttachmentPath((dir / "gone.txt").string());
    // Neither "Logs" nor "new" exists yet, so writing the error log has to create both.
    m->SetLogPath((dir / "Logs" / "new" / "dunErrorSend.txt").string());
  }
  void Load(bool standard) {
    m->SetTemplate(standard ? 1 : 2);
    Mistrel::LoadReport("Dunmere Real Time", "LoadDB Error: File not found", 53, "6.0", OnlyPavimoFolder());
  }
};
}  // namespace

TEST_F(SendFixture, TheDesktopMailProgramGetsTheReport) {
  mistrel_test::WriteStandIn(bin, "xdg-email", record, 0);
  mistrel_test::PathGuard path(bin);
  Load(true);
  Mistrel::Contact contact{true, "  ", "555-0100", ""};
  auto outcome = Mistrel::SendReport(true, contact);
  EXPECT_TRUE(outcome.sent);
  EXPECT_TRUE(outcome.message.empty());
  const auto& st = Mistrel::State();
  // Starts with the last version line to prove that the contact block follows the component list.
  // The name is blank and the email empty, so the phone number is the only entry.
  const std::string contactTail = "\r\nFennick version:Not found.\r\n\r\n\r\nContact Information:\r\n\r\nContact Phone#:555-0100\r\n";
  // Guards the subtraction below: the sizes are unsigned, and a shorter body would wrap round to a
  // huge offset.
  ASSERT_GT(st.ReportBody.size(), contactTail.size());
  EXPECT_EQ(st.ReportBody.substr(st.ReportBody.size() - contactTail.size()), contactTail);
  // The body argument has one space in front that the stored body lacks. Of the three attachment
  // slots just the existing file is passed on, without the missing-log text and gone.txt.
  std::vector<std::string> expected = {"--utf8", "--subject", "frmMain.LoadDB", "--body", " " + st.ReportBody,
                                       "--attach", attachment.string(), "support@example.test"};
  EXPECT_EQ(mistrel_test::ReadRecordedArguments(record), expected);
  EXPECT_EQ(st.Attachments, std::vector<std::string>{""});
  // A report that was sent leaves no error log, and not even the folder for one.
  EXPECT_FALSE(fs::exists(dir / "Logs"));
}

TEST_F(SendFixture, WithoutAMailProgramTheErrorLogIsWrittenAndNamed) {
  for (bool standard : {true, false}) {
    SCOPED_TRACE(standard);
    // The first round's send emptied the attachment list, so everything is set up afresh. The log
    // of that round stays on disk, and the exact comparison below shows that the second round
    // replaces it rather than appending.
    SetUp();
    mistrel_test::PathGuard path(bin, /*only=*/true);  // no xdg-email anywhere
    Load(standard);
    auto outcome = Mistrel::SendReport(standard, {});
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.errorLogWritten);
    std::string log = (dir / "Logs" / "new" / "dunErrorSend.txt").string();
    std::string body = Mistrel::State().ReportBody;
    // Only the other template puts a heading before the body. The closing note differs between the
    // templates too.
    std::string expectedLog = std::string(standard ? "" : "[Error Description]\r\n") + body + "\r\n\r\n\r\n" +
                              "[Attachment to be included with report]\r\n\r\n" + attachment.string() + "\r\n\r\n\r\n" +
                              "Note: Please make sure to include all the file(s) noted in the Attachment\r\n" +
                              (standard ? " section of the Error Report." :
                                          "to be included with report section of the Error Report.") + "\r\n";
    EXPECT_EQ(ReadFile(log), expectedLog);
    // It names the contact: the owner's alone, as the logs beside it are.
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::string note = standard ? "An Error Log has been created and saved to:\r\n" + log +
                                      "\r\n\r\nIf you wish, please read the report and email it to help@example.test"
                                : "An Error Log has been created and saved to " + log +
                                      ". If you wish, please read the report and email it to help@example.test";
    EXPECT_EQ(outcome.message, "Unhandled exception:The desktop's mail program could not be started (xdg-email was "
                               "not found).\r\nError Report was not sent.\r\n\r\n" + note);
    EXPECT_EQ(outcome.style, 16);
    EXPECT_EQ(outcome.title, standard ? "Unexpected Error" : "");
    // A failed send empties the list as a successful one does, so the next report starts without
    // old attachments.
    EXPECT_EQ(Mistrel::State().Attachments, std::vector<std::string>{""});
  }
}

TEST_F(SendFixture, AMailProgramThatFailsAndABlankLogPath) {
  // The program starts but exits with 3, the code the message has to quote.
  mistrel_test::WriteStandIn(bin, "xdg-email", record, 3);
  mistrel_test::PathGuard path(bin);
  // A blank path means there is nowhere to write the log: none is reported as written, and the
  // message ends without the note about one.
  m->SetLogPath("  ");
  Load(true);
  auto outcome = Mistrel::SendReport(true, {});
  EXPECT_FALSE(outcome.sent);
  EXPECT_FALSE(outcome.errorLogWritten);
  EXPECT_EQ(outcome.message, "Unhandled exception:The desktop's mail program could not take the report (xdg-email "
                             "ended with exit code 3).\r\nError Report was not sent.\r\n\r\n");
  // Recorded arguments prove that the program did run, so the failure came from its exit code and
  // not from the start.
  EXPECT_FALSE(mistrel_test::ReadRecordedArguments(record).empty());
}

TEST(LogViewer, RowsOfADelimitedLog) {
  fs::path file = platform::testing::TestDir() / "dunlog.txt";
  struct Case {
    const char* name;
    std::string text;
    // In the cases below 1 splits at tabs, 2 at commas and 3 at spaces. In the case with 4, both
    // lines holding an asterisk give no row, while a line of three spaces does.
    std::int32_t delimiter;
    // A row always has four columns. Missing ones are empty, and with a comma "d,1,s,a, b, c,d"
    // stops after "a". The byte E9 in the first case comes back as the two UTF-8 bytes of the same
    // letter.
    std::vector<Mistrel::LogRow> rows;
  } cases[] = {
      {"the program's own log",
       "\r\n3/14/2007 2:05:09 AM\t53\tfrmMain.LoadDB\tLoadDB Error: File not found\r\n"
       "\r\n3/14/2007 2:06:00 AM\t5\tPvDatabase\tCaf\xE9\r\n",
       1,
       {{"3/14/2007 2:05:09 AM", "53", "frmMain.LoadDB", "LoadDB Error: File not found"},
        {"3/14/2007 2:06:00 AM", "5", "PvDatabase", "Caf\xC3\xA9"}}},
      {"asterisks and blanks", "*** header ***\n   \nx\ty*z\nshort\n", 4, {{"   ", "", "", ""}, {"short", "", "", ""}}},
      {"comma splits a description", "d,1,s,a, b, c,d\n", 2, {{"d", "1", "s", "a"}}},
      {"space", "a b c d e\n", 3, {{"a", "b", "c", "d"}}},
      {"empty file", "", 1, {}},
      // Older versions wrote a message's advice on lines of their own: a
      // line without a date goes on the dated entry before it, and each
      // entry is one row.
      {"advice on lines of its own",
       "\r\n2024-03-10 14:05:09\t-2147467259\tError\tCan't connect (115)\r\n\r\n"
       "Nothing answers on server h.\r\nTried user u.\r\n"
       "\r\n3/14/2007 2:06:00 AM\t5\tPvDatabase\tSecond\r\n  then\tthis\r\n"
       "\r\n2024-03-10\t6\ts\r\nno description before\r\n",
       1,
       {{"2024-03-10 14:05:09", "-2147467259", "Error",
         "Can't connect (115) | Nothing answers on server h. | Tried user u."},
        {"3/14/2007 2:06:00 AM", "5", "PvDatabase", "Second | then\tthis"},
        {"2024-03-10", "6", "s", "no description before"}}},
      // A log without dates keeps a row a line, whatever the lines hold.
      {"no dates at all", "first\tline\nsecond\nthird\n", 1,
       {{"first", "line", "", ""}, {"second", "", "", ""}, {"third", "", "", ""}}},
      {"an undated line before the first entry", "title\n2024-03-10 14:05:09\t1\ts\tm\n", 1,
       {{"title", "", "", ""}, {"2024-03-10 14:05:09", "1", "s", "m"}}},
  };
  for (auto& c : cases) {
    mistrel_test::WriteFile(file, c.text);
    EXPECT_EQ(Mistrel::ReadLogFile(file.string(), c.delimiter), c.rows) << c.name;
  }
  // Clearing empties the log but leaves the file in place, with a size of 0.
  Mistrel::ClearLogFile(file.string());
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  try {
    // A missing file must raise its own error number, whereas an empty file is valid and gives no
    // rows.
    Mistrel::ReadLogFile((file.parent_path() / "none.txt").string(), 1);
    FAIL();
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, Mistrel::kLogFileNotFound);
  }
}
