// How the C library keeps the memory a process frees. A reader of large files that takes blocks
// of a few megabytes on its worker threads and frees each once it is read has them given back to
// the system at every free and faulted in, zeroed, again for the next block: on a plain pass over
// an OpenStreetMap file that was two thirds of the time. Keeping them in the heap costs some
// resident memory, at most the blocks in flight and the kept top of each heap.
//
// The heaps are also asked for the system's large pages where it gives them on request: on this
// kind of machine a page fault and a missed address translation cost several times what they do
// on bare hardware, and an import's heaps, its readers' blocks and osmium's id sets were faulted in
// and walked 4 KiB at a time (about a third less user time for osmium's cut, a sixth less for a
// region's import). Only the C library's start reads that setting, so a process that wants it
// for itself starts again with it (RestartKeepingFreedMemory).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// From now on, for this process: blocks of up to blockBytes come from the heap rather than a
// mapping of their own, and up to keepBytes free at the top of a heap stay in it.
void KeepFreedMemory(size_t blockBytes, size_t keepBytes);

// The "NAME=value" environment entry that asks the same, and the large pages, of a child process
// when it starts; empty when this process's environment already names that setting (the user's
// choice stands).
std::string KeepFreedMemoryEnvironment(size_t blockBytes, size_t keepBytes);

// Starts this program again (the same file, argv and environment) with that entry, so that its
// own heaps are made as a child's are; argv as main received it. Returns only when the
// environment already names the setting, or when the program could not be started again (it
// then goes on as it is: the setting saves time, it changes no result).
void RestartKeepingFreedMemory(char** argv, size_t blockBytes, size_t keepBytes);

}  // namespace platform
