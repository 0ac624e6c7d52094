#pragma once
// The session folder's creatable classes: the connection and its forms, the
// library's global object, the log file, ID lists and time intervals.
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

void RegisterSessionFolderClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
