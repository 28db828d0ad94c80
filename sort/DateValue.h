#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/Common.h"
#include "encoding/CodePage.h"
#include "sort/ColumnRanks.h"
#include "sort/SortKey.h"
#include "support/Progress.h"

namespace lorvane {

// The date (and time) a UTF-8 field holds, as one number that orders as
// the dates do; 0, below every date, for a field that holds no valid one.
//
// The field is the date alone, with blanks around it; digits and the
// signs between them may be full-width. Year first (TKeyKind::Date):
// 2024-03-05, 2024/3/5, 2024.3.5, 2024年3月5日, 2024年3月, 2024年; day first
// (DateDmy): 5.3.2024, 05/03/2024, 5-3-2024; month first (DateMdy):
// 3/5/2024. Years have four digits, days and months one or two, and the
// day must be in its month (2024-02-30 is no date). A whole date may be
// followed, after blanks or T, by a time H:MM or H:MM:SS. A date without a
// month, a day or a time orders before those with one.
std::uint64_t ReadFieldDate(std::string_view field, TKeyKind kind);

// Appends the eight bytes of `date`, most significant first, which compare
// bytewise as the dates do.
void AppendDateKey(std::uint64_t date, std::string& key);

// Ranks the fields of one column, texts in `codePage`, by their dates:
// entry r is the rank of rows[r]'s field `column`; the fields without a
// valid date all take rank 0. Reports the Ranking phase; nothing once
// `progress` is cancelled.
TColumnRanks RankDateColumn(const TRowTable& rows, std::int64_t column, TKeyKind kind, const TCodePage& codePage,
                            TProgress* progress = nullptr);

}  // namespace lorvane
