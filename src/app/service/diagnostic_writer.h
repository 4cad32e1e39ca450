// Standard output for the diagnostic lines, made safe to use from a
// desktop launch, where it may be closed, a pipe whose reader has gone, or
// a pipe nobody reads.
#pragma once

namespace orvane::app {

// Call first thing in main, before any file or socket is opened. It points
// standard input, output and error at the null device where they are
// closed (so no file or socket opened later takes their place and receives
// the lines), ignores SIGPIPE (a reader that went away must not end the
// program; libVLC asks for this too), and installs the writer as the
// diagnostic sink.
//
// The writer is one thread of its own that writes the lines in order. The
// threads that report only queue a line, which never waits: when the queue
// is full (the reader is not reading), further lines are counted and left
// out, and once the kept lines are written one line says how many. At exit the
// lines still queued get a short while to be written, then are given up.
// Calling it again does nothing.
void start_diagnostic_writer();

// Gives the queued lines the same short while as at exit to be written; for
// a process about to replace its image (exit handlers do not run then).
void drain_diagnostic_writer();

}  // namespace orvane::app
