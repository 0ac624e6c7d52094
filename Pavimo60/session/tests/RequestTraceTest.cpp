// The request trace's own rules: what is stripped and masked, and the file
// forms, which hold company data and so are the owner's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Pavimo60/session/RequestTrace.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

unsigned Mode(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

struct StripCase {
  const char* in;
  const char* out;
};
const StripCase kStripCases[] = {
      {"<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' ><QBXML/>",
       "<QBXML/>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML "
       "QBD 6.0//EN' ><QBXML>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QBXML>"},
      {"<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD CA3.0//EN' ><QBXML>", "<QBXML>"},
      // Versions after 11.0 were never in the list: their declaration stays.
      {"<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' ><QBXML>",
       "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' ><QBXML>"},
      // Wherever they stand and however often, beside text that holds their
      // marks ('?', '!') on its own.
      {"<a>Why?</a><?xml version=\"1.0\" ?><b/><?xml version=\"1.0\" ?>", "<a>Why?</a><b/>"},
      {"?!<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 2.0//EN' >!<?xml version=\"1.0\" ?", "?!!<?xml version=\"1.0\" ?"},
      // An answer's usual form, and the same with more behind its first line.
      {"<?xml version=\"1.0\" ?>\n<QBXML><a>Why?</a></QBXML>", "\n<QBXML><a>Why?</a></QBXML>"},
      {"<?xml version=\"1.0\" ?><a/><?xml version=\"1.0\" ?><b/>", "<a/><b/>"},
      {"<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 2.0//EN' ><a/>", "<a/>"},
      {"<?xml version=\"1.0\" ?>", ""},
};

TEST(RequestTrace, StripsOnlyTheListedDeclarations) {
  for (auto& c : kStripCases) EXPECT_EQ(RequestTrace::StripDeclarations(c.in), c.out) << c.in;
}

// A traced request or answer is written as StripDeclarations gives it.
TEST(RequestTrace, AnEntryIsWrittenWithoutItsDeclarations) {
  auto path = platform::testing::TestDir() / "stripped.trace";
  for (auto& c : kStripCases) {
    std::filesystem::remove(path);
    RequestTrace::WriteEntry(c.in, path.string());
    EXPECT_EQ(ReadAll(path), std::string(c.out) + "\r\n") << c.in;
  }
}

TEST(RequestTrace, MasksCardNumbersIdentityNumbersAndPasswords) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<CreditCardNumber>4111111111111111</CreditCardNumber>",
       "<CreditCardNumber>************1111</CreditCardNumber>"},
      {"<CreditCardNumber>123</CreditCardNumber>", "<CreditCardNumber>********</CreditCardNumber>"},
      {"<SSN>123-45-6789</SSN><Name>Ann</Name>", "<SSN>********</SSN><Name>Ann</Name>"},
      {"<SIN>046 454 286</SIN>", "<SIN>********</SIN>"},
      {"<NiNumber>QQ123456C</NiNumber>", "<NiNumber>********</NiNumber>"},
      {"<DBPassword>s3cret</DBPassword><UserPassword a=\"1\">x</UserPassword>",
       "<DBPassword>********</DBPassword><UserPassword a=\"1\">********</UserPassword>"},
      {"<SSN/><SSN></SSN><SSNote>kept</SSNote>", "<SSN/><SSN></SSN><SSNote>kept</SSNote>"},
      // A response cut off inside a secret hides the rest.
      {"<SSN>123-45", "<SSN>********"},
      // Names of one size and the same end letters, judged each on its own
      // however often they come back in one text.
      {"<SIN>1</SIN><SxN>kept</SxN><SSN>2</SSN><SxN>kept</SxN><SIN>3</SIN>",
       "<SIN>********</SIN><SxN>kept</SxN><SSN>********</SSN><SxN>kept</SxN><SIN>********</SIN>"},
      // A name that follows another where a different one followed it
      // before, the one name beginning the other, either way round.
      {"<Name>a</Name><SSN>1</SSN><Name>b</Name><SSNote>kept</SSNote><Name>c</Name><SSN a=\"1\">2</SSN>",
       "<Name>a</Name><SSN>********</SSN><Name>b</Name><SSNote>kept</SSNote><Name>c</Name><SSN a=\"1\">********</SSN>"},
      {"<Name>a</Name><SSNote>kept</SSNote><Name>b</Name><SSN>1</SSN>",
       "<Name>a</Name><SSNote>kept</SSNote><Name>b</Name><SSN>********</SSN>"},
  };
  for (auto& c : cases) EXPECT_EQ(RequestTrace::MaskSecrets(c.in), c.out) << c.in;
}

