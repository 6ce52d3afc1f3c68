/* tmtick32.h — the public C interface of the tick-file library (libtmtick32.so).
 *
 * The library reads tick files: one file per instrument holding, day by day,
 * the packed ticks of a day session and an evening session. It hands out the
 * file and day headers, decodes ticks, builds bars of ticks, minutes, days,
 * weeks, months, quarters and years, and builds rollover tables that join the
 * files of a futures contract's months.
 *
 * Callers may link against the library or load it by name at run time
 * (dlopen("libtmtick32.so") and dlsym of each export); the function-pointer
 * types at the end serve the second way.
 *
 * Conventions of every export:
 *  - results are 16-bit values sign-extended to int: counts, 1/0, or the
 *    negative codes below; nothing is ever thrown across the boundary;
 *  - dates are integers YYYYMMDD; a YYMMDD date (1..999999) is widened to
 *    19YYMMDD above 299999, else to 20YYMMDD; times are HHMM;
 *  - records and arrays belong to the caller, except the arrays of a
 *    TickBarSet, which AllocateTickBars allocates and FreeTickBars frees;
 *  - paths are native paths; names inside them are found without regard to
 *    case, and backslashes are taken as folder separators.
 */
#ifndef TMTICK32_H
#define TMTICK32_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define TT_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TT_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#if defined(__GNUC__)
#define TT_EXPORT __attribute__((visibility("default")))
#else
#define TT_EXPORT
#endif

/* ---- result codes ------------------------------------------------------ */
#define TT_ERR_ARGUMENT      (-1) /* a null record or buffer, an index out of range, a buffer too small */
#define TT_ERR_SET_FULL      (-2) /* GetTickBars/GetTicks: the bar set is full */
#define TT_ERR_STREAM        (-4) /* a tick block is truncated or its bit streams are corrupt */
#define TT_ERR_LINK          (-6) /* links between tick files loop or run deeper than TT_MAX_LINK_DEPTH */
#define TT_ERR_DATE          (-7) /* a date whose year a tick file cannot hold (before 1900 or after 2155) */

#define TT_ROLL_NO_SYMBOL    (-2) /* BuildRolloverTable: the symbol is not in the contract table */
#define TT_ROLL_NO_CONTRACT  (-3) /* BuildRolloverTable: no contract file was found */
#define TT_ROLL_TABLE_FULL   (-4) /* BuildRolloverTable: the table's capacity was reached */
#define TT_ROLL_NO_ROLL_FILE (-5) /* BuildRolloverTable: the roll file cannot be opened */

#define TT_NAME_UNRECOGNIZED (-1) /* ParseTamsellFilename: 0xFFFF in the low 16 bits */

/* ---- limits -------------------------------------------------------------- */
#define TT_MAX_BLOCK_TICKS   16000 /* ticks in one block; GetTicks' arrays need this many elements */
#define TT_MAX_CAPACITY      16380 /* the most bars GetTickBars uses of a set */
#define TT_MAX_LINK_DEPTH    8     /* continuation files followed from one file */
#define TT_NAME_SYMBOL_SIZE  7     /* ParseTamsellFilename's symbol buffer */
#define TT_NAME_SUFFIX_SIZE  3     /* ParseTamsellFilename's suffix buffer */

/* ---- bar types of TickBarSet.barType ------------------------------------- */
#define TT_BARS_TICKS     0      /* plain ticks; 1..10000 minutes per bar; negative: ticks per bar */
#define TT_BARS_DAILY     10001  /* any other value above 10000 groups like daily */
#define TT_BARS_WEEKLY    10002
#define TT_BARS_MONTHLY   10003
#define TT_BARS_QUARTERLY 10004
#define TT_BARS_YEARLY    10005

/* ---- mode flags of TickBarSet.mode and GetTicks ---------------------------- */
#define TT_MODE_SCALED   2 /* prices divided by the day's denominator (else raw price units) */
#define TT_MODE_DISPLAY  4 /* with TT_MODE_SCALED clear: prices in the display form of the price-scale code */
#define TT_MODE_MINUTES  8 /* times as minutes after midnight instead of HHMM */

#pragma pack(push, 1)

/* The first 146 bytes of every tick file, as stored. */
typedef struct TickFileHeader {
    char     link[49];          /* +0   path of a continuation file, or a folder holding one of the same name */
    uint8_t  level;             /* +49  format level; 0 no usable header; level / 10 above 1: not searched by date */
    int32_t  yearIndex[10];     /* +50  file offset of the year index for years ending in 0..9 */
    int32_t  firstDate;         /* +90 */
    int32_t  lastDate;          /* +94 */
    uint8_t  reserved1[30];     /* +98 */
    int16_t  dayStart;          /* +128 HHMM */
    int16_t  dayEnd;            /* +130 */
    int16_t  eveningStart;      /* +132 */
    int16_t  eveningEnd;        /* +134 */
    uint8_t  reserved2[2];      /* +136 */
    int16_t  priceScale;        /* +138 0 whole, 1..99 decimals, negative fractions (-1 eighths .. -9 2048ths) */
    uint8_t  reserved3[6];      /* +140 */
} TickFileHeader;

