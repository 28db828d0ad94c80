/*
 * Multiplies sysconf's page count by its page size.
 */
#include "platform/SystemMemory.h"

#include <unistd.h>

namespace lorvane {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, which the unsigned casts below would turn into a huge factor.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace lorvane
