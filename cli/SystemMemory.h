#pragma once

#include <cstdint>
#include <string>

namespace lorvane {

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

// The memory a sort may plan to use when the user names no budget: half of
// the machine's physical memory, and less where a limit leaves less: the
// memory limit of the process's cgroup (v2 or v1), and the room left under
// its address-space and data limits (ulimit -v and -d). 0 when nothing
// says.
std::uint64_t DefaultMemoryBudget();

// The lowest memory limit, in bytes, along the cgroup path of a process
// whose /proc/PID/cgroup reads `procCgroup`, in the hierarchies mounted
// under `cgroupRoot` (v2 at the root itself or in "unified", v1 in
// "memory"), from the process's own group up to the root; 0 when none is
// set.
std::uint64_t CgroupMemoryLimit(const std::string& procCgroup, const std::string& cgroupRoot);

}  // namespace lorvane
