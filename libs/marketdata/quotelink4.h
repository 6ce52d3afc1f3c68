/* quotelink4.h — the public C interface of the market-data library Quotelink4.
 * A caller names a data type by its code ("CSI", "AIQ", "TT", ...), a folder
 * and an item; the library opens the item with the reader of that type, fills
 * the caller's information record and then hands out one bar per call.
 * The library holds at most one open item at a time; every record passed in
 * stays owned by the caller. Results are integers: 0 or a count on success,
 * a negative MKT_ERR_ code on failure. Nothing else crosses this boundary. */
#ifndef QUOTELINK4_H
#define QUOTELINK4_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QL4_EXPORT __attribute__((visibility("default")))
#else
#define QL4_EXPORT
#endif

#pragma pack(push, 1)

/* What an opened item holds. Fields a reader does not fill keep what the
 * caller put there, so clear the record before MktFileOpen. */
typedef struct MktFileInfo {
    int32_t PriceFormat;    /* 0 whole numbers, n > 0 decimals, -1..-8 fractions 1/2..1/256 */
    int32_t BarCount;       /* bars MktReadBar will deliver */
    float FirstDate;        /* day number (days since 30 Dec 1899) of the first bar */
    float LastDate;         /* day number of the last bar */
    uint8_t FieldFlags[8];  /* 1 where the field is delivered; index by MKT_FIELD_ */
    int32_t Periodicity;    /* a letter: 'D', 'W', 'M', 'I', 'T', ... */
    float LargestValue;     /* the largest price seen while opening, where the reader finds it */
} MktFileInfo;

/* One bar. A field the item does not carry is 0. */
typedef struct MktBarRec {
    double DateTime;  /* day number plus the time of day as a fraction */
    float Open;
    float High;
    float Low;
    float Close;
    float Volume;
    float OpenInterest;
} MktBarRec;

#pragma pack(pop)

enum {
    MKT_FIELD_DATE = 0,
    MKT_FIELD_TIME = 1,
    MKT_FIELD_OPEN = 2,
    MKT_FIELD_HIGH = 3,
    MKT_FIELD_LOW = 4,
    MKT_FIELD_CLOSE = 5,
    MKT_FIELD_VOLUME = 6,
    MKT_FIELD_OPEN_INTEREST = 7
};

enum {
    MKT_ERR_BAD_TYPE = -1,       /* data-type code over 20 characters; a file not of the expected kind */
    MKT_ERR_OPEN = -2,           /* the data file or an auxiliary file cannot be opened */
    MKT_ERR_ALREADY_OPEN = -3,   /* the reader already has its file open */
    MKT_ERR_TICK_SETUP = -4,     /* the tick-bar set cannot be set up */
    MKT_ERR_SHORT_FILE = -5,     /* a file ended before a record or header could be read */
    MKT_ERR_SEEK = -7,           /* a seek in the data file failed */
    MKT_ERR_EMPTY_NAME = -9,     /* empty file name */
    MKT_ERR_NOT_FOUND = -10,     /* the item is not in the folder's master or symbol file */
    MKT_ERR_NO_READER = -12,     /* unlisted or unavailable data-type code, or no memory */
    MKT_ERR_NO_TICK_LIB = -13,   /* the tick library cannot be loaded */
    MKT_ERR_LIST_STOPPED = -15,  /* the item list was stopped by the callback */
    MKT_ERR_CLOSE_SYMBOLS = -21  /* not in the CSI master file, but similar symbols are */
};

/* Called once per item: the text to show and the name to pass to MktFileOpen.
 * Return non-zero to go on, 0 to stop. */
typedef uint8_t (*ItemListCallback)(const char* display_text, const char* item_name);

/* Opens `name` in `folder` with the reader of `data_type` and fills `info`.
 * Returns the bar count or a negative code; after a failure nothing stays open. */
QL4_EXPORT int32_t MktFileOpen(const char* data_type, const char* folder, const char* name, MktFileInfo* info);

/* Asks the next MktFileOpen (that one only) to leave out a text file's last
 * line that has no line end while it may still be growing: a line that
 * changed since the file's last open and lacks a column of its layout, read
 * at a later open once it has its end or is found unchanged. Without it such
 * a line is read as any other. Readers of fixed records need no asking: they
 * never read a record the file does not hold whole. */
QL4_EXPORT void MktLeaveUnendedLine(void);

/* After a MktFileOpen that returned MKT_ERR_OPEN: writes into `out` the path of
 * the file of the item that could not be opened (the data file, or a file the
 * reader needs beside it), so that the caller can name it; "" after any other
 * result. Returns the length written, or -1 when `out_size` cannot hold the
 * path and its terminating zero (`out` then gets ""). */
QL4_EXPORT int32_t MktUnopenedFile(char* out, int32_t out_size);
/* After a MktFileOpen that failed: the reader's own words for why (a security
 * that another program holds names its holder), written into `out` as
 * MktUnopenedFile writes; "" when the result code says all. After a
 * MktGetItemList: why the folder could not be read (a folder its library
 * refuses, naming the file at fault), "" when it was read. */
