#pragma once
// The once-per-thread start of the library. The first library object made on
// a thread runs the start-up routine (modQBObjLib::Main) before it is used;
// later objects on that thread do not run it again.
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

// Runs the start-up on the calling thread unless it already ran there. The
// Create() of every creatable class of the library calls it first.
void EnsureLibraryStarted();
// Whether the start-up has run on the calling thread.
bool LibraryStartedOnThisThread();

// Registers the creatable classes of the enumeration tables ("Pavimo60.PVEnum",
// "Pavimo60.rptDescriptor"); called by the library's RegisterClasses.
void RegisterEnumClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
