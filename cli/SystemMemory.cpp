#include "cli/SystemMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace lorvane {

namespace {

// The share of each limit a sort plans to use: the rest is for what the
// estimate does not see (the program, its libraries and collation data, the
// allocator's own slack). Under ulimit -v and -d the process's mappings
// count, which go well beyond the memory it uses (thread stacks, the
// allocator's arenas, huge-page alignment), so a sort plans with a smaller
// share of those.
constexpr std::uint64_t MemoryShare = 2;
constexpr std::uint64_t MappingShare = 4;

constexpr std::string_view CgroupV1Memory = "memory";

std::uint64_t Lowest(std::uint64_t a, std::uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

// A cgroup limit file's number; 0 for "max" or anything unreadable.
std::uint64_t ReadLimit(const std::string& path) {
  std::ifstream file(path);
  std::string text;
  if (!(file >> text)) return 0;
  std::uint64_t limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  return error == std::errc() && end == text.data() + text.size() ? limit : 0;
}

// The lowest limit in `fileName` along `group` (such as "/a/b") and its
// ancestors under `hierarchy`.
std::uint64_t LowestAlong(const std::string& hierarchy, std::string group, const char* fileName) {
  std::uint64_t lowest = 0;
  for (;;) {
    while (group.ends_with('/')) group.pop_back();
    lowest = Lowest(lowest, ReadLimit(hierarchy + group + "/" + fileName));
    if (group.empty()) return lowest;
    group.erase(group.rfind('/'));
  }
}

// How many bytes of `resource` are left under its soft limit for a process
// that already uses `used` of it; 0 when there is no limit.
std::uint64_t RoomUnder(int resource, std::uint64_t used) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  // A limit already reached still leaves the smallest budget, not none.
  return limit.rlim_cur > used ? limit.rlim_cur - used : 1;
}

}  // namespace

std::uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t CgroupMemoryLimit(const std::string& procCgroup, const std::string& cgroupRoot) {
  std::uint64_t lowest = 0;
  std::istringstream lines(procCgroup);
  // Lines read "ID:CONTROLLERS:PATH": "0::PATH" for v2, a list with
  // "memory" in it for v1's memory controller.
  for (std::string line; std::getline(lines, line);) {
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
    const std::string group = line.substr(second + 1);
    if (line.starts_with("0::")) {
      lowest = Lowest(lowest, LowestAlong(cgroupRoot, group, "memory.max"));
      lowest = Lowest(lowest, LowestAlong(cgroupRoot + "/unified", group, "memory.max"));
      continue;
    }
    std::size_t start = 0;
    for (;;) {
      const auto comma = controllers.find(',', start);
      if (controllers.substr(start, comma - start) == CgroupV1Memory) {
        lowest = Lowest(lowest, LowestAlong(cgroupRoot + "/memory", group, "memory.limit_in_bytes"));
      }
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  return lowest;
}

std::uint64_t DefaultMemoryBudget() {
  std::ifstream cgroupFile("/proc/self/cgroup");
  const std::string cgroup((std::istreambuf_iterator<char>(cgroupFile)), std::istreambuf_iterator<char>());
  std::uint64_t budget = Lowest(PhysicalMemoryBytes(), CgroupMemoryLimit(cgroup, "/sys/fs/cgroup")) / MemoryShare;

  // What the process already uses of its address space and its data.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t sizePages = 0;
  std::uint64_t residentPages = 0;
  std::uint64_t sharedPages = 0;
  std::uint64_t textPages = 0;
  std::uint64_t libraryPages = 0;
  std::uint64_t dataPages = 0;
  statm >> sizePages >> residentPages >> sharedPages >> textPages >> libraryPages >> dataPages;
  const auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  if (const std::uint64_t room = RoomUnder(RLIMIT_AS, sizePages * pageSize); room != 0) {
    budget = Lowest(budget, std::max<std::uint64_t>(1, room / MappingShare));
  }
  if (const std::uint64_t room = RoomUnder(RLIMIT_DATA, dataPages * pageSize); room != 0) {
    budget = Lowest(budget, std::max<std::uint64_t>(1, room / MappingShare));
  }
  return budget;
}

}  // namespace lorvane
