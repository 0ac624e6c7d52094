/*
 * Mails one message per recipient, each on its own worker thread. SendEmail prepares the result
 * slots and starts the workers; RunSession then finds the exchanger, builds the message and hands
 * it to libcurl. The workers share the results, the count of open sessions and the sending flag,
 * all guarded by mu_, and the last to finish clears the flag and wakes the waiters. Failures
 * travel as text, and an empty error means delivered.
 */
#include "mistrel/Smtp.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <cstring>

#include "platform/runtime/Text.h"

namespace Mistrel {

// A "<" without a closing ">" takes the rest of the text, so "Name <user@host" still gives
// "user@host".
std::string AddressOf(std::string_view text) {
  std::size_t lt = text.find('<');
  if (lt != std::string_view::npos) {
    std::string_view inner = text.substr(lt + 1);
    std::size_t gt = inner.find('>');
    if (gt != std::string_view::npos) inner = inner.substr(0, gt);
    return std::string(platform::Trim(inner));
  }
  return std::string(platform::Trim(text));
}

// Without an "@" the whole text counts as the domain. Stray angle brackets are dropped.
std::string DomainOf(std::string_view address) {
  std::size_t at = address.rfind('@');
  std::string_view d = at == std::string_view::npos ? address : address.substr(at + 1);
  std::string out;
  for (char c : d)
    if (c != '>' && c != '<') out.push_back(c);
  return std::string(platform::Trim(out));
}

// A line break inside a value would end its header early and turn the rest into another header or
// the body.
std::string OneLine(std::string_view value) {
  std::string out;
  for (char c : value)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

namespace {
constexpr const char* kCRLF = "\r\n";

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass as
// ASCII.
bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// Encodes one line without its line break. A blank at the very end is encoded because mail
// transport may strip it: "a=b " becomes "a=3Db=20".
std::string QuotedPrintableLine(std::string_view line) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    unsigned char c = (unsigned char)line[i];
    bool last = i + 1 == line.size();
    std::string piece;
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
      piece.assign(1, char(c));
    } else {
      piece = {'=', hex[c >> 4], hex[c & 15]};
    }
    // Stopping at 75 leaves room for the "=" of the soft break within the 76 characters a line may
    // have. The test takes a whole piece, so an "=3D" is never split.
    if (width + piece.size() > 75) {
      out += "=\r\n";
      width = 0;
    }
    out += piece;
    width += piece.size();
  }
  return out;
}

// RFC 2047 for a header text that is not ASCII.
std::string EncodedWord(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string enc;
  // Three bytes become four characters, with missing bytes as zero bits and "=" in their places.
  // The two bytes C3 A9 give the indexes 48, 58 and 36, hence "w6k=".
  for (std::size_t i = 0; i < text.size(); i += 3) {
    unsigned n = (unsigned char)text[i] << 16;
    if (i + 1 < text.size()) n |= (unsigned char)text[i + 1] << 8;
    if (i + 2 < text.size()) n |= (unsigned char)text[i + 2];
    enc.push_back(b64[(n >> 18) & 63]);
    enc.push_back(b64[(n >> 12) & 63]);
    enc.push_back(i + 1 < text.size() ? b64[(n >> 6) & 63] : '=');
    enc.push_back(i + 2 < text.size() ? b64[n & 63] : '=');
  }
  return "=?UTF-8?B?" + enc + "?=";
}

// Applied both to the domain asked for and to the exchanger named in the reply. It keeps
// characters such as "/", ":" and "@" out of the URL that Deliver builds from that name.
bool IsHostName(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return platform::IsAsciiAlpha(c) || platform::IsAsciiDigit(c) || c == '-' || c == '.' || c == '_';
  });
}
}  // namespace

std::string BuildMessage(std::string_view fromName, std::string_view recipient, std::string_view subject,
                         std::string_view body) {
  // Every line break (CR LF, lone CR, lone LF) is sent as CR LF.
  std::vector<std::string> lines = platform::SplitLines(body);
  // 998 characters plus CR LF make the 1000 that SMTP allows for a line. One longer line or one
  // non-ASCII byte switches the whole body to quoted-printable.
  bool plain = IsAscii(body) && std::all_of(lines.begin(), lines.end(), [](auto& l) { return l.size() <= 998; });
  std::string m;
  m += "From: " + OneLine(fromName) + kCRLF;
  m += "TO: " + OneLine(recipient) + kCRLF;
  m += "Subject: " + EncodedWord(OneLine(subject)) + kCRLF;
  m += std::string("Importance: High") + kCRLF;
  m += std::string("MIME-Version: 1.0") + kCRLF;
  m += std::string("X-Mailer: Varnox v 2.x") + kCRLF;
  m += std::string("Content-Type: text/plain; charset=UTF-8") + kCRLF;
  m += std::string("Content-Transfer-Encoding: ") + (plain ? "7bit" : "quoted-printable") + kCRLF;
  m += kCRLF;
  for (auto& line : lines) m += (plain ? line : QuotedPrintableLine(line)) + kCRLF;
  return m;
}