QL4_EXPORT int32_t MktOpenFailureText(char* out, int32_t out_size);

/* After a MktFileOpen or MktGetItemList: the reader's words about damage it
 * met and got past on the way (a folder its library mended as it opened it:
 * the file and what was kept or built again), written into `out` as
 * MktUnopenedFile writes; "" when there was none. */
QL4_EXPORT int32_t MktOpenNotice(char* out, int32_t out_size);
/* The path of the data file of the open item, written into `out` as
 * MktUnopenedFile writes; "" with nothing open or when the item is no file. */
QL4_EXPORT int32_t MktOpenedFile(char* out, int32_t out_size);

/* Writes the next bar; 1 when a bar was written, 0 at the end or with nothing open.
 * A bar whose date is no date, or falls before the bar ahead of it, is never
 * written: the file is damaged there and the bars end (MktDamagedPlace). */
QL4_EXPORT uint8_t MktReadBar(MktBarRec* bar);

/* Where the open item's file is damaged: the record, counted from 1, whose
 * bar ended the bars (MktReadBar, or the reading of the open, which then
 * counts only the bars before it); for text files the line, and *is_line
 * (when given) is set to 1. 0 while no damage was met, and with nothing open. */
QL4_EXPORT int32_t MktDamagedPlace(uint8_t* is_line);

/* The line of the open item's file, counted from 1, of the first bar that
 * lacks a price column its layout names: the price of the line before it is
 * delivered in its place. 0 when none, for the types that are not text
 * files, and with nothing open. */
QL4_EXPORT int32_t MktShortPriceLine(void);

/* The line of the open item's file, counted from 1, of the first bar a price
 * column of which was no number and was delivered as 0; 0 when every price
 * read, for the types that are not text files, and with nothing open. */
QL4_EXPORT int32_t MktUnreadablePriceLine(void);

/* Closes the open item: 1 when one was open, else 0. */
QL4_EXPORT uint8_t MktFileClose(void);

/* Reports the items of `folder` for `data_type` through `callback`. */
QL4_EXPORT int32_t MktGetItemList(const char* data_type, const char* folder, ItemListCallback callback);

/* Writes into `out` the CSI symbols of `folder` close to `name`, each as the
 * symbol, its file-type letter and ";". At most out_size - 1 characters and a
 * terminating zero are written, and only whole matches; out gets "" when
 * nothing matches. Always returns 0. */
QL4_EXPORT int32_t MktGetCSISymbolMatches(const char* folder, const char* name, char* out, int32_t out_size);

/* The outside charting program's chart lists, read through its automation
 * server (data types "TC4" and "TC4S"). Open the link first; the lists and
 * the list number need it. */

/* Connects to the server: 1 when connected, 0 when no server answers. */
QL4_EXPORT uint8_t MktTC2000Open(void);

/* Closes the link; always 1. */
QL4_EXPORT uint8_t MktTC2000Close(void);

/* Called once per chart list with "name - kind"; its result is not used. */
typedef int32_t (*ChartListCallback)(const char* text);

/* Reports every chart list: 1 when the server gave its lists, 0 without a
 * connected server or when the lists could not be read. */
QL4_EXPORT uint8_t MktTC2000GetChartLists(ChartListCallback callback);

/* Chooses the chart list (1-based, in the order reported) whose symbols the
 * TC4 and TC4S item lists give; returns the number. 0 chooses none. */
QL4_EXPORT int32_t MktTC2000SetListNumber(int32_t list_number);

#ifdef __cplusplus
}  /* extern "C" */
#define QL4_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QL4_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

QL4_STATIC_ASSERT(sizeof(MktFileInfo) == 32, "MktFileInfo is 32 bytes");
QL4_STATIC_ASSERT(offsetof(MktFileInfo, BarCount) == 4, "bar count at 4");
QL4_STATIC_ASSERT(offsetof(MktFileInfo, FirstDate) == 8, "first date at 8");
QL4_STATIC_ASSERT(offsetof(MktFileInfo, LastDate) == 12, "last date at 12");
QL4_STATIC_ASSERT(offsetof(MktFileInfo, FieldFlags) == 16, "field flags at 16");
QL4_STATIC_ASSERT(offsetof(MktFileInfo, Periodicity) == 24, "periodicity at 24");
QL4_STATIC_ASSERT(offsetof(MktFileInfo, LargestValue) == 28, "largest value at 28");
QL4_STATIC_ASSERT(sizeof(MktBarRec) == 32, "MktBarRec is 32 bytes");
QL4_STATIC_ASSERT(offsetof(MktBarRec, Open) == 8, "open at 8");
QL4_STATIC_ASSERT(offsetof(MktBarRec, High) == 12, "high at 12");
QL4_STATIC_ASSERT(offsetof(MktBarRec, Low) == 16, "low at 16");
QL4_STATIC_ASSERT(offsetof(MktBarRec, Close) == 20, "close at 20");
QL4_STATIC_ASSERT(offsetof(MktBarRec, Volume) == 24, "volume at 24");
QL4_STATIC_ASSERT(offsetof(MktBarRec, OpenInterest) == 28, "open interest at 28");

#endif /* QUOTELINK4_H */
