#include "platform/runtime/Heap.h"

#include <malloc.h>

namespace platform {

// Every block of a table load allocates and frees the same few megabytes:
// the answer's text, its parsed document, the rows the writer builds. With
// the allocator's defaults an answer above 128 KB is mapped and unmapped
// each time, and a thread's heap gives its free top back (madvise) as soon
// as 128 KB lie there, so the next block faults in, zeroed, the pages the
// last one let go: a good share of a populate's system time, for memory it
// needs again a moment later. Serving allocations up to 32 MB (the
// allocator's own ceiling for that setting) from the heaps and trimming only
// what lies free beyond 64 MB keeps that memory in use from block to block.
// What a load holds still stays bounded by its largest block, which the
// catalogue's block sizes keep the same whatever the company's size.
void KeepFreedMemoryForReuse() {
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void GiveBackFreedMemory() { ::malloc_trim(0); }

}  // namespace platform