std::string BestExchanger(const unsigned char* reply, std::size_t length) {
  if (!reply || length < HFIXEDSZ || length > NS_MAXMSG) return {};
  ns_msg msg;
  if (ns_initparse(reply, int(length), &msg) < 0) return {};
  // Preferences are unsigned 16-bit numbers, so -1 can only mean that nothing has been found yet.
  int best = -1;
  std::string answer;
  int count = ns_msg_count(msg, ns_s_an);
  for (int i = 0; i < count; ++i) {
    ns_rr rr;
    // Ends the scan but keeps the best exchanger found so far.
    if (ns_parserr(&msg, ns_s_an, i, &rr) < 0) break;
    if (ns_rr_type(rr) != ns_t_mx || ns_rr_class(rr) != ns_c_in) continue;
    const unsigned char* data = ns_rr_rdata(rr);
    int dataLength = ns_rr_rdlen(rr);
    // Two bytes of preference and at least one byte of name.
    if (dataLength < 3) continue;
    int preference = ns_get16(data);
    char name[NS_MAXDNAME];
    // The name may be compressed and point back into the message, so the whole message is passed
    // as bounds. The bytes used must still fit in this record after the preference.
    int used = dn_expand(ns_msg_base(msg), ns_msg_end(msg), data + 2, name, sizeof name);
    if (used < 0 || used > dataLength - 2) continue;
    if (!IsHostName(name)) continue;
    // The strict comparison keeps the first of equals: with 20, 10, 10 the second record wins.
    if (best == -1 || preference < best) {
      best = preference;
      answer = name;
    }
  }
  return answer;
}

std::string LookUpMx(const std::string& domain, const Settings& settings) {
  if (!IsHostName(domain)) return {};
  struct __res_state rs;
  std::memset(&rs, 0, sizeof rs);
  // From here on each way out must call res_nclose.
  if (res_ninit(&rs) != 0) return {};
  if (!settings.dnsServer.empty()) {
    std::string host = settings.dnsServer;
    int port = 53;
    // Splits off a port only when there is exactly one colon. The remaining text must be a dotted
    // IPv4 address, as inet_pton accepts nothing else here.
    if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
      auto p = platform::ParseInt(host.substr(colon + 1));
      if (!p || *p <= 0 || *p > 65535) {
        res_nclose(&rs);
        return {};
      }
      port = int(*p);
      host.resize(colon);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
      res_nclose(&rs);
      return {};
    }
    rs.nsaddr_list[0] = addr;
  }
  // The first resolver only. The resolver takes replies only from it, with
  // the query's ID and question; the rest are dropped while it waits.
  rs.nscount = 1;
  // The resolver counts in whole seconds, so the time-out is rounded up: 1500 ms gives 2, and 0
  // gives 1.
  rs.retrans = int(std::max<long long>(1, (settings.dnsTimeout.count() + 999) / 1000));
  rs.retry = std::max(1, settings.dnsTries);
  // Asks for the domain exactly as given, without trying the machine's own search domains.
  rs.options &= ~(RES_DNSRCH | RES_DEFNAMES);
  std::vector<unsigned char> reply(NS_MAXMSG);
  int n = res_nquery(&rs, domain.c_str(), ns_c_in, ns_t_mx, reply.data(), int(reply.size()));
  res_nclose(&rs);
  if (n <= 0) return {};
  // The resolver can report a length larger than the buffer, so it is capped before parsing.
  return BestExchanger(reply.data(), std::size_t(std::min<int>(n, int(reply.size()))));
}

// ---------------------------------------------------------------- sessions

