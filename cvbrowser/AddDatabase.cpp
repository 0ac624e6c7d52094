/*
 * Looks for a database file by listing its folder, words the report of a failed connection test
 * with the password masked, and adds a database inside the configuration's own update step.
 */
#include "cvbrowser/AddDatabase.h"

#include <filesystem>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace cvbrowser {

FileCheck CheckAccessFile(const std::string& path) {
  if (path.empty()) return FileCheck::Empty;
  const std::string name = platform::shell::FileNameOf(path);
  auto folder = platform::shell::NativePath(path).parent_path();
  // A bare name such as "books.mdb" has no parent folder, so the current one is listed.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // Errors go to ec instead of being thrown: a folder that is missing or cannot be read ends the
  // loop and gives NotFound.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string() == name) return FileCheck::Found;
  return FileCheck::NotFound;
}

std::string TestFailureText(const platform::ComponentError& e, const std::string& password) {
  return "Error Description: " + platform::ado::MaskSecret(e.Description, password) +
         "\r\nError Number: " + platform::IntToText(e.Number) +
         "\r\nError Source: " + platform::ado::MaskSecret(e.Source, password);
}

void AddDatabaseToConfiguration(Corvalt::CvConfig& config, const std::shared_ptr<Corvalt::CvDatabase>& db) {
  config.Update([&](Corvalt::CvConfig& c) { c.Databases()->AddExisting(db); });
}

}  // namespace cvbrowser
