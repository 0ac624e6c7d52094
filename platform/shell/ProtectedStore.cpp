/*
 * Encrypts texts with AES-256-GCM and returns them as prefixed base64. Protect and Unprotect both
 * get the key from LoadKey, which reads or makes the key file on each call, and KeyFromFile
 * refuses a file of the wrong type, owner or mode. One side cuts up the blob the other builds, so
 * nonce, ciphertext and tag must keep their order and sizes in both. Failures found here leave
 * through Fail, with one error number.
 */
#include "platform/shell/ProtectedStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <memory>
#include <system_error>

#include "platform/shell/Folders.h"

namespace platform::shell {

namespace {

// Both texts are compared byte for byte when stored data is read back; changing either makes
// existing values or key files unreadable.
constexpr std::string_view kPrefix = "kvprot1:";
constexpr std::string_view kKeyMagic = "KELVARO-KEY 1\n";
constexpr std::size_t kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;
using Key = std::array<unsigned char, kKeyBytes>;

[[noreturn]] void Fail(const std::string& what) {
  Raise(kProtectedStoreError, "ProtectedStore", what);
}

// ------------------------------------------------------------- base64

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, a short last group being filled with '='. A 32-byte key
// takes (32 + 2) / 3 * 4 = 44 characters, the last of them one '='.
std::string Base64Encode(const unsigned char* p, std::size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (std::size_t i = 0; i < n; i += 3) {
    unsigned v = unsigned(p[i]) << 16;
    if (i + 1 < n) v |= unsigned(p[i + 1]) << 8;
    if (i + 2 < n) v |= unsigned(p[i + 2]);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < n ? kB64[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kB64[v & 63] : '=';
  }
  return out;
}

int B64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Takes whole groups of four only, with no blanks or line breaks. "TQ==" gives the values 19 and
// 16, hence the single byte 77 ('M'). An empty text succeeds with no bytes, so callers check the
// length themselves.
bool Base64Decode(std::string_view s, std::string& out) {
  if (s.size() % 4) return false;
  out.clear();
  for (std::size_t i = 0; i < s.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s[i + k];
      // Padding counts only in the last two places of the last group; after one '=' the next
      // branch turns down any other character, so "TQ=x" fails.
      if (c == '=' && i + 4 == s.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else if (pad || (v[k] = B64Value(c)) < 0) {
        return false;
      }
    }
    unsigned n = unsigned(v[0]) << 18 | unsigned(v[1]) << 12 | unsigned(v[2]) << 6 | unsigned(v[3]);
    out += char((n >> 16) & 255);
    if (pad < 2) out += char((n >> 8) & 255);
    if (pad < 1) out += char(n & 255);
  }
  return true;
}

// ------------------------------------------------------------- the key file

std::string ReadAll(int fd) {
  std::string text;
  char buf[256];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, std::size_t(n));
    if (text.size() > 4096) break;
  }
  return text;
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
  return s;
}

// The key of an open key file, after checking who may reach it.
Key KeyFromFile(int fd, const std::filesystem::path& file) {
  // The checks use the open descriptor, not the path, so they hold for the very file read below
  // even if the name changes meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) Fail("The key file " + file.string() + " cannot be read.");
  if (!S_ISREG(st.st_mode)) Fail("The key file " + file.string() + " is not a plain file.");
  if (st.st_uid != ::geteuid())
    Fail("The key file " + file.string() + " belongs to another user; protected values are not read.");
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    Fail("The key file " + file.string() +
         " can be read or changed by other users; make it readable by its owner only (chmod 600).");
  std::string text = ReadAll(fd);
  std::string bytes;
  // The magic is compared first: only a text at least that long gets past it, so substr is never
  // asked to start beyond the end.
  if (text.compare(0, kKeyMagic.size(), kKeyMagic) != 0 ||
      !Base64Decode(TrimEnd(std::string_view(text).substr(kKeyMagic.size())), bytes) ||
      bytes.size() != kKeyBytes)
    Fail("The key file " + file.string() + " is damaged.");
  Key key;
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

// Reads the key, making the file when there is none. Two processes making it
// at once agree: each writes a temporary file and links it into place, and
// the one that finds the name taken reads the winner's key.
Key LoadKey() {
  auto file = ProtectedKeyFile();
  std::error_code ec;
  if (!std::filesystem::exists(file.parent_path(), ec)) {
    std::filesystem::create_directories(file.parent_path(), ec);
    ::chmod(file.parent_path().c_str(), 0700);
  }
  // Another round follows only when another process won the race; the limit ends the loop if the
  // file keeps vanishing between link and open.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
      } closer{fd};
      return KeyFromFile(fd, file);
    }
    if (errno != ENOENT) Fail("The key file " + file.string() + " cannot be opened.");

