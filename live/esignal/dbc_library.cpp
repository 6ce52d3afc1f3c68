// dbc_library.cpp — loading the client library and calling its entry points.
#include "live/esignal/dbc_library.h"

#include "live/esignal/dbc_exports.h"
#include "live/esignal/winros_ini.h"

namespace {
// What an unbound entry point answers if called anyway.
constexpr int32_t kDbcNotBound = -1;
}  // namespace

// Tries the library by its bare name first and turns to the installation folder only when that
// fails. The first load that succeeds is kept even if some entry points are missing, since the
// constructor merely records which were found. When both attempts fail the result is null and the
// reasons go to error, which may itself be null.
std::unique_ptr<TDbcLibrary> TDbcLibrary::Load(const std::filesystem::path& winros_ini, std::string* error) {
    std::string first_error;
    if (auto library = platform::TLibrary::Load(kDbcLibraryName, &first_error))
        return std::make_unique<TDbcLibrary>(std::move(library));
    // The installation folder is a folder: the library is looked for inside
    // it, whether or not the stored path ends in a separator.
    const std::filesystem::path folder = WinRosStartFolder(winros_ini.empty() ? FindWinRosIni() : winros_ini);
    // Stays empty when no folder is known, because the second attempt is then skipped.
    std::string second_error;
    if (!folder.empty())
        if (auto library = platform::TLibrary::LoadFrom(folder, kDbcLibraryName, &second_error))
            return std::make_unique<TDbcLibrary>(std::move(library));
    // After two failures with reasons "a" and "b" the caller reads "a; b"; with no folder to try
    // it reads just "a".
    if (error) *error = second_error.empty() ? first_error : first_error + "; " + second_error;
    return nullptr;
}

// Looks up each entry point once, so later calls only read the table. The slot is the enumerator's
// own value, which ties the table to the order of TDbcEntry; Count is the bound and has no slot.
TDbcLibrary::TDbcLibrary(std::unique_ptr<platform::TLibrary> library) : library_(std::move(library)) {
    for (int i = 0; i < kDbcEntryCount; ++i)
        entries_[static_cast<std::size_t>(i)] = library_->Symbol(DbcEntryName(static_cast<TDbcEntry>(i)));
}

bool TDbcLibrary::Bound(TDbcEntry entry) const { return entries_[static_cast<std::size_t>(entry)] != nullptr; }

// Expands to the whole body of a forwarding method, including its return. The first argument is
// the bare enumerator name and the second the function type; the compiler does not check that the
// two belong together, so a new method must pair them with care. The do-while makes the expansion
// one statement that takes the semicolon.
#define QV_DBC_CALL(entry, type, ...)                       \
    do {                                                    \
        auto fn = Entry<type>(TDbcEntry::entry);            \
        return fn ? fn(__VA_ARGS__) : kDbcNotBound;         \
    } while (false)

