#pragma once
// What a long call on an object's own thread (one made by the thread
// launcher) asks of its creator's side while it runs: whether the creator
// cancelled it, and when the progress held back for the creator goes out.
// Kept apart from ThreadLauncher.h so that the code of such a call (the
// writer, the loader) includes nothing more.

namespace platform {

// True when the creator cancelled the call running on this thread: by
// ThreadObject::CancelCall or by setting the cancel flag of a relayed
// progress event of this call. A new call starts uncancelled. Always false on
// a thread the launcher did not make. Two relaxed loads: read it per record.
bool CallCancelled();

// Sends the creator now the latest progress this thread's relays hold back
// (a block of work begins or ends). A relayed progress event is otherwise
// posted only when it is the first of its call, before any other event of
// the object, and when the call ends.
void SendProgress();

}  // namespace platform
