/* kxdb91.h — public C interface of the KXDB91 data-file library.
 *
 * The library reads and writes the Kalvexion price database: a folder of
 * master files and one data file per security, shared by any number of
 * programs at once through working files and byte-range locks. Every export
 * returns a 32-bit integer: 0 or a small positive warning on success, a
 * negative code on failure (KXDB1_GetErrorMessage gives its text). Records
 * that cross this interface are caller-owned and laid out byte for byte as
 * declared here. Dates are YYYYMMDD, times HHMMTTT (ticks 0..999 within the
 * minute). */
#ifndef KXDB91_H
#define KXDB91_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KXDB_INTERFACE_VERSION 9100

/* Library states. */
#define KXDB_STATE_NOT_INITIALIZED (-400)
#define KXDB_STATE_READY (-399)
#define KXDB_STATE_DAMAGED (-398)

/* Options of KXDB1_OpenDirectory. */
#define KXDB_OPEN_CREATE_FOLDER 0x01
#define KXDB_OPEN_CREATE_MASTER 0x02
#define KXDB_OPEN_REUSE_USER 0x04
#define KXDB_OPEN_MERGE_DUPLICATES 0x08
#define KXDB_OPEN_REMOVE_WHEN_EMPTY 0x10
#define KXDB_OPEN_FIELD_FILES 0x20
#define KXDB_OPEN_COUNT_REOPEN 0x40

/* Lock types of KXDB1_LockSecurity. */
#define KXDB_LOCK_READ 16
#define KXDB_LOCK_WRITE 32
#define KXDB_LOCK_COMPOSITE_ONLY 127
#define KXDB_LOCK_EXCLUSIVE 128

/* Fields mask bits. */
#define KXDB_FIELD_DATE 0x01
#define KXDB_FIELD_CLOSE 0x02
#define KXDB_FIELD_VOLUME 0x04
#define KXDB_FIELD_HIGH 0x08
#define KXDB_FIELD_LOW 0x10
#define KXDB_FIELD_OPEN 0x20
#define KXDB_FIELD_OI 0x40
#define KXDB_FIELD_TIME 0x80

/* Directory number in bits 24-31, 0x800000 for a composite, slot in 0-15. */
typedef int32_t KXDBSecurityHandle;

#pragma pack(push, 1)

/* A date and its time, passed by pointer wherever both cross the interface. */
typedef struct KXDBDateTime {
    int32_t date; /* YYYYMMDD */
    int32_t time; /* HHMMTTT; ignored for securities that are not intraday */
} KXDBDateTime;

typedef struct KXDBPriceRecord {
    int32_t date;
    int32_t time;
    float open;
    float high;
    float low;
    float close;
    float volume;
    float open_interest;
    uint16_t fields;
    uint8_t zero[2];
} KXDBPriceRecord;

typedef struct KXDBSecurityInfo {
    uint32_t size; /* 148 */
    KXDBSecurityHandle handle;
    char name[46];
    char symbol[15];
    char periodicity; /* 'I', 'D', 'W' or 'M' */
    int16_t interval;
    uint32_t composite;
    uint32_t star;
    uint8_t price_fraction;
    char second_symbol[15];
    char op;
    uint8_t zero1[3];
    float factor1;
    float factor2;
    int32_t first_date;
    int32_t last_date;
    int32_t first_time;
    int32_t last_time;
    int32_t session_start;
    int32_t session_end;
    int32_t base_date;
    int32_t additional_date;
    int32_t additional_value;
    uint16_t fields;
    uint8_t zero2[2];
} KXDBSecurityInfo;

typedef struct KXDBSecurityID {
    uint32_t size; /* 44 */
    uint8_t directory;
    char symbol[15];
    char periodicity;
    uint8_t zero;
    int16_t interval;
    uint32_t composite;
    char second_symbol[15];
    char op;
} KXDBSecurityID;

typedef struct KXDBSecurityUpdate {
    uint32_t size; /* 148 */
    char name[46];
    char symbol[15];
    uint8_t zero1[3];
    int32_t base_date;
    int32_t session_start;
    int32_t session_end;
    uint32_t star;
    uint8_t price_fraction;
    uint8_t zero2[3];
    float factor1;
    float factor2;
    int32_t additional_date;
    int32_t additional_value;
    uint32_t set_name;
    uint32_t set_symbol;
    uint32_t set_base_date;
    uint32_t set_session_start;
    uint32_t set_session_end;
    uint32_t set_star;
    uint32_t set_price_fraction;
    uint32_t set_factor1;
    uint32_t set_factor2;
    uint32_t set_additional_date;
    uint32_t set_additional_value;
} KXDBSecurityUpdate;

