#pragma once
// The add-database wizard's rules, apart from its window: the Access file
// check, the texts of a failed test, and putting the new database into the
// engine's configuration.
#include <memory>
#include <string>

namespace Corvalt {
class CvConfig;
class CvDatabase;
}  // namespace Corvalt
namespace platform {
class ComponentError;
}

namespace cvbrowser {

// The file exists when its folder lists exactly the path's last part
// (letter case counts, as the wizard has always compared it).
enum class FileCheck { Found, NotFound, Empty };
FileCheck CheckAccessFile(const std::string& path);

// The three lines a failed test shows, every password (and the one typed,
// wherever a driver repeats it) masked.
std::string TestFailureText(const platform::ComponentError& e, const std::string& password);

// Puts the database into the configuration file under the file's lock: the
// file is read again (so tasks and databases another program saved meanwhile
// stay), the database added, the file saved; `config` then holds what the
// file holds. Raises without saving when the reading fails or the name is
// taken.
void AddDatabaseToConfiguration(Corvalt::CvConfig& config, const std::shared_ptr<Corvalt::CvDatabase>& db);

}  // namespace cvbrowser
