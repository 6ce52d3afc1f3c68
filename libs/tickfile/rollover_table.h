// rollover_table.h — the rollover table of a futures symbol: the roll dates
// at which a long history moves from one contract month's file to the next,
// and the cumulated price gaps that join the contracts. It is built from a
// roll file of dates and gaps, or by a roll rule that finds each roll day in
// the contract files themselves.
#pragma once
#include "libs/tickfile/tmtick32.h"

namespace tmtick {

inline constexpr int kRollFileRule = 9957;
inline constexpr int kRollFileRuleAlt = 9967;

int BuildRollover(const char* symbol, const char* folder, int mode, int rule, int first_date, int last_date,
                  int capacity, RolloverEntry* out, const char* roll_folder, const char* table_path);

}  // namespace tmtick
