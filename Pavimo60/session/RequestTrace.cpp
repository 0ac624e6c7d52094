#include "Pavimo60/session/RequestTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

namespace {

// Opens, writes and closes; the file is the owner's alone whether it was
// created now or existed before (a trace holds whole company records).
bool WriteFile(const std::string& path, std::string_view bytes, bool truncate) {
  if (path.empty()) return false;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return false;
  (void)::fchmod(fd, 0600);
  bool ok = true;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool WriteLine(const std::string& path, std::string_view utf8, bool truncate) {
  std::string bytes = SingleByteFileText(utf8);
  bytes += "\r\n";
  return WriteFile(path, bytes, truncate);
}

constexpr std::array<std::string_view, 16> kDoctypeVersions = {
    "1.0", "1.1", "2.0", "CA2.0", "CA3.0", "2.1", "3.0", "4.0",
    "4.1", "5.0", "6.0", "7.0",   "8.0",   "9.0", "10.0", "11.0"};

enum class Mask { None, KeepLastFour, Whole };
constexpr std::size_t kNoSlot = std::size_t(-1);

// The bytes that end a tag's name: '>', '/' and ASCII space.
constexpr std::array<bool, 256> kEndsName = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = c == '>' || c == '/' || platform::IsAsciiSpace(char(c));
  return t;
}();

// A card number shows its last four digits, as QuickBooks shows it; every
// other secret is hidden whole.
Mask MaskOf(std::string_view name) {
  switch (SecretKindOf(name)) {
    case SecretKind::None: return Mask::None;
    case SecretKind::CardNumber: return Mask::KeepLastFour;
    case SecretKind::CardCode:
    case SecretKind::IdentityNumber:
    case SecretKind::Credential: break;
  }
  return Mask::Whole;
}

void RaiseFileError(const std::string& path) {
  platform::Raise(platform::vb::kPathFileAccessError, "XMLBldr",
                  std::string(platform::vb::Description(platform::vb::kPathFileAccessError)) +
                      ": " + path);
}

}  // namespace

namespace {
// Appends UTF-8 text in the single-byte form of the library's files.
void AppendSingleByte(std::string& out, std::string_view utf8) {
  auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  // ASCII runs are copied as they are; only the runs between them are
  // decoded (a well-formed sequence never holds an ASCII byte, so each run
  // decodes as it would in place).
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t j = i;
    // Eight bytes at a time while none has its high bit set.
    for (std::uint64_t w; j + 8 <= utf8.size(); j += 8) {
      std::memcpy(&w, utf8.data() + j, 8);
      if (w & 0x8080808080808080ull) break;
    }
    while (j < utf8.size() && ascii(utf8[j])) ++j;
    out.append(utf8.substr(i, j - i));
    std::size_t k = j;
    while (k < utf8.size() && !ascii(utf8[k])) ++k;
    for (char32_t cp : platform::Utf8Decode(utf8.substr(j, k - j))) {
      int b = platform::Cp1252ByteOf(cp);
      if (b >= 0) {
        out.push_back(static_cast<char>(b));
      } else {
        out += "&#";
        out += platform::IntToText(static_cast<std::int64_t>(cp));
        out += ';';
      }
    }
    i = k;
  }
}
}  // namespace

std::string SingleByteFileText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);  // and the line end the writer adds
  AppendSingleByte(out, utf8);
  return out;
}