typedef struct KXDBDirectoryStatus {
    uint32_t size; /* 40 */
    uint32_t exists;
    uint32_t in_use;
    uint32_t indexed;
    uint32_t drive_kind;
    uint32_t open_by_caller;
    uint32_t read_only;
    uint32_t evicted;
    uint32_t directory;
    uint32_t securities;
} KXDBDirectoryStatus;

typedef struct KXDBDirectoryVersion {
    uint32_t size; /* 8 */
    int16_t needed;
    int16_t newest;
} KXDBDirectoryVersion;

#pragma pack(pop)

/* Library. */
int32_t KXDB1_Initialize(const char* application, const char* user, int32_t interface_version);
int32_t KXDB1_Shutdown(void);
int32_t KXDB1_GetKXDBState(void);
int32_t KXDB2_SetApiLock(int32_t mode);
/* The text of a code, whole, cut only at buffer_length characters; a
 * terminating zero follows, so the buffer holds buffer_length + 1 bytes.
 * Returns the buffer. */
char* KXDB1_GetErrorMessage(int32_t code, char* buffer, uint16_t buffer_length);

/* Directories. KXDB1_OpenDirectory answers 0 opened, 1 opened without a
 * MASTER, 2 opened with a damaged file of the folder mended (a security
 * decided by other copies of its facts than the damaged one, a security kept
 * that its file marked deleted, a security file built again, an entry that
 * nothing decides left out and kept), 3 and 4 with master files made, or a
 * negative code. After 2, and after a refusal for a damaged file,
 * KXDB1_GetErrorMessage gives "<file name>: <what is wrong>." and
 * KXDB2_GetLastFailedFile the file's path. KXDB1_CloseDirectory answers 0,
 * or 2 when the last close wrote the master files with damage of the
 * security file mended (told as after an open's 2), or a negative code. */
int32_t KXDB1_OpenDirectory(const char* path, uint8_t* directory, uint32_t options);
int32_t KXDB1_BuildKalvexionDirectory(uint8_t directory);
int32_t KXDB1_GetLastFailedOpenDirInfo(char* application, char* user);
int32_t KXDB1_CloseDirectory(uint8_t directory);
int32_t KXDB1_GetDirectoryStatus(uint8_t directory, const char* path, KXDBDirectoryStatus* status);
int32_t KXDB1_GetDataPath(uint8_t directory, char* buffer, int32_t strip_separator);
int32_t KXDB1_GetDirectoryNumber(const char* path, uint8_t* directory);
int32_t KXDB2_GetPathRoot(const char* path, char* root);
int32_t KXDB2_GetSecurityFileName(KXDBSecurityHandle handle, char* buffer, int32_t kind);
int32_t KXDB2_GetDirectoryVersion(uint8_t directory, KXDBDirectoryVersion* version);

/* Securities. */
int32_t KXDB1_GetSecurityHandle(const KXDBSecurityID* id, KXDBSecurityHandle* handle);
int32_t KXDB2_GetHandleFromInfo(uint8_t directory, const KXDBSecurityInfo* info, KXDBSecurityHandle* handle);
int32_t KXDB1_GetDirNumberFromHandle(KXDBSecurityHandle handle, uint8_t* directory);
int32_t KXDB1_GetFirstSecurityInfo(uint8_t directory, KXDBSecurityInfo* info);
int32_t KXDB1_GetLastSecurityInfo(uint8_t directory, KXDBSecurityInfo* info);
int32_t KXDB1_GetNextSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo* info);
int32_t KXDB1_GetPrevSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo* info);
int32_t KXDB1_GetSecurityCount(uint8_t directory, int32_t* count);
int32_t KXDB1_GetSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo* info);
int32_t KXDB1_GetSecurityID(KXDBSecurityHandle handle, KXDBSecurityID* id);
int32_t KXDB2_GetSecurityHandles(uint8_t directory, KXDBSecurityHandle start, int32_t maximum,
                                 KXDBSecurityHandle* handles, int32_t* count);
