// dbc_exports.h — the C signatures under which a client library on this
// platform exports its entry points, each by the name DbcEntryName gives.
// The binding looks each one up and calls it through these types.
#pragma once
#include "live/esignal/dbc_api.h"

#include <cstdint>

extern "C" {
// A lookup by name carries no type information, so nothing checks these signatures against the
// exports. A wrong argument width or order here still compiles and goes wrong only at the call.
typedef int32_t (*QvDbcInitializeExFn)(int32_t version, const QvDbcAppRecord* app, char* version_text,
                                        int16_t* version_number);
// The three trailing arguments are always 0.
typedef int32_t (*QvDbcOpenConnectionFn)(const char* host, const char* user, const char* password, int32_t type,
                                          int32_t* handle, QvDbcEvent* event, int32_t, int32_t, int32_t);
// The data buffer's capacity travels through size, but text has no such argument: the caller must
// always supply kDbcMessageTextSize bytes.
typedef int32_t (*QvDbcGetMessageExFn)(int32_t handle, int32_t* type, int32_t* status, char* text, uint8_t* data,
                                        int32_t* size);
// No length is passed, so the record must have all 108 bytes: the connection state starts at byte
// 104 and fills the last four.
typedef int32_t (*QvDbcGetStatusFn)(int32_t handle, uint8_t* record);
typedef int32_t (*QvDbcAddDMSymbolFn)(int32_t handle, const char* symbol, int32_t flag);
typedef int32_t (*QvDbcDeleteDMSymbolFn)(int32_t handle, const char* symbol);
typedef int32_t (*QvDbcRequestBarDataFn)(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                          int32_t bar_size, const char* option, int32_t request_id);
typedef int32_t (*QvDbcRequestTicDataExFn)(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                            const char* option, int32_t request_id);
// Days are plain decimal numbers here, 5 March 2024 being 20240305, unlike the 64-bit start and
// end of bar and tick requests.
typedef int32_t (*QvDbcRequestHistDataExFn)(int32_t handle, const char* symbol, int32_t start_yyyymmdd,
                                             int32_t end_yyyymmdd, int32_t period, int32_t flags, const char* option,
                                             int32_t request_id);
// The text is length-prefixed: "IBM" is the byte 3 followed by its three letters.
typedef int32_t (*QvDbcIsInternationalSymbolFn)(const uint8_t* symbol);
typedef double (*QvDbcLongBaseToDoubleFn)(int32_t price, char base_code);
typedef int32_t (*QvDbcCleanupFn)(void);
typedef int32_t (*QvDbcCloseConnectionFn)(int32_t handle);
// Writes the record's number through the pointer; the other Lrt calls take that number by value.
typedef int32_t (*QvLrtCreateFn)(int32_t* record);
typedef int32_t (*QvLrtLoadDataFn)(int32_t record, const uint8_t* data, int32_t length);
// Shared by LrtMoveFirst and LrtMoveNext, whose signatures are the same.
typedef int32_t (*QvLrtMoveFn)(int32_t record);
typedef int32_t (*QvLrtGetTypeFn)(int32_t record, int32_t* field_id);
typedef int32_t (*QvLrtGetByteFn)(int32_t record, uint8_t* value);
typedef int32_t (*QvLrtGetDWordFn)(int32_t record, uint32_t* value);
typedef int32_t (*QvLrtGetLongFn)(int32_t record, int32_t* value);
typedef int32_t (*QvLrtGetStringFn)(int32_t record, char* buffer, int32_t size);
}
