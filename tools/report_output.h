// Where --output puts the report: a file put in place in one step, or, for
// what is no file (a device, a FIFO, the program's own standard output),
// written through or refused, never replaced.
#pragma once

#include <string>
#include <string_view>

namespace report {

enum class OutputResult {
  kWritten,
  kFailed,   // the write failed; an old file stays as it was
  kRefused,  // the path names something no report may replace or go to
};

// Writes `content` to `path` by what is there:
// - nothing, a regular file, or a symbolic link to a regular file, to a
//   folder or to nothing: a new file put in place (WriteFileAtomically), the
//   link replaced, not followed;
// - the program's own standard output or error, by whatever name
//   (/dev/stdout, /proc/self/fd/2): written to that stream;
// - a character device or a FIFO named directly (/dev/null, a pipe a
//   reader holds open): written through in place; a FIFO without a reader
//   fails at once rather than wait for one;
// - anything else (a block device, a socket, a link to a device, a FIFO or
//   a socket): refused. Replacing such an entry with a file would break
//   every program that uses it; writing a report onto a disk or through a
//   link someone may have planted is never what was meant.
// `error` says what failed or why the path was refused.
OutputResult WriteOutput(const std::string& path, std::string_view content, std::string& error);

}  // namespace report
