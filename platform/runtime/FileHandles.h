#pragma once
// The number of files the process may hold open at once (ulimit -n). A run
// opens the company file, the database with its journal and log, the error
// log, sockets and a few files per thread: with too few, an open somewhere in
// the middle fails, and what failed to open is then blamed (a company file
// said not to be one, a database that "cannot be opened"). So a program
// raises the limit it was given towards what it wants, as far as the hard
// limit allows, and a run that still has too few says so before it starts.
namespace platform {

struct FileHandleLimit {
  long soft = 0, hard = 0;  // -1: no limit
};

// Raises the soft limit to `wanted` where the hard limit allows (never lowers
// it); the limit then in force.
FileHandleLimit RaiseFileHandleLimit(long wanted);

}  // namespace platform
