// The direct report mail against real servers on loopback: a DNS responder
// of the test's own (UDP) and the aiosmtpd mail server, started here on free
// ports. Nothing leaves the machine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "mistrel/Smtp.h"
#include "mistrel/tests/TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

// POSIX leaves this declaration to the program. It is handed to the spawned mail server so that it
// runs with the test's own environment.
extern char** environ;

namespace fs = std::filesystem;
namespace reg = platform::registry;
using Bytes = std::vector<unsigned char>;

namespace {

// DNS numbers travel high byte first: 0x8180 becomes 0x81, then 0x80. Bits above the lower sixteen
// are dropped.
void Put16(Bytes& b, unsigned v) {
  b.push_back((unsigned char)(v >> 8));
  b.push_back((unsigned char)v);
}
// Writes a name in DNS wire form, each label after its length and a zero byte at the end:
// "mx.test" becomes 2 m x 4 t e s t 0, nine bytes. Labels must stay below 64 bytes, because DNS
// reads larger length bytes differently.
Bytes Name(const std::string& dotted) {
  Bytes b;
  for (auto& label : platform::Split(dotted, ".")) {
    b.push_back((unsigned char)label.size());
    b.insert(b.end(), label.begin(), label.end());
  }
  b.push_back(0);
  return b;
}

struct Answer {
  // 15 is the DNS type number of an MX record; the tests also use 5, a CNAME.
  unsigned type = 15;
  unsigned preference = 10;
  Bytes target;                  // the exchanger's (or CNAME's) name
  // Added to the true length when the record is written, while the data stays as it is. With 40
  // the record claims to run past the end of the reply.
  int lengthAdjust = 0;          // a forged data length
};

// A reply to a query for `question` with the answers given; owner names
// point at the question (offset 12).
Bytes Reply(unsigned id, const std::string& question, const std::vector<Answer>& answers, unsigned rcode = 0) {
  Bytes b;
  Put16(b, id);
  // Marks the message as a response with recursion desired and available. The response code sits
  // in the lowest four bits, and 3 means that the name does not exist.
  Put16(b, 0x8180 | rcode);
  Put16(b, 1);
  Put16(b, unsigned(answers.size()));
  Put16(b, 0);
  Put16(b, 0);
  Bytes q = Name(question);
  b.insert(b.end(), q.begin(), q.end());
  // The question is written as type MX, class IN, even when the answers hold another type.
  Put16(b, 15);
  Put16(b, 1);
  for (auto& a : answers) {
    // The two top bits mark a pointer and the rest is the offset 12. The header is 12 bytes long,
    // so that is where the question's name starts.
    Put16(b, 0xC00C);
    Put16(b, a.type);
    Put16(b, 1);
    // The time to live is a 32-bit field, written as two halves: 0 and then 300 seconds.
    Put16(b, 0);
    Put16(b, 300);
    Bytes data;
    // Only an MX record has a preference before the name; a CNAME's data is the name alone.
    if (a.type == 15) Put16(data, a.preference);
    data.insert(data.end(), a.target.begin(), a.target.end());
    Put16(b, unsigned(int(data.size()) + a.lengthAdjust));
    b.insert(b.end(), data.begin(), data.end());
  }
  return b;
}

// The lower preference wins, so 20 must lose although it comes first, and of the two tens the
// earlier one is taken. Only "localhost" leads to the mail server of the test.
const std::vector<Answer> kThreeExchangers = {
    {15, 20, Name("decoy.invalid")}, {15, 10, Name("localhost")}, {15, 10, Name("second.invalid")}};

// Answers MX queries for "example.test" on 127.0.0.1; every answer is
// preceded by one with a wrong ID, which the resolver must pass over.
class DnsResponder {
 public:
  // The port is left at 0, so the system picks a free one and getsockname tells which. The thread
  // starts last, when the socket it serves is ready.
  DnsResponder() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~DnsResponder() {
    // The order matters: the flag ends the loop, join waits for it, and only then is the socket
    // closed. Closing it earlier would leave the thread polling a descriptor that is gone.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string Address() const { return "127.0.0.1:" + platform::IntToText(port_); }
  int Queries() const { return queries_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // Waits at most 20 ms at a time, so a request to stop is noticed soon even when no query
      // arrives.
      if (::poll(&p, 1, 20) <= 0) continue;
      unsigned char buf[512];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      // The shortest possible query has 17 bytes: the 12-byte header, one byte for the root name,
      // and two each for type and class.
      if (n < 17) continue;
      ++queries_;
      unsigned id = (buf[0] << 8) | buf[1];
      std::string name;
      // Steps from label to label by the length byte. For "example.test" it reads 7 at offset 12,
      // 4 at offset 20 and the closing zero at 25. The min keeps a length that is too large from
      // reading past the bytes received.
      for (ssize_t at = 12; at < n && buf[at] != 0; at += buf[at] + 1) {
        if (!name.empty()) name += ".";
        name.append(reinterpret_cast<char*>(buf + at + 1), std::min<ssize_t>(buf[at], n - at - 1));
      }
      bool known = platform::IEquals(name, "example.test");
      // The XOR with a nonzero constant always changes the ID. Preference 1 would beat every real
      // answer, so accepting this reply would send the mail to a host that cannot be reached.
      Bytes wrong = Reply(id ^ 0x5A5A, name, {{15, 1, Name("forged.invalid")}});
      // Any other domain gets response code 3 and no answers, which the last part of the time-out
      // test relies on.
      Bytes right = known ? Reply(id, name, kThreeExchangers) : Reply(id, name, {}, 3);
      ::sendto(fd_, wrong.data(), wrong.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
      ::sendto(fd_, right.data(), right.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  // Set by the test's thread and read by the serving one; the counter below crosses between them
  // the other way.
  std::atomic<bool> stop_{false};
  std::atomic<int> queries_{0};
  std::thread thread_;
};

// The aiosmtpd server of smtp_sink.py; with a certificate it offers STARTTLS.
class MailSink {
 public:
  // Starts the server as a child process and returns once it has printed its port, or when that
  // fails. A failure leaves the port at 0, so tests check Port() before they use it.
  explicit MailSink(const fs::path& outdir, const fs::path& cert = {}, const fs::path& key = {}) : outdir_(outdir) {
    fs::create_directories(outdir);
    int pipefd[2];
    EXPECT_EQ(::pipe(pipefd), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the write end of the pipe, which is how its port number
    // gets here.
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    std::string script = std::string(MISTREL_TEST_DIR) + "/smtp_sink.py";
    // Debian's own interpreter, which holds the python3-aiosmtpd package.
    std::vector<std::string> args = {"/usr/bin/python3", script, outdir.string()};
    if (!cert.empty()) {
      args.push_back(cert.string());
      args.push_back(key.string());
    }
    std::vector<char*> argv;
    // These pointers refer to the strings in args, so args must not change between here and the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, "/usr/bin/python3", &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[1]);
    std::string line;
    pollfd p{pipefd[0], POLLIN, 0};
    // Reads until a whole line is there, since the number may arrive in pieces. Each wait lasts at
    // most 15 seconds. The parent has closed its own write end, so a child that dies early ends
    // the loop through a read of 0.
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 15000) > 0) {
      char c[64];
      ssize_t n = ::read(pipefd[0], c, sizeof c);
      if (n <= 0) break;
      line.append(c, std::size_t(n));
    }
    ::close(pipefd[0]);
    port_ = int(platform::ParseInt(platform::Trim(line)).value_or(0));
  }
  ~MailSink() {
    // pid_ starts at -1, and kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  int Port() const { return port_; }
  std::vector<std::string> Messages() const {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(outdir_))
      if (e.path().extension() == ".json") files.push_back(e.path().string());
    // Directory order is unspecified; sorting by file name makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (auto& f : files) out.push_back(mistrel_test::ReadFile(f));
    return out;
  }

 private:
  fs::path outdir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A self-signed certificate for "localhost", made for the test.
void MakeCertificate(const fs::path& cert, const fs::path& key) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  X509* x = X509_new();
  // Version numbers count from zero, so 2 stands for X.509 v3, the version that allows the
  // extensions added below.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  // Valid from an hour ago until a day from now, so a small difference between clocks does no
  // harm.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, pkey);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // Issuer and subject are the same name, which together with signing by its own key makes the
  // certificate self-signed.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  // The alternative names must cover "localhost", the exchanger the DNS reply leads to. CA:TRUE
  // lets the certificate act as its own authority when a test names it as the CA file.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last, because the signature covers everything set before it.
  X509_sign(x, pkey, EVP_sha256());
  FILE* f = std::fopen(cert.c_str(), "w");
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(key.c_str(), "w");
  // Without a cipher the key is written unencrypted, so the mail server can load it without a
  // passphrase.
  PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  // The certificate holds its own reference to the key, so both have to be freed here.
  X509_free(x);
  EVP_PKEY_free(pkey);
}

void Set(const char* name, const std::string& text) {
  reg::SetValue(reg::Root::LocalMachine, Mistrel::kSettingsKey, name, reg::Value::Text(text), true);
}
// Must run before a send. It points lookups and mail at the local servers, and with one DNS try
// and limits of 1 to 3 seconds, a session that hangs still ends well within the tests' 20-second
// waits.
void SetShortTimeouts(const DnsResponder& dns, int smtpPort) {
  Set("DnsServer", dns.Address());
  Set("SmtpPort", platform::IntToText(smtpPort));
  Set("HeloName", "reporter.example.test");
  Set("DnsTimeoutMs", "1000");
  Set("DnsTries", "1");
  Set("ConnectTimeoutMs", "3000");
  Set("ReplyTimeoutMs", "1000");
}

bool Has(const std::string& json, const std::string& piece) { return json.find(piece) != std::string::npos; }

}  // namespace

TEST(SmtpText, AddressesHeadersAndTheExchangerOfAReply) {
  // The address is what follows "<", even when ">" is missing; without "<" the trimmed text is
  // taken. The domain follows "@", and text without one serves as its own domain.
  struct AddressCase {
    const char *text, *address, *domain;
  } addresses[] = {{"Error Reporter <reporter@example.test>", "reporter@example.test", "example.test"},
                   {"reporter@example.test", "reporter@example.test", "example.test"},
                   {"Name <a@b.test", "a@b.test", "b.test"},
                   {"  plain  ", "plain", "plain"}};
  for (auto& c : addresses) {
    EXPECT_EQ(Mistrel::AddressOf(c.text), c.address) << c.text;
    EXPECT_EQ(Mistrel::DomainOf(Mistrel::AddressOf(c.text)), c.domain) << c.text;
  }
  EXPECT_EQ(Mistrel::DomainOf("x@example.test>"), "example.test");
  // Line ends are removed and nothing is put in their place, so the text after them joins the same
  // header line.
  EXPECT_EQ(Mistrel::OneLine("Report\r\nBcc: x@y\n"), "ReportBcc: x@y");

  Bytes full = Reply(7, "example.test", kThreeExchangers);
  Bytes afterCname = Reply(7, "example.test", {{5, 0, Name("alias.test")}, {15, 30, Name("mx.example.test")}});
  // The bytes C0 FF point at offset 255, while this whole reply has only 46 bytes.
  Bytes pointerPastEnd = Reply(7, "example.test", {{15, 10, {0xC0, 0xFF}}});
  Bytes lengthPastEnd = Reply(7, "example.test", {{15, 10, Name("mx.test"), 40}});
  Bytes notAHost = Reply(7, "example.test", {{15, 10, Name("a/b.test")}});
  // The cut falls inside the third record. The best exchanger stands intact in the second, yet the
  // result must be empty: a damaged reply is refused as a whole.
  Bytes truncated(full.begin(), full.end() - 5);
  struct ReplyCase {
    const char* name;
    Bytes reply;
    const char* exchanger;
  } replies[] = {{"20, 10, 10: the first of 10", full, "localhost"},
                 {"a CNAME answer first", afterCname, "mx.example.test"},
                 {"a name pointer past the end", pointerPastEnd, ""},
                 {"a data length past the end", lengthPastEnd, ""},
                 {"a name that is no host name", notAHost, ""},
                 {"cut inside the last answer: the reply is refused", truncated, ""},
                 {"no answers", Reply(7, "example.test", {}), ""},
                 {"a header only", Bytes(full.begin(), full.begin() + 12), ""},
                 {"nothing", Bytes(), ""}};
  for (auto& c : replies) EXPECT_EQ(Mistrel::BestExchanger(c.reply.data(), c.reply.size()), c.exchanger) << c.name;
}

TEST(SmtpSend, OneMessagePerRecipientWithTheWholeBodyAndNoInjectedHeader) {
  DnsResponder dns;
  MailSink sink(platform::testing::TestDir() / "mail");
  ASSERT_GT(sink.Port(), 0);
  SetShortTimeouts(dns, sink.Port());
  Mistrel::SmtpSender sender;
  // A line with a single dot ends the message in SMTP, and a leading dot is removed by the
  // receiver, so both must be doubled on the way out. Otherwise the text would stop early and QUIT
  // be read as a command. The bare line feed must arrive as a full line end.
  const std::string body = "Error Number:\r\n.\r\nQUIT\r\n.hidden line\nCaf\xC3\xA9 \xE2\x9C\x93 <b>bold</b>";
  // Recipients are separated by line ends, and the empty line between these two must not count as
  // a third. The call returns before the mail is out, hence the wait below.
  sender.SendEmail("Error Reporter <reporter@example.test>",
                   "Support <support@example.test>\r\n\r\nsecond@example.test", "Report\r\nBcc: evil@example.test",
                   body);
  ASSERT_TRUE(sender.WaitUntilDone(std::chrono::seconds(20)));
  EXPECT_FALSE(sender.Sending());
  auto results = sender.Results();
  ASSERT_EQ(results.size(), 2u);
  for (auto& r : results) EXPECT_TRUE(r.delivered) << r.recipient << ": " << r.error;
  // Both recipients are in the same domain, but each session makes its own lookup.
  EXPECT_EQ(dns.Queries(), 2);

  auto messages = sink.Messages();
  ASSERT_EQ(messages.size(), 2u);
  int toSupport = 0, toSecond = 0;
  for (auto& m : messages) {
    EXPECT_TRUE(Has(m, "\"mail_from\": \"reporter@example.test\"")) << m;
    // The list must hold this one address and nothing else, so the counts also show that no
    // message went to both recipients.
    toSupport += Has(m, "\"rcpt_tos\": [\"support@example.test\"]");
    toSecond += Has(m, "\"rcpt_tos\": [\"second@example.test\"]");
    EXPECT_TRUE(Has(m, "\"headers\": [[\"From\", \"Error Reporter <reporter@example.test>\"], [\"TO\", ")) << m;
    // The text after the line break ends up inside the subject, and the full list of headers
    // leaves no room for a separate Bcc.
    EXPECT_TRUE(Has(m, "[\"Subject\", \"ReportBcc: evil@example.test\"], [\"Importance\", \"High\"], "
                       "[\"MIME-Version\", \"1.0\"], [\"X-Mailer\", \"Varnox v 2.x\"], "
                       "[\"Content-Type\", \"text/plain; charset=\\\"UTF-8\\\"\"], "
                       "[\"Content-Transfer-Encoding\", \"quoted-printable\"]]"))
        << m;
    EXPECT_TRUE(Has(m, "\"body\": \"Error Number:\\r\\n.\\r\\nQUIT\\r\\n.hidden line\\r\\nCaf\\u00e9 \\u2713 <b>bold</b>\\r\\n\\r\\n\""))
        << m;
    EXPECT_TRUE(Has(m, "\"tls\": false"));
  }
  EXPECT_EQ(toSupport, 1);
  EXPECT_EQ(toSecond, 1);
}

TEST(SmtpSend, StartTlsWhenOfferedWithTheCertificateChecked) {
  DnsResponder dns;
  fs::path dir = platform::testing::TestDir();
  // The files must exist before the server starts, since it receives their paths on its command
  // line.
  MakeCertificate(dir / "cert.pem", dir / "key.pem");
  MailSink sink(dir / "mail", dir / "cert.pem", dir / "key.pem");
  ASSERT_GT(sink.Port(), 0);
  SetShortTimeouts(dns, sink.Port());
  // The certificate is self-signed, so verification can succeed only when it is itself named as
  // the trusted authority.
  Set("CaFile", (dir / "cert.pem").string());
  Mistrel::SmtpSender sender;
  // A sender without "<" keeps every character of its address.
  sender.SendEmail("reporter@example.test", "support@example.test", "Report", "plain body");
  ASSERT_TRUE(sender.WaitUntilDone(std::chrono::seconds(20)));
  ASSERT_EQ(sender.Results().size(), 1u);
  EXPECT_TRUE(sender.Results()[0].delivered) << sender.Results()[0].error;
  auto messages = sink.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Has(messages[0], "\"tls\": true")) << messages[0];
  EXPECT_TRUE(Has(messages[0], "\"mail_from\": \"reporter@example.test\""));
  EXPECT_TRUE(Has(messages[0], "\"body\": \"plain body\\r\\n\\r\\n\""));

  // A certificate nobody vouches for ends the session unsent.
  Set("CaFile", (dir / "key.pem").string());
  // The same sender picks up the new CaFile, so the setting is not fixed when the sender is
  // created. key.pem holds no certificate, which leaves nothing to verify the server against.
  sender.SendEmail("reporter@example.test", "support@example.test", "Report", "second");
  ASSERT_TRUE(sender.WaitUntilDone(std::chrono::seconds(20)));
  // The results now describe the second send alone. The count below stays at 1, so the mail was
  // not sent without encryption instead.
  EXPECT_FALSE(sender.Results()[0].delivered);
  EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST(SmtpSend, ASilentServerTimesOutAndEndsTheSend) {
  DnsResponder dns;
  // Listens, never answers.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(fd, 4);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  // The system completes connections to a listening socket even if nobody accepts them. The sender
  // therefore connects and then waits for a greeting until the reply time-out ends the session.
  SetShortTimeouts(dns, ntohs(a.sin_port));
  Mistrel::SmtpSender sender;
  sender.SendEmail("reporter@example.test", "support@example.test", "Report", "body");
  // Still true here because the silent server holds the session open until its time-out.
  EXPECT_TRUE(sender.Sending());
  // One mail at a time: a second send while the first runs does nothing.
  sender.SendEmail("reporter@example.test", "a@example.test\r\nb@example.test", "Report", "body");
  ASSERT_TRUE(sender.WaitUntilDone(std::chrono::seconds(20)));
  // One result belongs to the first send. Had the second been accepted or queued, its two
  // recipients would show up here.
  ASSERT_EQ(sender.Results().size(), 1u);
  EXPECT_FALSE(sender.Results()[0].delivered);
  EXPECT_FALSE(sender.Results()[0].error.empty());
  EXPECT_FALSE(sender.Sending());
  ::close(fd);

  // A domain without an exchanger ends its session at once.
  sender.SendEmail("reporter@example.test", "someone@elsewhere.test", "Report", "body");
  // The same sender takes a new send once the earlier one has ended, even though that one failed.
  ASSERT_TRUE(sender.WaitUntilDone(std::chrono::seconds(20)));
  EXPECT_EQ(sender.Results()[0].error, "No mail exchanger was found for elsewhere.test.");
}
