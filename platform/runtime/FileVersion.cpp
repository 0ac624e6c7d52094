#include "platform/runtime/FileVersion.h"

#include <fstream>
#include <iterator>

namespace platform {

namespace {
// The marker is put together at run time, so this library's own file never
// holds it and is never taken for a stamped one.
std::string Marker() {
  const char shifted[] = "\x02LFMWBSP.GJMF.WFSTJPO;";  // each byte one above the marker's
  std::string m;
  for (const char* p = shifted; *p; ++p) m.push_back(char(*p - 1));
  return m;
}
}  // namespace

std::string ReadFileVersion(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string marker = Marker();
  std::size_t at = bytes.find(marker);
  if (at == std::string::npos) return {};
  std::string version;
  for (std::size_t i = at + marker.size(); i < bytes.size() && version.size() < 64; ++i) {
    char c = bytes[i];
    if (!((c >= '0' && c <= '9') || c == '.')) break;
    version.push_back(c);
  }
  return version;
}

}  // namespace platform
