#pragma once
// The once-per-thread start of the library. The first library object made on
// a thread runs the start-up routine (modQBObjLib::Main) before it is used;
// later objects on that thread do not run it again.
namespace Pavimo60 {

// Runs the start-up on the calling thread unless it already ran there. Every
// creatable class of the library calls it when an object is made (its
// Create(), or by deriving from LibraryObject).
void EnsureLibraryStarted();
// Whether the start-up has run on the calling thread.
bool LibraryStartedOnThisThread();

// A base that starts the library when an object is constructed.
class LibraryObject {
 protected:
  LibraryObject() { EnsureLibraryStarted(); }
};

}  // namespace Pavimo60