/* A change to a folder's securities (add, delete, update, copy, change of
   fields) judges every security it touches before it writes, each as every
   copy of its facts decides it (the master files, the security file, the
   data files on disk): the change acts on the data file and the composites
   so decided. A security nothing decides refuses the whole change with -352
   (the message names the security file and the slot), and a lock another
   program holds with -321; nothing is changed then. An add makes its data
   file only where no file is and nothing names its number. */
int32_t KXDB1_AddSecurity(uint8_t directory, KXDBSecurityInfo* info, KXDBSecurityHandle insert_before);
int32_t KXDB1_DeleteSecurity(KXDBSecurityHandle handle, int32_t delete_composites);
int32_t KXDB1_UpdateSecurity(KXDBSecurityHandle handle, const KXDBSecurityUpdate* update);
int32_t KXDB2_SortSecurities(KXDBSecurityHandle first, KXDBSecurityHandle last);

/* Locks. */
int32_t KXDB1_LockSecurity(KXDBSecurityHandle handle, int32_t lock_type);
int32_t KXDB1_UnlockSecurity(KXDBSecurityHandle handle);
int32_t KXDB1_GetSecurityLockedStatus(KXDBSecurityHandle handle, int32_t* status, int32_t* lock_type);
int32_t KXDB1_GetLastFailedLockInfo(char* application, char* user, int32_t* user_count, int32_t* lock_type);
/* The file the last call could not open, lock or read (a security's data
 * file another program holds, the lock file, a short data file), or found
 * damaged, until the next call: its length, 0 when none was named, or -1 when
 * it does not fit in buffer_size bytes with its ending zero. */
int32_t KXDB2_GetLastFailedFile(char* buffer, int32_t buffer_size);

/* Field masks, number codec and text helpers. */
int32_t KXDB2_CountFieldBits(uint32_t value);
void KXDB2_FloatToMbf(uint8_t* mbf, float value);
void KXDB2_MbfToFloat(float* value, const uint8_t* mbf, int32_t clamp_mode);
void KXDB2_ValidateFloat(float* value, int32_t clamp_mode);
int32_t KXDB2_IsEmptyPriceRecord(const KXDBPriceRecord* record);
void KXDB2_CopyTrimmedText(char* destination, const char* source, int32_t length);
void KXDB2_PadText(char* text, char fill, int32_t width);
int32_t KXDB2_SplitCompositeSymbol(char* first, char* second, char* op, const char* text);

/* Dates and times. */
int32_t KXDB2_ValidateDate(int32_t date, int32_t full_year);
int32_t KXDB2_ValidateTime(int32_t time, int32_t with_ticks);
int32_t KXDB1_MakeKXDBDate(int32_t* date, int32_t month, int32_t day, int32_t year);
int32_t KXDB1_MakeKXDBTime(int32_t* time, int32_t hour, int32_t minute, int32_t ticks);
int32_t KXDB1_GetDayMonthYear(int16_t* day, int16_t* month, int16_t* year, int32_t date);
int32_t KXDB1_GetHourMinTicks(int16_t* hour, int16_t* minute, int16_t* ticks, int32_t time);
int32_t KXDB1_FormatDate(char* buffer, uint16_t buffer_length, int32_t date);
int32_t KXDB1_FormatTime(char* buffer, uint16_t buffer_length, int32_t time, int32_t show_ticks);
int32_t KXDB1_ParseDateString(int32_t* date, const char* text);
int32_t KXDB1_ParseTimeString(int32_t* time, const char* text);

/* Positioning, counting, finding and deleting records. Find modes: 0 at or
 * before, 1 at or after, 2 exactly, 3 the current record. */
int32_t KXDB1_SeekBeginData(KXDBSecurityHandle handle);
int32_t KXDB1_SeekEndData(KXDBSecurityHandle handle);
int32_t KXDB1_GetCurrentDataPos(KXDBSecurityHandle handle, int16_t* record_number, KXDBDateTime* at);
int32_t KXDB1_GetDataRecordCount(KXDBSecurityHandle handle, uint16_t* count);
int32_t KXDB1_GetRecordCountForDateRange(KXDBSecurityHandle handle, const KXDBDateTime* first,
                                         const KXDBDateTime* last, uint16_t* count);
