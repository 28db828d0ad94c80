#include "platform/LargeAllocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace lorvane {

namespace {

constexpr std::size_t HugePageSize = std::size_t{2} << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
  if (bytes < HugePageSize) return std::malloc(bytes == 0 ? 1 : bytes);
  const std::size_t rounded = (bytes + HugePageSize - 1) / HugePageSize * HugePageSize;
  void* memory = std::aligned_alloc(HugePageSize, rounded);
  // Only advice: without huge pages the memory works all the same.
  if (memory != nullptr) ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void FreeLarge(void* memory) noexcept { std::free(memory); }

}  // namespace lorvane
