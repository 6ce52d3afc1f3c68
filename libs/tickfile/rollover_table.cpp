// rollover_table.cpp — see rollover_table.h.
#include "libs/tickfile/rollover_table.h"

#include "common/number_text.h"
#include "common/utf8_text.h"

#include "libs/tickfile/contract_table.h"
#include "libs/tickfile/tick_dates.h"
#include "libs/tickfile/tick_file.h"
#include "libs/tickfile/tick_file_name.h"
#include "platform/file_lookup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tmtick {
namespace {

struct TContract {
    int year = 0;   // four digits
    char letter = 0;
};

// What a roll rule needs of a day: its open, close and ticks over both sessions.
struct TDayPrices {
    // Stays false when the day was not found or has neither session; the prices are then 0.
    bool found = false;
    double open = 0, close = 0;
    int64_t ticks = 0;
};

// Treats the evening session as the start of the day: the open comes from the evening when
// present, the close from the day session when present, and each falls back on the other.
TDayPrices DayPrices(const std::string& path, int date, TChainFiles& files) {
    TDayPrices d;
    const TDayLookup lookup = FindDayInChain(path, date, &files);
    if (lookup.status != 1) return d;
    const TPartHeader& ev = lookup.day.evening;
    const TPartHeader& dy = lookup.day.day;
    // The close is stored as a difference from the open, in price units. With open_units 500000,
    // close_delta -250 and denominator 100, the close is 499750 / 100 = 4997.5.
    auto price = [](const TPartHeader& p, int64_t delta) {
        return static_cast<double>(p.open_units + delta) / p.denominator;
    };
    d.found = ev.present || dy.present;
    d.open = ev.present ? price(ev, 0) : dy.present ? price(dy, 0) : 0;
    d.close = dy.present ? price(dy, dy.close_delta) : ev.present ? price(ev, ev.close_delta) : 0;
    d.ticks = (ev.present ? ev.ticks : 0) + static_cast<int64_t>(dy.present ? dy.ticks : 0);
    return d;
}

// The letter after `letter` in the record's list, wrapping to the next year
// (past a leading 'A' when more letters follow).
TContract NextContract(const std::string& letters, TContract c) {
    // With letters "HMUZ", H 1998 is followed by M 1998, and Z 1998 by H 1999. A letter not in the
    // list also moves to the next year's first one.
    size_t i = letters.find(c.letter);
    if (i != std::string::npos && i + 1 < letters.size()) return {c.year, letters[i + 1]};
    const size_t first = (letters.size() > 1 && letters[0] == 'A') ? 1 : 0;
    return {c.year + 1, letters[first]};
}

std::string ContractPath(const std::string& folder, const std::string& symbol, TContract c) {
    // Adds no separator, so the folder must already end in one; BuildRollover sees to that with
    // FolderWithSeparator.
    return folder + BuildTickName(symbol, 'C', c.year, c.letter, "");
}

// A roll file's numbers: "%ld %ld %g".
bool ParseRollLine(const std::string& line, long& roll, long& contract, double& gap) {
    const char* p = line.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so one reset here and one test after
    // the second number cover both.
    errno = 0;
    roll = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    contract = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    p = end;
    const size_t used = numtext::ReadPrefix(p, gap);
    if (used == 0 || !std::isfinite(gap)) return false;
    return roll > 0 && roll <= kEndDate && contract > 0 && contract <= 999999;
}

std::string RollFilePath(const std::string& roll_folder, const std::string& symbol) {
    // A dot anywhere in the text makes it the path of the roll file itself, and the symbol is then
    // not used.
    if (roll_folder.find('.') != std::string::npos) return roll_folder;
    std::string dir = roll_folder;
    if (dir.empty()) {
        static const char* const kFolders[] = {"L:\\TS\\ROLLS\\", "\\ROVWIN\\ROLLS\\"};
        dir = "C:\\ROVWIN\\ROLLS\\";
        for (const char* f : kFolders) {
            // The SP file serves as the mark of a roll folder whatever the symbol is; the first
            // folder holding it wins, else the C: one stays.
            if (platform::FindPathNoCase(NativePath(std::string(f) + "SP-9957.ROL"))) {
                dir = f;
                break;
            }
        }
    } else if (dir.back() != '\\' && dir.back() != '/') {
        dir += '\\';
    }
    return dir + symbol + "-9957.ROL";
}

}  // namespace

