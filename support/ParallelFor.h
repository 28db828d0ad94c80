#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace lorvane {

// How many processors the program may run on, at least one. Asked once:
// the system answers by reading a file, which a sort of many columns would
// otherwise do for each column of each piece.
inline unsigned ProcessorCount() {
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

// Runs work(k) for every share k in [0, count) side by side: share 0 on the
// calling thread, each other on a thread of its own, or on the calling
// thread afterwards where no thread can be started. Returns once every
// share is done. A share that throws keeps its failure to itself; once all
// are done, the failure of the first share that failed is thrown again.
// One share is the work itself, called directly: the many small columns of a
// wide table each take one.
template <typename TWork>
void ParallelFor(std::size_t count, const TWork& work) {
  if (count == 1) {
    work(0);
    return;
  }
  std::vector<std::exception_ptr> failures(count);
  const auto run = [&work, &failures](std::size_t k) {
    try {
      work(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::size_t> leftOver;  // shares no thread could be started for
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 1; k < count; ++k) {
      try {
        threads.emplace_back(run, k);
      } catch (const std::system_error&) {
        leftOver.push_back(k);
      }
    }
    if (count > 0) run(0);
    for (const std::size_t k : leftOver) run(k);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace lorvane