int32_t TDbcLibrary::DbcInitializeEx(int32_t version, const QvDbcAppRecord* app, char* version_text,
                                     int16_t* version_number) {
    // An unbound entry answers -1, which differs from kDbcResultOk, so a missing function cannot
    // pass for a successful start.
    QV_DBC_CALL(InitializeEx, QvDbcInitializeExFn, version, app, version_text, version_number);
}
int32_t TDbcLibrary::DbcOpenConnection(const char* host, const char* user, const char* password, int32_t type,
                                       int32_t* handle, QvDbcEvent* event) {
    // The export takes three more arguments than the interface shows; the zeros are supplied here
    // so that callers need not know of them.
    QV_DBC_CALL(OpenConnection, QvDbcOpenConnectionFn, host, user, password, type, handle, event, 0, 0, 0);
}
int32_t TDbcLibrary::DbcGetMessageEx(int32_t handle, int32_t* type, int32_t* status, char* text, uint8_t* data,
                                     int32_t* size) {
    // The unbound answer -1 is neither 0 nor kDbcBufferTooSmall, so a reader takes it as no
    // message waiting and does not enlarge its buffer.
    QV_DBC_CALL(GetMessageEx, QvDbcGetMessageExFn, handle, type, status, text, data, size);
}
int32_t TDbcLibrary::DbcGetStatus(int32_t handle, uint8_t* record) {
    // When unbound, the record is left untouched, so its bytes mean something only after a call
    // that went through.
    QV_DBC_CALL(GetStatus, QvDbcGetStatusFn, handle, record);
}
int32_t TDbcLibrary::DbcAddDMSymbol(int32_t handle, const char* symbol, int32_t flag) {
    QV_DBC_CALL(AddDMSymbol, QvDbcAddDMSymbolFn, handle, symbol, flag);
}
int32_t TDbcLibrary::DbcDeleteDMSymbol(int32_t handle, const char* symbol) {
    QV_DBC_CALL(DeleteDMSymbol, QvDbcDeleteDMSymbolFn, handle, symbol);
}
int32_t TDbcLibrary::DbcRequestBarData(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                       int32_t bar_size, const char* option, int32_t request_id) {
    QV_DBC_CALL(RequestBarData, QvDbcRequestBarDataFn, handle, symbol, start, end, bar_size, option, request_id);
}
int32_t TDbcLibrary::DbcRequestTicDataEx(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                         const char* option, int32_t request_id) {
    QV_DBC_CALL(RequestTicDataEx, QvDbcRequestTicDataExFn, handle, symbol, start, end, option, request_id);
}
int32_t TDbcLibrary::DbcRequestHistDataEx(int32_t handle, const char* symbol, int32_t start_yyyymmdd,
                                          int32_t end_yyyymmdd, int32_t period, int32_t flags, const char* option,
                                          int32_t request_id) {
    QV_DBC_CALL(RequestHistDataEx, QvDbcRequestHistDataExFn, handle, symbol, start_yyyymmdd, end_yyyymmdd, period,
                flags, option, request_id);
}
int32_t TDbcLibrary::DbcIsInternationalSymbol(const uint8_t* symbol) {
    // Here -1 is not a usable answer: being nonzero, it would read as yes in a plain truth test.
    // Bound has to be asked first.
    QV_DBC_CALL(IsInternationalSymbol, QvDbcIsInternationalSymbolFn, symbol);
}
// Written out instead of using the macro because the result is a price: the macro's -1 would turn
// into -1.0 and look like a value, whereas an unbound entry should give 0.0.
double TDbcLibrary::DbcLongBaseToDouble(int32_t price, char base_code) {
    auto fn = Entry<QvDbcLongBaseToDoubleFn>(TDbcEntry::LongBaseToDouble);
    return fn ? fn(price, base_code) : 0.0;
}
// The macro's argument list is empty here, so the call becomes fn().
int32_t TDbcLibrary::DbcCleanup() { QV_DBC_CALL(Cleanup, QvDbcCleanupFn); }
int32_t TDbcLibrary::DbcCloseConnection(int32_t handle) {
    QV_DBC_CALL(CloseConnection, QvDbcCloseConnectionFn, handle);
}
// An unbound entry leaves *record unwritten, so the number may be used only after a successful
// answer.
int32_t TDbcLibrary::LrtCreate(int32_t* record) { QV_DBC_CALL(LrtCreate, QvLrtCreateFn, record); }
int32_t TDbcLibrary::LrtLoadData(int32_t record, const uint8_t* data, int32_t length) {
    QV_DBC_CALL(LrtLoadData, QvLrtLoadDataFn, record, data, length);
}
int32_t TDbcLibrary::LrtMoveFirst(int32_t record) { QV_DBC_CALL(LrtMoveFirst, QvLrtMoveFn, record); }
int32_t TDbcLibrary::LrtMoveNext(int32_t record) { QV_DBC_CALL(LrtMoveNext, QvLrtMoveFn, record); }
int32_t TDbcLibrary::LrtGetType(int32_t record, int32_t* field_id) {
    QV_DBC_CALL(LrtGetType, QvLrtGetTypeFn, record, field_id);
}
// As with the other getters, the value arrives through the pointer and the return is only the
// result code; an unbound entry leaves the caller's variable as it was.
int32_t TDbcLibrary::LrtGetByte(int32_t record, uint8_t* value) {
    QV_DBC_CALL(LrtGetByte, QvLrtGetByteFn, record, value);
}
int32_t TDbcLibrary::LrtGetDWord(int32_t record, uint32_t* value) {
    QV_DBC_CALL(LrtGetDWord, QvLrtGetDWordFn, record, value);
}
int32_t TDbcLibrary::LrtGetLong(int32_t record, int32_t* value) {
    QV_DBC_CALL(LrtGetLong, QvLrtGetLongFn, record, value);
}
int32_t TDbcLibrary::LrtGetString(int32_t record, char* buffer, int32_t size) {
    QV_DBC_CALL(LrtGetString, QvLrtGetStringFn, record, buffer, size);
}

#undef QV_DBC_CALL
