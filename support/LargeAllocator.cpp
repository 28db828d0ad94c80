#include "support/LargeAllocator.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>

namespace lorvane {

namespace {

constexpr std::size_t HugePageSize = std::size_t{2} << 20;
constexpr std::size_t PageSize = std::size_t{4} << 10;

// A block ends at the page its bytes end in, not at a huge page: the tail
// past the last whole huge page takes small pages, where rounding up would
// have the populating thread fill up to a huge page of memory that nobody
// asked for, in every block alive at once.
std::size_t RoundUp(std::size_t bytes) { return (bytes + PageSize - 1) / PageSize * PageSize; }

// Maps `bytes` (a multiple of the page size) at an address aligned to the
// huge page size: map one huge page more and unmap what lies outside.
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

// Faults a block's pages in from its end, on a thread of its own, while the
// caller fills it from its start. A first touch of memory costs the kernel a
// cleared page (and, on a virtual machine, often the host a page of its own);
// over a file's worth of bytes that is a large share of a load or a save,
// and this way the two halves are paid for side by side.
//
// Each thread belongs to its block: freeing the block stops the thread and
// waits for it first, and whatever blocks are still allocated when the
// program ends have their threads stopped and waited for then.
class TPopulators {
 public:
  ~TPopulators() { GGone = true; }

  // Starts populating the block; without a thread the caller's own writes
  // fault the pages in.
  void Start(char* memory, std::size_t bytes) noexcept {
    try {
      std::jthread thread([memory, bytes](std::stop_token stop) {
        for (std::size_t end = bytes; end > 0 && !stop.stop_requested();) {
          const std::size_t begin = (end - 1) / HugePageSize * HugePageSize;
          if (::madvise(memory + begin, end - begin, MADV_POPULATE_WRITE) != 0) return;
          end = begin;
        }
      });
      const std::lock_guard lock(FMutex);
      FThreads.emplace(memory, std::move(thread));
    } catch (const std::exception&) {
      // A thread that could not be recorded was stopped and waited for as
      // it went out of scope.
    }
  }

  // Stops the block's thread, if it has one, and waits for it.
  void Stop(void* memory) noexcept {
    std::jthread thread;
    {
      const std::lock_guard lock(FMutex);
      const auto found = FThreads.find(memory);
      if (found == FThreads.end()) return;
      thread = std::move(found->second);
      FThreads.erase(found);
    }
    thread.request_stop();
    thread.join();
  }

  // False once the program's end has destroyed the one instance, for a
  // block allocated or freed even later.
  static bool Alive() noexcept { return !GGone; }

 private:
  static inline std::atomic<bool> GGone = false;
  std::mutex FMutex;
  std::unordered_map<void*, std::jthread> FThreads;
};

TPopulators& Populators() {
  static TPopulators populators;
  return populators;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
  if (bytes < HugePageSize) return std::malloc(bytes == 0 ? 1 : bytes);
  const std::size_t rounded = RoundUp(bytes);
  char* memory = MapAligned(rounded);
  if (memory == nullptr) return nullptr;
  // Only advice: without huge pages the memory works all the same.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  if (TPopulators::Alive()) Populators().Start(memory, rounded);
  return memory;
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
  if (bytes < HugePageSize) {
    std::free(memory);
  } else {
    if (TPopulators::Alive()) Populators().Stop(memory);
    ::munmap(memory, RoundUp(bytes));
  }
}

}  // namespace lorvane
