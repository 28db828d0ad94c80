#include "io/DescriptorLimit.h"

#include <sys/resource.h>

#include <filesystem>
#include <system_error>

namespace lorvane {

namespace {

// What is assumed open where /proc cannot say: standard input, output and
// error, and a few that libraries keep.
constexpr std::size_t AssumedOpen = 8;

std::size_t OpenDescriptors() {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
       entry.increment(error)) {
    ++count;
  }
  // The listing's own descriptor is counted too, and closed again.
  return error || count == 0 ? AssumedOpen : count - 1;
}

}  // namespace

std::size_t FreeDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const std::size_t open = OpenDescriptors();
  return limit.rlim_cur > open ? static_cast<std::size_t>(limit.rlim_cur) - open : 0;
}

}  // namespace lorvane