/* One session of a day, as GetTickDayHdr hands it out. */
typedef struct TickDayPart {
    int32_t  ticks;             /* +0 */
    int16_t  blocks;            /* +4  (ticks + 15999) / 16000 */
    int16_t  denominator;       /* +6  price units per 1.0 */
    int16_t  volumeUnit;        /* +8  100 when the day stores volumes, else 0 */
    int16_t  firstTime;         /* +10 HHMM of the first tick */
    float    open;              /* +12 */
    float    high;              /* +16 */
    float    low;               /* +20 */
    float    close;             /* +24 */
    int32_t  volume;            /* +28 shares */
} TickDayPart;

/* One trading day of a tick file; a part the day does not have stays zero. */
typedef struct TickDayHeader {
    uint8_t     reserved[3];    /* +0 */
    uint8_t     marker;         /* +3  non-zero for a valid day */
    int32_t     date;           /* +4  YYYYMMDD; 0 when the day was not found */
    int16_t     priceScale;     /* +8  from the file header */
    TickDayPart day;            /* +10 */
    TickDayPart evening;        /* +42 */
} TickDayHeader;

#pragma pack(pop)

/* A roll date of a futures history: the contract in use up to and including
 * `date`, and the adjustment added to its prices. The table ends with an
 * entry dated 99999999 whose year holds the roll rule and whose month the
 * adjustment mode. */
typedef struct RolloverEntry {
    int32_t date;               /* +0 */
    float   adjustment;         /* +4 */
    int16_t year;               /* +8  four digits */
    char    month;              /* +10 month letter */
    char    unused;             /* +11 */
} RolloverEntry;

#define TT_ROLL_END_DATE 99999999

/* A caller's set of bars. The fields keep the order of the 60-byte layout of
 * 32-bit builds; the array pointers are native pointers, so on a 64-bit
 * system the set is 104 bytes:
 *   +0 barType, +2 mergePercent, +4 dayStart, +6 dayEnd, +8 eveningStart,
 *   +10 eveningEnd, +12 mode, +14 capacity (all int16),
 *   +16 dates, +24 times, +32 opens, +40 highs, +48 lows, +56 closes,
 *   +64 upTicks, +72 downTicks, +80 volumes (pointers),
 *   +88 filled, +90 lastSide (int16), +92 padding, +96 rollover (pointer).
 * On a 32-bit system the pointers are 4 bytes and the set is 60 bytes
 * (+16 .. +48 arrays, +52 filled, +54 side, +56 table). */
typedef struct TickBarSet {
    int16_t  barType;           /* TT_BARS_* or minutes (1..10000) or -ticks per bar */
    int16_t  mergePercent;      /* a short last bar of a session is merged when it holds at most this % of a bar */
    int16_t  dayStart;          /* HHMM; 0 from the file header; negative: leave the day session out */
    int16_t  dayEnd;            /* 0 from the file header */
    int16_t  eveningStart;      /* HHMM; 0 from the file header; negative: leave the evening session out */
    int16_t  eveningEnd;
    int16_t  mode;              /* TT_MODE_*; 0 is read as TT_MODE_SCALED */
    int16_t  capacity;          /* elements of every array; GetTickBars uses at most TT_MAX_CAPACITY */
    int32_t* dates;             /* YYYYMMDD */
    int16_t* times;             /* HHMM or minutes */
    float*   opens;
    float*   highs;
    float*   lows;
    float*   closes;            /* the tick prices for plain ticks */
    int32_t* upTicks;           /* for day bars: the tick counts */
    int32_t* downTicks;
    int32_t* volumes;
    int16_t  filled;            /* bars filled; on input -n keeps the first n bars and appends after them */
    int16_t  lastSide;          /* side of the last tick: 0 up, 1 down */
    RolloverEntry* rollover;    /* rollover table or null */
} TickBarSet;

