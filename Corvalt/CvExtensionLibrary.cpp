/*
 * Keeps the process-wide table of extension classes and fills it from shared libraries.
 * LoadExtensionLibraries checks the folder, then checks and loads each library and hands the
 * registry to its exported entry point, which registers makers by RunProgId; Create later looks a
 * maker up and runs it. Threads share the table, so its methods take a mutex. A refused library
 * adds a line to the report and the loop goes on to the next.
 */
#include "Corvalt/CvExtensionLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Corvalt/CvErrors.h"
#include "Corvalt/CvTaskInterface.h"
#include "platform/runtime/ComponentError.h"

namespace Corvalt {

ExtensionRegistry& ExtensionRegistry::Instance() {
  static ExtensionRegistry registry;
  return registry;
}

void ExtensionRegistry::Register(std::string_view runProgId, Maker maker) {
  std::lock_guard<std::mutex> lock(mu_);
  // A second registration under the same id replaces the first maker.
  makers_[std::string(runProgId)] = std::move(maker);
}

bool ExtensionRegistry::IsRegistered(std::string_view runProgId) const {
  std::lock_guard<std::mutex> lock(mu_);
  return makers_.count(std::string(runProgId)) > 0;
}

std::shared_ptr<CvTaskInterface> ExtensionRegistry::Create(std::string_view runProgId) const {
  // The maker is copied out and run after the lock is released, so one that itself uses the
  // registry does not deadlock on the non-recursive mutex.
  Maker maker;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = makers_.find(std::string(runProgId));
    if (it != makers_.end()) maker = it->second;
  }
  if (!maker)
    platform::Raise(kCvExtensionNotRegistered, "Corvalt:Extensions",
                    "\"" + std::string(runProgId) + "\" is not registered as an extension of the task engine");
  auto made = maker();
  if (!made) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, "Corvalt:Extensions");
  return made;
}

namespace {

// Why a file or folder may not be trusted, or "" when it may.
std::string Untrusted(const struct stat& st) {
  if (st.st_uid != ::getuid() && st.st_uid != 0) return "it belongs to another user";
  // Either bit is enough: mode 0775 has group write and is refused, 0755 passes this test.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "other users can write it";
  return {};
}

}  // namespace

std::string HostExtensionsFolder() {
  std::error_code ec;
  // The link names the running program, so /opt/host/app gives /opt/host/extensions. If it cannot
  // be read the result is "", for which LoadExtensionLibraries returns an empty report.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (exe.parent_path() / "extensions").string();
}

std::vector<std::string> LoadExtensionLibraries(const std::string& folder) {
  std::vector<std::string> report;
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return report;
  if (!S_ISDIR(st.st_mode)) return {"Extensions folder " + folder + " refused: it is not a folder"};
  if (std::string why = Untrusted(st); !why.empty())
    return {"Extensions folder " + folder + " refused: " + why};
  std::error_code ec;
  std::vector<std::filesystem::path> libraries;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".so") libraries.push_back(entry.path());
  // Directory order is unspecified; sorting fixes the load order, and with it which library wins
  // when two register the same id.
  std::sort(libraries.begin(), libraries.end());
  for (const auto& path : libraries) {
    // Checked and loaded through one open descriptor, so the file checked is
    // the file loaded.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // O_NOFOLLOW makes a library path that is a symbolic link fail here, whatever it points to.
    if (fd < 0) {
      report.push_back("Extension library " + path.string() + " refused: it cannot be opened");
      continue;
    }
    struct stat fst {};
    std::string why;
    if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode)) why = "it is not a regular file";
    else why = Untrusted(fst);
    if (!why.empty()) {
      ::close(fd);
      report.push_back("Extension library " + path.string() + " refused: " + why);
      continue;
    }
    std::string byFd = "/proc/self/fd/" + platform::IntToText(fd);
    // RTLD_NOW resolves every symbol at once, so an undefined function is reported here and not at
    // a later call; RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded
    // later.
    void* handle = ::dlopen(byFd.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!handle) {
      const char* err = ::dlerror();
      report.push_back("Extension library " + path.string() + " refused: " + (err ? err : "it does not load"));
      continue;
    }
    auto entry = reinterpret_cast<RegisterExtensionsFn*>(::dlsym(handle, kRegisterExtensionsSymbol));
    if (!entry) {
      ::dlclose(handle);
      report.push_back("Extension library " + path.string() + " refused: it exports no " +
                       kRegisterExtensionsSymbol);
      continue;
    }
    entry(ExtensionRegistry::Instance());  // stays loaded: its classes are registered
    report.push_back("Extension library " + path.string() + " loaded");
  }
  return report;
}

}  // namespace Corvalt
