#pragma once

// The environment variables lorvane-sort reads besides the locale's: the
// tests set them to reach paths that small files would not take.

namespace lorvane {

// Set, it makes the sort in memory take one stable pass per key, as the
// window does, instead of one sort over every key: the bytes are the same.
inline constexpr const char* SortPassesVariable = "LORVANE_SORT_PASSES";
// Set, the smallest piece in bytes that a sort through runs takes.
inline constexpr const char* SmallestPieceVariable = "LORVANE_SMALLEST_PIECE";

}  // namespace lorvane
