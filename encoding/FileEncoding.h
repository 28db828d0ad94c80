#pragma once

#include <cstdint>

#include "encoding/TextEncoding.h"

namespace lorvane {

// DecideEncoding for the regular file open at `fd`, of `size` bytes, read
// through in blocks as often as the decision looks at all of it: the
// decision a load of the whole file takes, in little memory. A failure to
// read the file comes back as the decision's Error.
TEncodingDecision DecideFileEncoding(int fd, std::int64_t size, const TEncodingRequest& request, char splitChar);

}  // namespace lorvane