TT_STATIC_ASSERT(sizeof(TickFileHeader) == 146, "tick file header is 146 bytes");
TT_STATIC_ASSERT(offsetof(TickFileHeader, level) == 49, "level at +49");
TT_STATIC_ASSERT(offsetof(TickFileHeader, yearIndex) == 50, "year index offsets at +50");
TT_STATIC_ASSERT(offsetof(TickFileHeader, firstDate) == 90, "first date at +90");
TT_STATIC_ASSERT(offsetof(TickFileHeader, lastDate) == 94, "last date at +94");
TT_STATIC_ASSERT(offsetof(TickFileHeader, dayStart) == 128, "day session at +128");
TT_STATIC_ASSERT(offsetof(TickFileHeader, eveningStart) == 132, "evening session at +132");
TT_STATIC_ASSERT(offsetof(TickFileHeader, priceScale) == 138, "price scale at +138");
TT_STATIC_ASSERT(sizeof(TickDayPart) == 32, "day part is 32 bytes");
TT_STATIC_ASSERT(offsetof(TickDayPart, open) == 12, "part open at +12");
TT_STATIC_ASSERT(offsetof(TickDayPart, volume) == 28, "part volume at +28");
TT_STATIC_ASSERT(sizeof(TickDayHeader) == 74, "day header is 74 bytes");
TT_STATIC_ASSERT(offsetof(TickDayHeader, marker) == 3, "marker at +3");
TT_STATIC_ASSERT(offsetof(TickDayHeader, date) == 4, "date at +4");
TT_STATIC_ASSERT(offsetof(TickDayHeader, priceScale) == 8, "price scale at +8");
TT_STATIC_ASSERT(offsetof(TickDayHeader, day) == 10, "day part at +10");
TT_STATIC_ASSERT(offsetof(TickDayHeader, evening) == 42, "evening part at +42");
TT_STATIC_ASSERT(sizeof(RolloverEntry) == 12, "rollover entry is 12 bytes");
TT_STATIC_ASSERT(offsetof(RolloverEntry, adjustment) == 4, "adjustment at +4");
TT_STATIC_ASSERT(offsetof(RolloverEntry, year) == 8, "year at +8");
TT_STATIC_ASSERT(offsetof(RolloverEntry, month) == 10, "month at +10");
TT_STATIC_ASSERT(offsetof(TickBarSet, mode) == 12, "mode at +12");
TT_STATIC_ASSERT(offsetof(TickBarSet, capacity) == 14, "capacity at +14");
TT_STATIC_ASSERT(offsetof(TickBarSet, dates) == 16, "arrays from +16");
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
TT_STATIC_ASSERT(offsetof(TickBarSet, times) == 24, "times at +24");
TT_STATIC_ASSERT(offsetof(TickBarSet, closes) == 56, "closes at +56");
TT_STATIC_ASSERT(offsetof(TickBarSet, volumes) == 80, "volumes at +80");
TT_STATIC_ASSERT(offsetof(TickBarSet, filled) == 88, "filled at +88");
TT_STATIC_ASSERT(offsetof(TickBarSet, lastSide) == 90, "side at +90");
TT_STATIC_ASSERT(offsetof(TickBarSet, rollover) == 96, "rollover table at +96");
TT_STATIC_ASSERT(sizeof(TickBarSet) == 104, "tick bar set is 104 bytes with 64-bit pointers");
#elif UINTPTR_MAX == 0xFFFFFFFFu
TT_STATIC_ASSERT(offsetof(TickBarSet, times) == 20, "times at +20");
TT_STATIC_ASSERT(offsetof(TickBarSet, closes) == 36, "closes at +36");
TT_STATIC_ASSERT(offsetof(TickBarSet, volumes) == 48, "volumes at +48");
TT_STATIC_ASSERT(offsetof(TickBarSet, filled) == 52, "filled at +52");
TT_STATIC_ASSERT(offsetof(TickBarSet, rollover) == 56, "rollover table at +56");
TT_STATIC_ASSERT(sizeof(TickBarSet) == 60, "tick bar set is 60 bytes with 32-bit pointers");
#endif

/* ---- file names and headers ---------------------------------------------- */

/* Writes into `out` (outSize bytes) the folder (when given), a separator when
 * the folder does not end in one, and the file name of a contract ('C'), stock
 * ('S') or index ('I') for a year and a month code (0..24) or letter. A folder
 * text holding a '.' is cut after its last separator or colon first. Returns
 * 1 for a contract of a month other than 'A' or 'Y', else 0;
 * TT_ERR_ARGUMENT (out left empty) when out is null or too small. */
TT_EXPORT int BuildTamsellFilename(char* out, int outSize, const char* symbol, int kind, int year,
                                   int month, const char* suffix, const char* folder);

/* Splits a file name (any folder is ignored). Every output may be null; the
 * symbol needs TT_NAME_SYMBOL_SIZE bytes, the suffix TT_NAME_SUFFIX_SIZE.
 * Returns 1 for a contract of a month other than 'A' or 'Y', 0 otherwise, or
 * TT_NAME_UNRECOGNIZED. */
TT_EXPORT int ParseTamsellFilename(const char* fileName, char* symbolOut, char* kindOut, int* yearOut,
                                   char* monthOut, char* suffixOut);