namespace {
struct Upload {
  std::string data;
  std::size_t at = 0;
};

// Hands out the next part of the message. Once everything is sent it returns 0, which tells
// libcurl that the upload is complete.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  std::size_t n = std::min(size * count, up->data.size() - up->at);
  std::memcpy(buffer, up->data.data() + up->at, n);
  up->at += n;
  return n;
}

std::string Deliver(const std::string& exchanger, const std::string& from, const std::string& to,
                    const std::string& message, const Settings& s) {
  // A function-local static is initialised once even when several workers arrive together, and a
  // failed start is remembered for later calls.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return "The mail library could not start.";
  CURL* curl = curl_easy_init();
  if (!curl) return "The mail library could not start.";
  // libcurl takes the path of an SMTP URL as the name to give in EHLO.
  std::string url = "smtp://" + exchanger + ":" + platform::IntToText(s.smtpPort) + "/" + OneLine(s.heloName);
  std::string mailFrom = "<" + from + ">";
  std::string rcpt = "<" + to + ">";
  curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
  Upload upload{message, 0};
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
  // The report carries the user's name, phone and address: TLS whenever offered.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, s.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   long(std::max<long long>(1, (s.replyTimeout.count() + 999) / 1000)));
  // Sessions run on several threads, where signal-based time-outs would be unsafe.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  CURLcode rc = curl_easy_perform(curl);
  // The list and the upload must outlive the transfer, as libcurl only holds pointers to them.
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK) return {};
  // The buffer holds the more precise text when libcurl filled it; otherwise the general text of
  // the code is used.
  return error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
}
}  // namespace

// The workers are moved out under the lock but joined without it, since a session needs mu_ to
// record its result and joining under the lock would deadlock.
SmtpSender::~SmtpSender() {
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(mu_);
    workers.swap(workers_);
  }
  workers.clear();  // joins
}

void SmtpSender::SendEmail(std::string_view fromName, std::string_view toName, std::string_view subject,
                           std::string_view emailBody) {
  std::vector<std::jthread> finished;
  std::unique_lock lock(mu_);
  if (sending_) return;
  // Workers of the previous send are set aside here and joined only after the unlock, for the same
  // reason as in the destructor.
  finished.swap(workers_);
  results_.clear();
  std::vector<std::string> recipients;
  for (auto& r : platform::Split(toName, "\r\n"))
    if (!platform::Trim(r).empty()) recipients.push_back(r);
  if (recipients.empty()) return;
  sending_ = true;
  // The count and slots are set before a worker starts, and the lock is held until all are
  // started, so no session can report too early.
  open_ = int(recipients.size());
  results_.resize(recipients.size());
  Settings settings = ReadSettings();
  std::string body = std::string(emailBody) + kCRLF;
  for (std::size_t i = 0; i < recipients.size(); ++i) {
    results_[i].recipient = recipients[i];
    workers_.emplace_back([this, i, from = std::string(fromName), to = recipients[i], subj = std::string(subject),
                           body, settings] { RunSession(i, from, to, subj, body, settings); });
  }
  lock.unlock();
  finished.clear();
}

// Catches everything, because an exception leaving a thread function ends the process. The lock is
// taken only for the result, so network waits do not block Sending or Results.
void SmtpSender::RunSession(std::size_t index, std::string fromName, std::string recipient, std::string subject,
                            std::string body, Settings settings) {
  std::string error;
  try {
    std::string to = AddressOf(recipient);
    std::string exchanger = LookUpMx(DomainOf(to), settings);
    if (exchanger.empty()) {
      error = "No mail exchanger was found for " + DomainOf(to) + ".";
    } else {
      error = Deliver(exchanger, AddressOf(fromName), to, BuildMessage(fromName, recipient, subject, body), settings);
    }
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown failure";
  }
  std::lock_guard lock(mu_);
  results_[index].delivered = error.empty();
  results_[index].error = error;
  // With three recipients the count goes 3, 2, 1, 0, and only the last session clears the flag.
  if (--open_ == 0) {
    sending_ = false;
    done_.notify_all();
  }
}

bool SmtpSender::Sending() const {
  std::lock_guard lock(mu_);
  return sending_;
}

bool SmtpSender::WaitUntilDone(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mu_);
  // The predicate makes the wait return at once when idle and ignore spurious wake-ups.
  return done_.wait_for(lock, limit, [this] { return !sending_; });
}

std::vector<SmtpSender::Result> SmtpSender::Results() const {
  std::lock_guard lock(mu_);
  return results_;
}

}  // namespace Mistrel
