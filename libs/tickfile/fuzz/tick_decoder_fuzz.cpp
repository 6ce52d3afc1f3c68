// tick_decoder_fuzz.cpp — feeds arbitrary bytes to the tick-file reader as a
// whole file held in memory: header, year index, day record, part headers and
// every block's price and volume streams, then builds minute and tick bars
// from what decodes. Any input must end in a result, never a crash or a read
// outside the buffer.
#include "libs/tickfile/tick_bar_builder.h"
#include "libs/tickfile/tick_bar_set.h"
#include "libs/tickfile/tick_decoder.h"
#include "libs/tickfile/tick_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tmtick;
    if (size < sizeof(TickFileHeader)) return 0;
    TickFileHeader header;
    std::memcpy(&header, data, sizeof header);
    // The day asked for is the file's own first date, so seeds reach the day record.
    TDayLookup found = FindDayInMemory(data, size, header.firstDate);
    if (found.status != 1) return 0;
    TickDayHeader public_day;
    FillDayHeader(found.day, public_day);

    std::vector<uint64_t> evening, day;
    if (found.file->BlockOffsets(found.day, evening, day) != 0) return 0;

    TickBarSet set;
    if (!AllocateSet(set, 64)) return 0;
    for (int type : {5, -7, 0}) {
        set.filled = 0;
        set.mergePercent = 50;
        int filled = 0, side = 0;
        TTickBarBuilder builder(set, WorkingCapacity(set), type, TT_MODE_SCALED, 50, filled, side);
        TBlock block;
        std::vector<TTick> ticks;
        const struct { const TPartHeader* part; const std::vector<uint64_t>* blocks; } parts[2] = {
            {&found.day.evening, &evening}, {&found.day.day, &day}};
        for (const auto& p : parts) {
            if (!p.part->present) continue;
            builder.BeginSession(found.day.date, 9 * 60 + 30, 16 * 60, *p.part, found.day.price_scale);
            int e = 0;
            for (uint64_t offset : *p.blocks) {
                e = found.file->ReadBlock(offset, p.part->ticks, true, block);
                if (!e) e = DecodeBlock(block, *p.part, true, ticks);
                if (!e) e = builder.AddTicks(ticks);
                if (e) break;
            }
            if (!e) builder.EndSession();
        }
    }
    FreeSet(set);
    return 0;
}
