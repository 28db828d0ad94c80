#include "platform/LargeAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace lorvane {

namespace {

constexpr std::size_t HugePageSize = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes) { return (bytes + HugePageSize - 1) / HugePageSize * HugePageSize; }

// Maps `bytes` (a multiple of the huge page size) at an address aligned to
// it: map one huge page more and unmap what lies outside.
char* MapAligned(std::size_t bytes) {
  const std::size_t mapped = bytes + HugePageSize;
  void* start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t aligned = (address + HugePageSize - 1) / HugePageSize * HugePageSize;
  if (aligned > address) ::munmap(start, aligned - address);
  const std::uintptr_t tail = address + mapped - (aligned + bytes);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  return reinterpret_cast<char*>(aligned);
}

// Faults the block's pages in from its end, on another thread, while the
// caller fills it from its start. A first touch of memory costs the kernel a
// cleared page (and, on a virtual machine, often the host a page of its own);
// over a file's worth of bytes that is a large share of a load or a save,
// and this way the two halves are paid for side by side. Populating changes
// no byte, so it is harmless even after the block is freed: the kernel
// refuses an unmapped range and merely faults in a range mapped anew.
void PopulateInBackground(char* memory, std::size_t bytes) noexcept {
  try {
    std::thread([memory, bytes] {
      for (std::size_t end = bytes; end > 0; end -= HugePageSize) {
        if (::madvise(memory + end - HugePageSize, HugePageSize, MADV_POPULATE_WRITE) != 0) return;
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the caller's own writes fault the pages in.
  }
}

}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
  if (bytes < HugePageSize) return std::malloc(bytes == 0 ? 1 : bytes);
  const std::size_t rounded = RoundUp(bytes);
  char* memory = MapAligned(rounded);
  if (memory == nullptr) return nullptr;
  // Only advice: without huge pages the memory works all the same.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  PopulateInBackground(memory, rounded);
  return memory;
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
  if (bytes < HugePageSize) {
    std::free(memory);
  } else {
    ::munmap(memory, RoundUp(bytes));
  }
}

}  // namespace lorvane
