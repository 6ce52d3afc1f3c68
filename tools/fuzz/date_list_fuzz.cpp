// date_list_fuzz.cpp — any bytes as a date list. Every entry read has a date
// inside the calendar and a thickness the lines can be drawn with, and
// written again in the editor's format it reads back the same.
#include "tools/date_list.h"

#include "common/civil_date.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TDateList list = ReadDateList(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const TDateListEntry& e : list.entries) {
        if (!civil::IsSerialInCalendar(e.DateTime)) std::abort();
        if (e.Thickness < 1 || e.Thickness > kDateListMaxThickness) std::abort();
        if (e.Label.find_first_of(",\t") != std::string::npos) std::abort();
        // Written with its time to the minute it reads back within a minute.
        const std::optional<TDateListEntry> back = ParseDateListLine(FormatDateListEntry(e, false));
        if (!back || std::fabs(back->DateTime - e.DateTime) > 1.0 / 1440 || back->Thickness != e.Thickness)
            std::abort();
    }
    return 0;
}