TEST(RequestTrace, FileTextIsSingleByteWithReferencesForWhatTheCodePageLacks) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"<Name>Plain ASCII longer than eight</Name>", "<Name>Plain ASCII longer than eight</Name>"},
      // A non-ASCII character on either side of an eight-byte boundary.
      {"1234567\xC3\xA9", "1234567\xE9"},
      {"12345678\xC3\xA9x", "12345678\xE9x"},
      {"\xE2\x82\xAC 5 and \xE2\x86\x92 then text", "\x80 5 and &#8594; then text"},
      // A broken sequence is one replacement character; the ASCII after it stays.
      {"ab\xC3" "A tail of ASCII", "ab&#65533;A tail of ASCII"},
  };
  for (auto& c : cases) EXPECT_EQ(SingleByteFileText(c.in), c.out) << c.in;
}

TEST(RequestTrace, SessionTraceFileForm) {
  auto path = platform::testing::TestDir() / "session.trace";
  RequestTrace::Header h{"/data/A & B Supply.qbw", "6.0", "QuickBooks Pro", "16", "0", "6.0.1"};
  ASSERT_TRUE(RequestTrace::OpenSessionTrace(path.string(), h));
  SessionState::Current().DebugLogPath = path.string();
  RequestTrace::WriteEntry("<OUTGOING>", "");
  RequestTrace::WriteEntry("<Name>Caf\xC3\xA9</Name><SSN>1</SSN>", "");
  // Characters outside ASCII hidden in a secret, and on both sides of it.
  RequestTrace::WriteEntry("<?xml version=\"1.0\" ?>\xE2\x82\xAC<DBPassword>\xC3\xA9t\xC3\xA9</DBPassword>\xE2\x86\x92", "");
  ASSERT_TRUE(RequestTrace::CloseSessionTrace(path.string()));
  EXPECT_EQ(ReadAll(path),
            "<PavimoLog CompanyPath=\"/data/A + B Supply.qbw\" qbXMLVersion=\"6.0\" "
            "ProductName=\"QuickBooks Pro\" MajorVersion=\"16\" MinorVersion = \"0\" "
            "PavimoVersion=\"6.0.1\">\r\n"
            "<OUTGOING>\r\n"
            "<Name>Caf\xE9</Name><SSN>********</SSN>\r\n"
            "\x80<DBPassword>********</DBPassword>&#8594;\r\n"
            "</PavimoLog>\r\n");
  EXPECT_EQ(Mode(path), 0600u);
}

TEST(RequestTrace, ExistingFilesAreMadeTheOwnersAlone) {
  auto path = platform::testing::TestDir() / "open.trace";
  std::ofstream(path) << "old\n";
  std::filesystem::permissions(path, std::filesystem::perms(0644));
  RequestTrace::StartBuilderTrace(path.string());
  EXPECT_EQ(ReadAll(path), "<Trace>\r\n");
  EXPECT_EQ(Mode(path), 0600u);
}

TEST(RequestTrace, EntriesGoToTheSessionTraceFirstAndNeverFail) {
  auto dir = platform::testing::TestDir();
  auto builder = dir / "builder.trace";
  // Nothing set: nothing written.
  RequestTrace::WriteEntry("<A/>", "");
  // Only the builder's path: the entry goes there.
  RequestTrace::WriteEntry("<A/>", builder.string());
  EXPECT_EQ(ReadAll(builder), "<A/>\r\n");
  // A session trace takes the entries from every builder.
  auto session = dir / "session.trace";
  SessionState::Current().DebugLogPath = session.string();
  RequestTrace::WriteEntry("<B/>", builder.string());
  EXPECT_EQ(ReadAll(builder), "<A/>\r\n");
  EXPECT_EQ(ReadAll(session), "<B/>\r\n");
  // A folder that does not exist loses the entry and raises nothing.
  SessionState::Current().DebugLogPath = (dir / "missing" / "x.trace").string();
  EXPECT_NO_THROW(RequestTrace::WriteEntry("<C/>", ""));
  EXPECT_THROW(RequestTrace::StartBuilderTrace((dir / "missing" / "y.trace").string()),
               platform::ComponentError);
}

}  // namespace
}  // namespace Pavimo60