    Key key;
    if (RAND_bytes(key.data(), int(key.size())) != 1) Fail("No random numbers for a new key.");
    std::string text(kKeyMagic);
    text += Base64Encode(key.data(), key.size());
    text += '\n';
    std::string tmp = file.string() + ".tmpXXXXXX";
    int tfd = ::mkstemp(tmp.data());
    if (tfd < 0) Fail("The key file " + file.string() + " cannot be made.");
    ::fchmod(tfd, 0600);
    bool ok = ::write(tfd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(tfd) == 0;
    ::close(tfd);
    // Unlike rename, link fails when the name exists, so a key already in use is never
    // overwritten. The file is written and synced before it gets its final name, so no reader
    // meets half a key.
    int linked = ok ? ::link(tmp.c_str(), file.c_str()) : -1;
    int e = errno;
    ::unlink(tmp.c_str());
    if (linked == 0) return key;
    if (!ok || e != EEXIST) Fail("The key file " + file.string() + " cannot be made.");
    // Another process made it first: read theirs.
  }
  Fail("The key file " + file.string() + " cannot be opened.");
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

}  // namespace

std::filesystem::path ProtectedKeyFile() {
  return NativePath(MachineRegistryFolder()) / "protect.key";
}

bool IsProtected(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

std::string Protect(std::string_view clearText, std::string_view context) {
  Key key = LoadKey();
  // A clear text of 3 bytes gives a blob of 12 + 3 + 16 = 31 bytes, which is 44 characters in
  // base64 and 52 with the prefix.
  std::string blob(kNonceBytes + clearText.size() + kTagBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(blob.data());
  if (RAND_bytes(out, int(kNonceBytes)) != 1) Fail("No random numbers for a nonce.");
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0, fin = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out) == 1;
  // Without an output buffer the context is authenticated but not stored, so the same context must
  // be given again to open the value.
  if (ok && !context.empty())
    ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                           int(context.size())) == 1;
  ok = ok && EVP_EncryptUpdate(ctx.get(), out + kNonceBytes, &len,
                               reinterpret_cast<const unsigned char*>(clearText.data()),
                               int(clearText.size())) == 1;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), out + kNonceBytes + len, &fin) == 1;
  // The tag exists only after the final step. GCM adds no padding, so the tag's place follows
  // directly from the clear text's length.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes),
                                 out + kNonceBytes + clearText.size()) == 1;
  key.fill(0);
  if (!ok) Fail("The value could not be protected.");
  return std::string(kPrefix) + Base64Encode(out, blob.size());
}

std::string Unprotect(std::string_view protectedText, std::string_view context) {
  std::string blob;
  // The least size, 28 bytes, is that of a protected empty text; it also keeps the subtraction for
  // n below from wrapping around.
  if (!IsProtected(protectedText) || !Base64Decode(protectedText.substr(kPrefix.size()), blob) ||
      blob.size() < kNonceBytes + kTagBytes)
    Fail("The protected value is damaged.");
  Key key = LoadKey();
  auto* in = reinterpret_cast<unsigned char*>(blob.data());
  std::size_t n = blob.size() - kNonceBytes - kTagBytes;
  std::string clear(n, '\0');
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0, fin = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), in) == 1;
  if (ok && !context.empty())
    ok = EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                           int(context.size())) == 1;
  // The bytes written here are not yet verified. The final step compares the tag, which must be
  // set before it, and until then clear must not be used.
  ok = ok && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &len,
                               in + kNonceBytes, int(n)) == 1;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), in + kNonceBytes + n) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + len, &fin) == 1;
  key.fill(0);
  // A wrong key, a wrong context and altered bytes all end here alike, and the unverified text is
  // wiped before the error is raised.
  if (!ok) {
    std::fill(clear.begin(), clear.end(), '\0');
    Fail("The protected value does not open with this installation's key.");
  }
  return clear;
}

}  // namespace platform::shell