namespace RequestTrace {

namespace {
// Where markup that opens with '<' and a character rare in a document ('?',
// '!') stands from `from` on, npos when nowhere. Found by that character:
// memchr skips a whole answer many times faster than a search for the whole
// string, which stops at every '<' (find) or runs a general matcher (memmem).
std::size_t FindMarkup(std::string_view t, std::size_t from, std::string_view markup) {
  for (std::size_t at = from + 1; at < t.size();) {
    const void* p = std::memchr(t.data() + at, markup[1], t.size() - at);
    if (!p) break;
    std::size_t q = std::size_t(static_cast<const char*>(p) - t.data());
    if (t[q - 1] == '<' && t.substr(q - 1).starts_with(markup)) return q - 1;
    at = q + 1;
  }
  return std::string_view::npos;
}

void RemoveMarkup(std::string_view t, std::string_view markup, std::string& out) {
  out.clear();
  out.reserve(t.size());
  std::size_t pos = 0;
  for (std::size_t at; (at = FindMarkup(t, pos, markup)) != std::string_view::npos; pos = at + markup.size())
    out.append(t.substr(pos, at - pos));
  out.append(t.substr(pos));
}

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" ?>";

// The text stripped into `out`; true when it holds a DOCTYPE, which
// StripDeclarations removes in a second step.
bool StripXmlDeclaration(std::string_view text, std::string& out) {
  RemoveMarkup(text, kXmlDeclaration, out);
  return FindMarkup(out, 0, "<!DOCTYPE") != std::string_view::npos;
}
}  // namespace

std::string StripDeclarations(std::string_view text) {
  std::string out;
  if (!StripXmlDeclaration(text, out)) return out;
  for (auto v : kDoctypeVersions)
    out = platform::ReplaceAll(
        out, "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD " + std::string(v) + "//EN' >", "");
  return out;
}

namespace {
// The text as StripDeclarations gives it: the text itself past its opening
// declaration when that is the only declaration it holds (an answer's usual
// form), so that a whole answer is not copied only to drop its first line;
// else the stripped copy, made in `out`.
std::string_view WithoutDeclarations(std::string_view text, std::string& out) {
  std::string_view rest = text.starts_with(kXmlDeclaration) ? text.substr(kXmlDeclaration.size()) : text;
  if (FindMarkup(rest, 0, kXmlDeclaration) == std::string_view::npos &&
      FindMarkup(rest, 0, "<!DOCTYPE") == std::string_view::npos)
    return rest;
  if (StripXmlDeclaration(text, out)) out = StripDeclarations(text);
  return out;
}
}  // namespace

namespace {
// The masked text, handed to `append` in runs: the runs of text between
// secrets as they are, and each secret's mask. Every run begins and ends
// beside an ASCII character of markup ('<', '>') or at the text's ends, so
// changing the encoding run by run gives the whole text's.
template <typename Append>
void MaskSecretsInto(std::string_view t, Append&& append) {
  // An answer repeats a few dozen names thousands of times, and mostly in
  // the same order: each name is judged once and kept in a slot chosen by
  // its size and end letters (cheaper than hashing the whole name), and
  // each slot remembers the slot of the name that came after it last, which
  // is tried first for the next tag (its name then need not be scanned).
  struct Judged {
    std::string_view name;
    Mask mask = Mask::None;
    std::size_t next = kNoSlot;
  };
  std::array<Judged, 256> seen{};
  std::size_t last = kNoSlot;
  // Whether the name of the tag at `s` is `name`: its letters, then the end
  // of the name.
  auto nameAt = [&](std::size_t s, std::string_view name) {
    return !name.empty() && t.size() - s >= name.size() && std::memcmp(t.data() + s, name.data(), name.size()) == 0 &&
           (s + name.size() == t.size() || kEndsName[static_cast<unsigned char>(t[s + name.size()])]);
  };
  std::size_t copied = 0;
  std::size_t i = 0;
  for (const void* lt; (lt = std::memchr(t.data() + i, '<', t.size() - i)) != nullptr;) {
    std::size_t s = std::size_t(static_cast<const char*>(lt) - t.data()) + 1;
    // A closing tag holds no name to judge.
    if (s == t.size() || kEndsName[static_cast<unsigned char>(t[s])]) {
      i = s;
      continue;
    }
    std::size_t at = last == kNoSlot ? kNoSlot : seen[last].next;
    std::size_t e;
    if (at != kNoSlot && nameAt(s, seen[at].name)) {
      e = s + seen[at].name.size();
    } else {
      e = s + 1;
      while (e < t.size() && !kEndsName[static_cast<unsigned char>(t[e])]) ++e;
      std::string_view name = t.substr(s, e - s);
      if (!platform::IsAsciiAlpha(name[0])) {
        i = e;
        continue;
      }
      at = (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
            static_cast<unsigned char>(name.back())) %
           seen.size();
      Judged& slot = seen[at];
      if (slot.name.size() != name.size() || slot.name.data() == nullptr ||
          std::memcmp(slot.name.data(), name.data(), name.size()) != 0)
        slot = {name, MaskOf(name), kNoSlot};
    }
    if (last != kNoSlot) seen[last].next = at;
    last = at;
    std::string_view name = seen[at].name;
    Mask m = seen[at].mask;
    if (m == Mask::None) {
      i = e;
      continue;
    }
    auto gt = t.find('>', e);
    if (gt == std::string_view::npos) break;
    if (t[gt - 1] == '/') {  // an empty element holds nothing
      i = gt + 1;
      continue;
    }
    std::size_t contentStart = gt + 1;
    std::string closeTag = "</" + std::string(name) + ">";
    auto close = t.find(closeTag, contentStart);
    if (close == std::string_view::npos) {
      // A cut-off text: hide everything after the opening tag.
      close = t.size();
    }
    std::string_view content = t.substr(contentStart, close - contentStart);
    append(t.substr(copied, contentStart - copied));
    if (!content.empty()) {
      if (m == Mask::KeepLastFour && content.size() > 4) {
        std::string_view last = content.substr(content.size() - 4);
        bool digits = true;
        for (char c : last) digits = digits && platform::IsAsciiDigit(c);
        if (digits) {
          append("************");
          append(last);
        } else {
          append("********");
        }
      } else {
        append("********");
      }
    }
    copied = close;
    i = close;
  }
  append(t.substr(copied));
}
}  // namespace

std::string MaskSecrets(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  MaskSecretsInto(t, [&](std::string_view run) { out.append(run); });
  return out;
}

void WriteEntry(std::string_view text, const std::string& builderTracePath) {
  try {
    const std::string& sessionPath = SessionState::Current().DebugLogPath;
    if (sessionPath.empty() && builderTracePath.empty()) return;
    const std::string& path = sessionPath.empty() ? builderTracePath : sessionPath;
    // Every answer passes through here whole: its stripped, masked and
    // single-byte forms are made in buffers the thread keeps, so each
    // entry reuses the memory of the last rather than faulting in new.
    thread_local std::string stripped, line;
    const std::string_view body = WithoutDeclarations(text, stripped);
    line.clear();
    line.reserve(body.size() + 2);
    MaskSecretsInto(body, [&](std::string_view run) { AppendSingleByte(line, run); });
    line += "\r\n";
    WriteFile(path, line, false);
    // A block's answer is kept for the next; an answer far larger than any
    // block is not held on to for the rest of the run.
    constexpr std::size_t kKept = std::size_t(8) << 20;
    if (line.capacity() > kKept) std::string().swap(line);
    if (stripped.capacity() > kKept) std::string().swap(stripped);
  } catch (...) {
    // A lost entry never stops a send.
  }
}

void StartBuilderTrace(const std::string& path) {
  if (!WriteLine(path, "<Trace>", true)) RaiseFileError(path);
}

void EndBuilderTrace(const std::string& path) {
  if (!WriteLine(path, "</Trace>", false)) RaiseFileError(path);
}

bool OpenSessionTrace(const std::string& path, const Header& h) {
  std::string line = "<PavimoLog CompanyPath=\"" + platform::ReplaceAll(h.companyPath, "&", "+") +
                     "\" qbXMLVersion=\"" + h.qbxmlVersion + "\" ProductName=\"" + h.productName +
                     "\" MajorVersion=\"" + h.majorVersion + "\" MinorVersion = \"" +
                     h.minorVersion + "\" PavimoVersion=\"" + h.libraryVersion + "\">";
  return WriteLine(path, line, true);
}

bool CloseSessionTrace(const std::string& path) { return WriteLine(path, "</PavimoLog>", false); }

}  // namespace RequestTrace

}  // namespace Pavimo60
