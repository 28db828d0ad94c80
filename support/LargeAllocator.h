#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace lorvane {

// Allocates `bytes` for a large array, on huge pages where the system lends
// them: with millions of rows, faulting in and addressing 4 KiB pages costs
// much of the time of a load, a sort pass or a save. Blocks of a huge page
// or more are mapped on their own, so freeing one hands it straight back to
// the system. Returns null when memory runs out. The memory is not
// initialised.
void* AllocateLarge(std::size_t bytes) noexcept;
// Frees a block from AllocateLarge; `bytes` is the size it was asked for.
void FreeLarge(void* memory, std::size_t bytes) noexcept;

// An allocator over AllocateLarge whose elements start out default-
// initialised: resizing a vector of numbers or pointers leaves them
// unwritten, for arrays that are filled right after (file bytes, field
// pointers, row orders, sort workspace).
template <typename T>
struct TLargeAllocator {
  using value_type = T;

  TLargeAllocator() = default;
  template <typename U>
  TLargeAllocator(const TLargeAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* memory = AllocateLarge(count * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t count) noexcept { FreeLarge(memory, count * sizeof(T)); }

  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* place, TArgs&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<TArgs>(args)...);
  }

  template <typename U>
  bool operator==(const TLargeAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

template <typename T>
using TLargeVector = std::vector<T, TLargeAllocator<T>>;

}  // namespace lorvane