int32_t KXDB1_FindDataDate(KXDBSecurityHandle handle, KXDBDateTime* at, uint16_t* record_number, int32_t find_mode);
int32_t KXDB1_FindDataRec(KXDBSecurityHandle handle, uint16_t record_number, KXDBDateTime* at);
int32_t KXDB1_DeleteDataRec(KXDBSecurityHandle handle);
int32_t KXDB2_DeleteMultipleRecs(KXDBSecurityHandle handle, const KXDBDateTime* at, uint16_t count, int32_t find_mode);
int32_t KXDB2_DeleteMultipleRecsByDates(KXDBSecurityHandle handle, const KXDBDateTime* first, int32_t first_mode,
                                        const KXDBDateTime* last, int32_t last_mode);
int32_t KXDB2_RemoveDuplicateDataRecs(KXDBSecurityHandle handle, int32_t keep_mode);

/* Reading records. */
int32_t KXDB1_ReadDataRec(KXDBSecurityHandle handle, KXDBPriceRecord* record);
int32_t KXDB2_ReadDataRec(KXDBSecurityHandle handle, const KXDBDateTime* at, KXDBPriceRecord* record,
                          int32_t find_mode);
int32_t KXDB2_ReadMultipleRecs(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* at,
                               uint16_t* count, int32_t find_mode);
int32_t KXDB2_ReadBackMultipleRecs(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* at,
                                   uint16_t* count, int32_t find_mode);
int32_t KXDB2_ReadMultipleRecsByDates(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* first,
                                      const KXDBDateTime* last, uint16_t* count, int32_t find_mode);

/* Writing and inserting records; records always stay in date order. */
int32_t KXDB1_WriteDataRec(KXDBSecurityHandle handle, const KXDBPriceRecord* record);
int32_t KXDB2_WriteDataRec(KXDBSecurityHandle handle, const KXDBPriceRecord* record, int32_t overwrite);
int32_t KXDB2_WriteMultipleRecs(KXDBSecurityHandle handle, const KXDBPriceRecord* records, uint16_t count,
                                int32_t find_mode);
int32_t KXDB1_InsertDataRec(KXDBSecurityHandle handle, const KXDBPriceRecord* record);
int32_t KXDB2_InsertMultipleRecs(KXDBSecurityHandle handle, const KXDBPriceRecord* records, uint16_t count,
                                 int32_t find_mode);

/* Rewriting a security's data file. */
int32_t KXDB2_SortData(KXDBSecurityHandle handle);
int32_t KXDB2_ChangeFieldsInData(KXDBSecurityHandle handle, uint16_t mask);

/* Whole-security operations. The adjustment record is 36 bytes: 4 unused,
 * operators for close, high, low, open, open interest and volume, 2 unused,
 * then the six float values in the same order. Merge modes: 0 the source
 * wins on equal dates, 1 the destination wins, other values keep both. */
int32_t KXDB2_CopySecurity(KXDBSecurityHandle source, uint8_t directory, int32_t copy_charts, int32_t overwrite);
int32_t KXDB2_AdjustData(KXDBSecurityHandle handle, const KXDBDateTime* first, const KXDBDateTime* last,
                         const void* adjustment);
int32_t KXDB2_MergeData(KXDBSecurityHandle source, KXDBSecurityHandle destination, int32_t mode);

/* Reading converted into a longer periodicity: 'D', 'W', 'M', 'Q', 'Y', 'N'
 * (bars of N minutes) or 'O' (bars of every N records). */
int32_t KXDB2_ReadBackMultipleRecsAs(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* at,
                                     uint16_t* count, int32_t find_mode, char periodicity, int32_t interval,
                                     int32_t fill);
int32_t KXDB2_ReadMultipleRecsByDatesAs(KXDBSecurityHandle handle, KXDBPriceRecord* records,
                                        const KXDBDateTime* first, const KXDBDateTime* last, uint16_t* count,
                                        int32_t find_mode, char periodicity, int32_t interval, int32_t fill);
int32_t KXDB2_GetIntradayBarTimes(int32_t trading_start, int32_t trading_end, int32_t interval,
                                  const KXDBDateTime* record, KXDBDateTime* bar_start, KXDBDateTime* trading_end_out,
                                  KXDBDateTime* bar_end, int32_t hour);

#ifdef __cplusplus
}
#endif

#endif /* KXDB91_H */
