#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace lorvane {

// Runs work(k) for every share k in [0, count) side by side: share 0 on the
// calling thread, each other on a thread of its own, or on the calling
// thread afterwards where no thread can be started. Returns once every
// share is done. `work` must not throw; a share keeps its own failure.
template <typename TWork>
void ParallelFor(std::size_t count, const TWork& work) {
  std::vector<std::size_t> leftOver;  // shares no thread could be started for
  std::vector<std::jthread> threads;
  for (std::size_t k = 1; k < count; ++k) {
    try {
      threads.emplace_back([&work, k] { work(k); });
    } catch (const std::system_error&) {
      leftOver.push_back(k);
    }
  }
  if (count > 0) work(0);
  for (const std::size_t k : leftOver) work(k);
}

}  // namespace lorvane
