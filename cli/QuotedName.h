#pragma once

#include <string>
#include <string_view>

namespace lorvane {

// `name` as it is to appear in a message, the way coreutils shows file names:
// as it stands when it holds nothing a shell would read differently, else
// quoted so that it can be pasted into a shell, with control characters
// written as $'\n'-style escapes: a newline in a name cannot then break a
// message in two or send commands to the terminal. Bytes that are not UTF-8
// are escaped the same way.
std::string QuotedName(std::string_view name);

}  // namespace lorvane
