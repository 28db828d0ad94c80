#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace lorvane {

// Allocates `bytes` for a large array, on huge pages where the system lends
// them: a file of millions of lines otherwise spends much of its load time
// faulting in 4 KiB pages. Returns null when memory runs out. The memory is
// not initialised.
void* AllocateLarge(std::size_t bytes) noexcept;
void FreeLarge(void* memory) noexcept;

// A fixed-size array of trivially copyable elements in such memory, left
// uninitialised: the loader and the writer fill every element they use.
template <typename T>
class TLargeArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TLargeArray() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit TLargeArray(std::size_t size) : FSize(size) {
    if (size > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    FData.reset(static_cast<T*>(AllocateLarge(size * sizeof(T))));
    if (!FData && size > 0) throw std::bad_alloc();
  }

  T* data() { return FData.get(); }
  const T* data() const { return FData.get(); }
  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T& operator[](std::size_t index) { return FData[index]; }
  const T& operator[](std::size_t index) const { return FData[index]; }

 private:
  struct TFree {
    void operator()(T* memory) const noexcept { FreeLarge(memory); }
  };
  std::unique_ptr<T[], TFree> FData;
  std::size_t FSize = 0;
};

}  // namespace lorvane
