#pragma once
// The report mail sent straight to each recipient's mail exchanger: an MX
// lookup on the first resolver (or the DnsServer setting), then SMTP through
// libcurl on the exchanger of the lowest preference. libcurl writes the
// standard commands (EHLO, MAIL FROM:<...>, RCPT TO:<...>), starts TLS when
// the server offers it (certificates checked), and dot-stuffs the body. Each
// recipient's session runs on a worker thread; every step has a time-out.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mistrel/MistrelState.h"

namespace Mistrel {

// The address of "Name <address>" (between "<" and ">"), or the whole
// text, trimmed; and its domain (after the last "@").
std::string AddressOf(std::string_view text);
std::string DomainOf(std::string_view address);
// A header value on one line: CR and LF removed.
std::string OneLine(std::string_view value);

// The message as sent to one recipient: the headers, an empty line and the
// body, lines ended by CR LF; the body as UTF-8 plain text, quoted-printable
// when it is not plain ASCII of short lines.
std::string BuildMessage(std::string_view fromName, std::string_view recipient, std::string_view subject,
                         std::string_view body);

// The exchanger of the lowest preference (the first of equals) among the MX
// answers of a DNS reply; "" when there is none, the reply is malformed, or
// the name is no host name. Every length is checked against the reply.
std::string BestExchanger(const unsigned char* reply, std::size_t length);
// Asks the DNS server (ReadSettings().dnsServer, else the machine's first)
// for the domain's mail exchanger; "" when no usable answer came in time.
std::string LookUpMx(const std::string& domain, const Settings& settings);

class SmtpSender {
 public:
  struct Result {
    std::string recipient;
    bool delivered = false;
    std::string error;
  };

  SmtpSender() = default;
  SmtpSender(const SmtpSender&) = delete;
  SmtpSender& operator=(const SmtpSender&) = delete;
  // Waits for the sessions still running (their time-outs bound the wait).
  ~SmtpSender();

  // Starts one session per non-empty recipient line of ToName (lines split
  // at CR LF) and returns at once; does nothing while a send is running.
  void SendEmail(std::string_view fromName, std::string_view toName, std::string_view subject,
                 std::string_view emailBody);
  // True from the start of SendEmail until every session has ended.
  bool Sending() const;
  // Waits (in real time) until no send is running; false when `limit` passed first.
  bool WaitUntilDone(std::chrono::milliseconds limit) const;
  // What each session of the last send came to.
  std::vector<Result> Results() const;

 private:
  void RunSession(std::size_t index, std::string fromName, std::string recipient, std::string subject,
                  std::string body, Settings settings);
  mutable std::mutex mu_;
  mutable std::condition_variable done_;
  bool sending_ = false;
  int open_ = 0;
  std::vector<Result> results_;
  std::vector<std::jthread> workers_;
};

}  // namespace Mistrel
