// holidays_fuzz.cpp — any bytes as Holidays.Qv. The list reads or stays
// empty; every line it kept that is a date is a holiday; and the kept lines
// written back one a line read back to the same list.
#include "common/civil_date.h"
#include "core/holidays.h"
#include "fuzz/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("holidays");
    folder.WriteFiles(data, size, {"Holidays.Qv"});
    const THolidayList list(folder.Path("Holidays.Qv"));
    std::string again;
    for (const std::string& line : list.Lines()) {
        again += line + "\r\n";
        if (line.size() != 8 || line.find_first_not_of("0123456789") != std::string::npos) continue;
        const int y = std::stoi(line.substr(0, 4)), m = std::stoi(line.substr(4, 2)), d = std::stoi(line.substr(6));
        if (y >= 100 && civil::IsValidDate(y, m, d))
            fuzz::Check(list.IsHoliday(static_cast<double>(civil::SerialFromYmd(y, m, d))));
    }
    folder.WriteFile("again.qv", again);
    const THolidayList reread(folder.Path("again.qv"));
    fuzz::Check(reread.Loaded() == list.Loaded() && reread.Lines() == list.Lines());
    return 0;
}