// Works in three stages: find the first contract with a file, add one entry per contract from the
// roll file or by the rule, then turn the single gaps into running sums. Returns the number of
// contract entries; the end entry sits at that index and is not counted.
int BuildRollover(const char* symbol_in, const char* folder_in, int mode, int rule, int first, int last,
                  int capacity, RolloverEntry* out, const char* roll_folder_in, const char* table_path_in) {
    if (!out) return TT_ERR_ARGUMENT;
    if (capacity < 1) return TT_ROLL_TABLE_FULL;
    out[0] = RolloverEntry{};
    NormalizeRange(first, last);
    const std::string folder_text = folder_in ? folder_in : "";
    const std::string folder = FolderWithSeparator(folder_text);
    std::string symbol = symbol_in ? symbol_in : "";
    if (symbol.empty()) {
        const std::string name = folder_text.substr(NameStart(folder_text));
        const size_t underscore = name.find('_');
        // A name such as "SP_98H.XT" gives "SP"; without an underscore the first three characters
        // are taken.
        symbol = underscore != std::string::npos ? name.substr(0, underscore) : name.substr(0, 3);
    }

    TContractRecord record;
    if (!LookupContract(table_path_in ? table_path_in : "", symbol, '?', record)) return TT_ROLL_NO_SYMBOL;
    if (symbol.size() > 5) {
        const TTickName name = ParseTickName(symbol);
        if (name.valid) symbol = name.symbol;
    }
    const std::string& letters = record.months;
    TChainFiles files;  // the contracts' files, each opened once for every day the rule looks at
    if (letters.empty()) return TT_ROLL_NO_CONTRACT;

    // The first contract: the first traded month not before the first date's
    // month whose file exists.
    TContract current;
    TickFileHeader header{};
    {
        // A date of 19980415 starts at year 1998, month 4. Each miss advances the month, so with
        // quarterly letters the same contract may be tried several times before the next one comes
        // up.
        int y = first / 10000, m = first / 100 % 100;
        for (;;) {
            if (y > last / 10000 + 1) return TT_ROLL_NO_CONTRACT;
            TContract c{y, 0};
            for (char l : letters) {
                if (MonthOfLetter(l) >= m) {
                    c.letter = l;
                    break;
                }
            }
            // No letter is left in this year, so the next year's first contract is tried, while y
            // itself moves on only when the month passes 12.
            if (!c.letter) {
                c = {y + 1, letters[(letters.size() > 1 && letters[0] == 'A') ? 1 : 0]};
            }
            if (ReadFileHeader(ContractPath(folder, symbol, c), header)) {
                current = c;
                break;
            }
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
        // Rolls before the first contract's data begins are of no use, so the range starts there
        // at the earliest.
        if (header.firstDate > 0) first = std::max(first, WidenDate(header.firstDate));
    }

    int count = 0;
    // A capacity of 16 takes 15 contracts. Both branches add through here, which leaves out[count]
    // free for the end entry written at the bottom.
    auto add = [&](int date, float adjustment, TContract c) {
        // The end entry must still fit after this one.
        if (count >= capacity - 1) return false;
        out[count] = RolloverEntry{date, adjustment, static_cast<int16_t>(c.year), c.letter, 0};
        ++count;
        return true;
    };

    if (rule == kRollFileRule || rule == kRollFileRuleAlt) {
        const auto found = platform::FindPathNoCase(NativePath(RollFilePath(roll_folder_in ? roll_folder_in : "", symbol)));
        std::ifstream in;
        if (found) in.open(*found);
        if (!found || !SkipUtf8ByteOrderMark(in)) return TT_ROLL_NO_ROLL_FILE;
        for (;;) {
            std::string line;
            long roll = 0, contract = 0;
            double gap = 0;
            // The end of the file, a line of at most 4 characters and an unreadable line all end
            // the list; the current contract is then closed at the last date with no gap.
            bool final_line = !std::getline(in, line) || line.size() <= 4 || !ParseRollLine(line, roll, contract, gap);
            if (final_line) {
                roll = last;
                gap = 0;
            }
            const int roll_date = AddDays(WidenDate(static_cast<int>(roll)), -1, true);
            // Drops rolls before the range and keeps the entries' dates strictly rising.
            if (roll_date >= first && !(count > 0 && out[count - 1].date >= roll_date)) {
                // Clamping first keeps the value within what a float can hold.
                const float adjustment = mode == 'N' ? 0.0f : static_cast<float>(std::clamp(gap, -1e30, 1e30));
                if (!add(roll_date, adjustment, current)) return TT_ROLL_TABLE_FULL;
            }
            if (final_line || roll_date >= last) break;
            // Until a roll reaches the range, the contract found from the files above stays
            // current.
            if (roll_date >= first) {
                // Accepts three spellings: 199803 is taken as it is, 9803 becomes 199803, and 306
                // becomes 200306.
                const int yyyymm = contract > 9999 ? static_cast<int>(contract)
                                                   : static_cast<int>(contract > 2999 ? 190000 + contract : 200000 + contract);
                current = {yyyymm / 100, MonthLetter(yyyymm % 100)};
            }
        }
    } else {
        // A roll rule: find each contract's roll day in its own file.
        for (int guard = 0; guard < 10000; ++guard) {
            const std::string path = ContractPath(folder, symbol, current);
            const int month = std::max(MonthOfLetter(current.letter), 0);
            int64_t start_day;
            int start_date;
            if (rule < 1) {
                // Day 32 is one past the longest month, because the walk below steps back a day
                // before it looks.
                start_day = DayNumber(current.year, month, 32);
                start_date = current.year * 10000 + month * 100 + 32;
            } else {
                // Each full hundred in the rule moves back one month. Rule 215 for a January 1998
                // contract passes December and ends at day 15 of November 1997.
                int d = rule, m = month, y = current.year;
                while (d > 100) {
                    d -= 100;
                    if (--m < 1) {
                        m = 12;
                        --y;
                    }
                }
                start_day = DayNumber(y, m, d);
                start_date = y * 10000 + m * 100 + d;
            }
            // The search must not go back to or beyond the previous contract's roll.
            const int floor_date = count > 0 ? out[count - 1].date : 0;
            int roll_date = 0;
            double roll_close = 0;
            int remaining = -1;  // rules below 1: counted days still to go once started
            for (int date = DateOfDayNumber(start_day); ;) {
                date = AddDays(date, -1, true);
                // Gives up about a year before the start; start_date need not be a real date, as
                // it is only compared.
                if (date <= start_date - 10000 || date <= floor_date) break;
                const TDayPrices p = DayPrices(path, date, files);
                if (!p.found || p.close == 0) continue;
                if (rule >= 1) {
                    roll_date = date;
                    roll_close = p.close;
                    break;
                }
                if (remaining < 0) {
                    if (p.ticks <= 1) continue;
                    // Counting starts at the latest day with more than one tick. Rule -2 then goes
                    // two priced days further back, and rule 0 rolls on that day itself. If the
                    // walk ends sooner, the earliest day reached is used.
                    remaining = -rule;
                } else {
                    --remaining;
                }
                roll_date = date;
                roll_close = p.close;
                if (remaining == 0) break;
            }
            bool added = false;
            if (roll_date != 0 && !(count > 0 && out[count - 1].date >= roll_date)) {
                if (!add(roll_date, 0.0f, current)) return TT_ROLL_TABLE_FULL;
                added = true;
            }
            // Tested after the add, so the contract that covers the last date still gets its
            // entry.
            if (start_date >= last) break;
            const TContract next = NextContract(letters, current);
            const std::string next_path = ContractPath(folder, symbol, next);
            if (mode != 'N' && added && TickFileExists(next_path)) {
                for (int date = roll_date; date <= roll_date + 10000; date = AddDays(date, 1, true)) {
                    const TDayPrices p = DayPrices(next_path, date, files);
                    if (!p.found || p.close == 0) continue;
                    // On the roll day both contracts' closes are compared. If the next contract
                    // has no price that day, its open on the first later day with one is used.
                    const double price = date == roll_date ? p.close : p.open;
                    out[count - 1].adjustment = static_cast<float>(std::clamp(price - roll_close, -1e30, 1e30));
                    break;
                }
            }
            current = next;
        }
    }

    // The end entry carries the rule and the mode in the fields that hold year and letter
    // elsewhere.
    out[count] = RolloverEntry{kEndDate, 0.0f, static_cast<int16_t>(rule), static_cast<char>(mode), 0};
    // Going backwards, each entry takes on all later gaps: 2, 3, 1 become 6, 4, 1, so the prices
    // after the last roll stay unadjusted.
    for (int i = count - 1; i >= 0; --i) out[i].adjustment += out[i + 1].adjustment;
    if (mode == 'F') {
        // Mode 'F' leaves the first contract unadjusted instead: 6, 4, 1 and the end's 0 become 0,
        // -2, -5, -6. The base is copied because the loop's first step changes out[0].
        const float base = out[0].adjustment;
        for (int i = 0; i <= count; ++i) out[i].adjustment -= base;
    }
    return count;
}

}  // namespace tmtick
