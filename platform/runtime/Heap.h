#pragma once
// How the program's heap treats the memory a block load frees.

namespace platform {

// Asks the C library's allocator to keep freed memory for the next
// allocation instead of handing it back to the kernel at once. Called once
// by a program, before its threads start; it lasts for the process.
void KeepFreedMemoryForReuse();

}  // namespace platform