/* Reads the 146 header bytes; a linked continuation file widens the first and
 * last dates. Returns 1, or 0 with the record zeroed. */
TT_EXPORT int GetTickFileHdr(const char* path, TickFileHeader* out);

/* Finds a trading day (following links) and fills its header. Returns 1 when
 * found, 0 when not (out's date 0), TT_ERR_LINK, TT_ERR_DATE or
 * TT_ERR_ARGUMENT. */
TT_EXPORT int GetTickDayHdr(const char* path, int date, TickDayHeader* out);

/* ---- ticks and bars --------------------------------------------------------- */

/* Clears the set and allocates its arrays for |capacity| bars (dates, opens,
 * highs, lows and tick counts only when capacity is positive). Returns 1, or
 * 0 when memory failed (the set is then freed and cleared). */
TT_EXPORT int AllocateTickBars(TickBarSet* set, int16_t capacity);

/* Frees every array and clears the set; a cleared set is freed safely. Returns 0. */
TT_EXPORT int FreeTickBars(TickBarSet* set);

/* Returns its argument: the address of an array for callers without pointer arithmetic. */
TT_EXPORT void* GetArrayAddress(void* pointer);

/* Decodes one block of a day's ticks: session 'D' the day session, 'E' the
 * evening session, anything else both (evening blocks first); part is the
 * 1-based block number. Each non-null array needs TT_MAX_BLOCK_TICKS
 * elements and is written from index 0. `day` (may be null) receives the
 * day's header. Returns the ticks decoded, 0 when the day or block is absent,
 * or TT_ERR_STREAM, TT_ERR_LINK, TT_ERR_DATE, TT_ERR_ARGUMENT. */
TT_EXPORT int GetTicks(const char* path, int date, TickDayHeader* day, int session, int part,
                       int16_t* times, float* prices, int32_t* volumes, int mode);

/* Fills the set with bars of its bar type from the trading days firstDate to
 * lastDate. `path` is changed in place (same length) when the walk moves to
 * another contract or year file; `work` may be null. Returns the bars filled
 * (also in set->filled). When a block is truncated or corrupt, or links loop,
 * the set keeps the bars of the days before it (set->filled) and the result
 * is TT_ERR_STREAM or TT_ERR_LINK. */
TT_EXPORT int GetTickBars(char* path, int firstDate, int lastDate, TickBarSet* set, TickDayHeader* work);

/* Writes one bar as text: date,time,"symbol",open,high,low,close,up,down.
 * Returns the length written, or TT_ERR_ARGUMENT (when the buffer is too
 * small it holds the text cut short). */
TT_EXPORT int BuildTickString(char* buffer, int bufferSize, const char* symbol, const TickBarSet* set,
                              int index);

/* ---- rollover -------------------------------------------------------------------- */

/* Builds the rollover table of a futures symbol over a date range, from a
 * roll file (rule 9957 or 9967) or by a roll rule. mode 'N' no adjustment,
 * 'F' adjusted to the first contract, else to the last. `tablePath` is
 * followed directly by "COMCONS.XTC". Returns the entries before the end
 * entry, or TT_ROLL_* (the entries written so far stay, without an end entry). */
TT_EXPORT int BuildRolloverTable(const char* symbol, const char* folder, int mode, int rule, int firstDate,
                                 int lastDate, int capacity, RolloverEntry* out, const char* rollFolder,
                                 const char* tablePath);

/* ---- function-pointer types for callers that load the library by name ------- */
typedef int (*PFN_BuildTamsellFilename)(char*, int, const char*, int, int, int, const char*, const char*);
typedef int (*PFN_ParseTamsellFilename)(const char*, char*, char*, int*, char*, char*);
typedef int (*PFN_GetTickFileHdr)(const char*, TickFileHeader*);
typedef int (*PFN_GetTickDayHdr)(const char*, int, TickDayHeader*);
typedef int (*PFN_AllocateTickBars)(TickBarSet*, int16_t);
typedef int (*PFN_FreeTickBars)(TickBarSet*);
typedef void* (*PFN_GetArrayAddress)(void*);
typedef int (*PFN_GetTicks)(const char*, int, TickDayHeader*, int, int, int16_t*, float*, int32_t*, int);
typedef int (*PFN_GetTickBars)(char*, int, int, TickBarSet*, TickDayHeader*);
typedef int (*PFN_BuildTickString)(char*, int, const char*, const TickBarSet*, int);
typedef int (*PFN_BuildRolloverTable)(const char*, const char*, int, int, int, int, int, RolloverEntry*,
                                      const char*, const char*);

#define TT_LIBRARY_NAME "libtmtick32.so"

#ifdef __cplusplus
}
#endif

#endif /* TMTICK32_H */
