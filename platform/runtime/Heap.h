#pragma once
// How the program's heap treats the memory a block load frees.

namespace platform {

// Asks the C library's allocator to keep freed memory for the next
// allocation instead of handing it back to the kernel at once. Called once
// by a program, before its threads start; it lasts for the process.
void KeepFreedMemoryForReuse();

// Hands back to the kernel what every thread's heap keeps free, once a whole
// run is over and nothing will reuse it soon: a process that runs task after
// task for weeks (the task engine's host) would otherwise hold, in each heap
// a run's threads used, the free memory kept above.
void GiveBackFreedMemory();

}  // namespace platform
