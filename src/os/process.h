#pragma once

// The set-up of a process that reads and replaces files: what a program
// calls once, as it starts.

namespace orv {

// Makes a write past the process's file size limit (ulimit -f) fail with
// EFBIG, to be cleaned up like a full disk, instead of ending the process
// with SIGXFSZ part way through and leaving a temporary file behind. On
// Windows it does nothing.
void IgnoreFileSizeSignal();

// Lets the process hold as many files open as the system allows it: a
// process that holds every file it will replace until it has replaced it
// passes the usual first limit of 1024 in a large project. On Windows it
// does nothing.
void AllowManyOpenFiles();

// Puts standard input and standard output in binary mode, so that the bytes
// of a file pass through them unchanged: on Windows no CR is added before
// LF and none taken away, and a Ctrl-Z does not end the input. Elsewhere it
// does nothing.
void UseBinaryStandardStreams();

}  // namespace orv
