// How the C library keeps the memory a process frees. A reader of large files that takes blocks
// of a few megabytes on its worker threads and frees each once it is read has them given back to
// the system at every free and faulted in, zeroed, again for the next block: on a plain pass over
// an OpenStreetMap file that was two thirds of the time. Keeping them in the heap costs some
// resident memory, at most the blocks in flight and the kept top of each heap.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// From now on, for this process: blocks of up to blockBytes come from the heap rather than a
// mapping of their own, and up to keepBytes free at the top of a heap stay in it.
void KeepFreedMemory(size_t blockBytes, size_t keepBytes);

// The "NAME=value" environment entry that asks the same of a child process when it starts; empty
// when this process's environment already names that setting (the user's choice stands).
std::string KeepFreedMemoryEnvironment(size_t blockBytes, size_t keepBytes);

}  // namespace platform
