#pragma once

#include <string>

#include "io/UniqueFd.h"
#include "support/IoStatus.h"

namespace lorvane {

// Where temporary files go when no folder is named: $TMPDIR, else /tmp.
std::string DefaultTemporaryFolder();

// Whether open with O_TMPFILE failed with `error` because the file system
// (or the kernel) makes no nameless files, where a named file may still be
// made, rather than for a reason that a named file would meet as well.
bool NamelessFilesUnsupported(int error);

// Creates a file in `folder` open for reading and writing that has no name
// (or loses it at once where the file system cannot create it nameless):
// it disappears with its descriptor, so nothing is left behind however the
// program ends, an interrupt or a crash included.
TIoStatus CreateUnnamedFile(const std::string& folder, TUniqueFd& fd);

// Reads `from` (a pipe, say) to its end into a new file of CreateUnnamedFile's
// in `folder`, whose descriptor `copy` holds. A failure to make or write the
// copy names `folder` (TIoStatus::Folder); one to read `from` does not.
TIoStatus CopyToUnnamedFile(int from, const std::string& folder, TUniqueFd& copy);

}  // namespace lorvane
