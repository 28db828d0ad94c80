#pragma once

#include <string>
#include <vector>

namespace lorvane {

// Finds `program` the way a shell would, in the folders of PATH; empty when
// it is not there. A name with a "/" is taken as a path.
std::string FindProgram(const std::string& program);

// Starts the program at `path` with `arguments` as its argument vector (no
// shell ever sees them), detached from this process: it is not waited for,
// and it outlives us. Standard input and output go to /dev/null. Returns
// false when the process could not be started.
bool StartDetached(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace lorvane
