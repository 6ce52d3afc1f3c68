// dbc_library.h — the client library bound by name at run time. The library
// "DBCApi.DLL" (on this platform "libDBCApi.so") is looked for in the
// program's folder, then by the system's search, then in the data manager's
// installation folder ([winros] StartPath of WinRos.Ini). Every entry point
// is optional: a missing one reports unbound, and calling it anyway answers
// a failure without reaching the library.
#pragma once
#include "live/esignal/dbc_api.h"
#include "platform/library_loader.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

inline constexpr const char* kDbcLibraryName = "DBCApi.DLL";

class TDbcLibrary final : public IDbcApi {
public:
    // Null with `error` set when no library could be loaded. `winros_ini`
    // empty: FindWinRosIni().
    static std::unique_ptr<TDbcLibrary> Load(const std::filesystem::path& winros_ini, std::string* error = nullptr);
    // Binds the entry points of a loaded library.
    explicit TDbcLibrary(std::unique_ptr<platform::TLibrary> library);

    const std::string& Path() const { return library_->Path(); }

    bool Bound(TDbcEntry entry) const override;
    int32_t DbcInitializeEx(int32_t version, const QvDbcAppRecord* app, char* version_text,
                            int16_t* version_number) override;
    int32_t DbcOpenConnection(const char* host, const char* user, const char* password, int32_t type,
                              int32_t* handle, QvDbcEvent* event) override;
    int32_t DbcGetMessageEx(int32_t handle, int32_t* type, int32_t* status, char* text, uint8_t* data,
                            int32_t* size) override;
    int32_t DbcGetStatus(int32_t handle, uint8_t* record) override;
    int32_t DbcAddDMSymbol(int32_t handle, const char* symbol, int32_t flag) override;
    int32_t DbcDeleteDMSymbol(int32_t handle, const char* symbol) override;
    int32_t DbcRequestBarData(int32_t handle, const char* symbol, int64_t start, int64_t end, int32_t bar_size,
                              const char* option, int32_t request_id) override;
    int32_t DbcRequestTicDataEx(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                const char* option, int32_t request_id) override;
    int32_t DbcRequestHistDataEx(int32_t handle, const char* symbol, int32_t start_yyyymmdd, int32_t end_yyyymmdd,
                                 int32_t period, int32_t flags, const char* option, int32_t request_id) override;
    int32_t DbcIsInternationalSymbol(const uint8_t* symbol) override;
    double DbcLongBaseToDouble(int32_t price, char base_code) override;
    int32_t DbcCleanup() override;
    int32_t DbcCloseConnection(int32_t handle) override;
    int32_t LrtCreate(int32_t* record) override;
    int32_t LrtLoadData(int32_t record, const uint8_t* data, int32_t length) override;
    int32_t LrtMoveFirst(int32_t record) override;
    int32_t LrtMoveNext(int32_t record) override;
    int32_t LrtGetType(int32_t record, int32_t* field_id) override;
    int32_t LrtGetByte(int32_t record, uint8_t* value) override;
    int32_t LrtGetDWord(int32_t record, uint32_t* value) override;
    int32_t LrtGetLong(int32_t record, int32_t* value) override;
    int32_t LrtGetString(int32_t record, char* buffer, int32_t size) override;

private:
    template <typename Fn>
    Fn Entry(TDbcEntry entry) const {
        return reinterpret_cast<Fn>(entries_[static_cast<std::size_t>(entry)]);
    }

    std::unique_ptr<platform::TLibrary> library_;
    std::array<void*, kDbcEntryCount> entries_{};
};
