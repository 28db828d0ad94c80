#pragma once

#include <string>

#include "io/UniqueFd.h"
#include "support/IoStatus.h"

namespace lorvane {

// Opens `path` for writing when it names, through any symbolic links, an
// existing file that is neither a regular file nor a folder: a device such
// as /dev/null, or a FIFO (which waits for a reader, as any writer does).
// Such a file is written into as it stands, as standard output is: it
// cannot be replaced by a temporary file, and has no contents to keep.
// Leaves `fd` invalid for anything else, which is then saved safely.
TIoStatus OpenDeviceOutput(const std::string& path, TUniqueFd& fd);

}  // namespace lorvane
