// fake_dbc_api.cpp — the scripted data manager.
#include "live/esignal/fake_dbc_api.h"

#include "live/esignal/dbc_payloads.h"

#include <algorithm>
#include <cstring>

namespace {

// Answers the data manager's calls from in-memory state that a test sets up beforehand, with no
// network behind it. Opening a connection issues a handle; Post finds that handle by connection
// type, queues a message on it and sets its event, and DbcGetMessageEx takes messages off in order
// and resets the event once none is left. Requests are logged, not answered, so a reply has to be
// posted by the test. Snapshot payloads go through a separate set of records: create, load, move
// to the first field, then read and step on. One mutex guards the shared state, apart from the
// atomic bound flags.
constexpr const char* kDbcEntryNames[kDbcEntryCount] = {
    "DbcInitializeEx",   "DbcOpenConnection",   "DbcGetMessageEx",          "DbcGetStatus",
    "DbcAddDMSymbol",    "DbcDeleteDMSymbol",   "DbcRequestBarData",        "DbcRequestTicDataEx",
    "DbcRequestHistDataEx", "DbcIsInternationalSymbol", "DbcLongBaseToDouble", "DbcCleanup",
    "DbcCloseConnection", "LrtCreate",          "LrtLoadData",              "LrtMoveFirst",
    "LrtMoveNext",       "LrtGetType",          "LrtGetByte",               "LrtGetDWord",
    "LrtGetLong",        "LrtGetString",
};

// Differs from kDbcBufferTooSmall, so a caller of DbcGetMessageEx can tell "nothing to take" from
// "come back with a larger buffer".
constexpr int32_t kFakeFailed = -1;

// Constructing std::string from a null pointer is undefined, so null becomes an empty text here.
// Where the difference matters, the request's option_null keeps it.
std::string FakeText(const char* text) { return text ? std::string(text) : std::string(); }

TFakeDbcRequest FakeRequest(const char* entry, int32_t handle, const char* symbol) {
    TFakeDbcRequest r;
    r.entry = entry;
    r.handle = handle;
    r.symbol = FakeText(symbol);
    return r;
}

}  // namespace

// Indexes the table by the enumerator's numeric value, so the names must stay in the order of
// TDbcEntry. A value outside the table gives an empty text instead of a read past its end.
const char* DbcEntryName(TDbcEntry entry) {
    const int i = static_cast<int>(entry);
    return i >= 0 && i < kDbcEntryCount ? kDbcEntryNames[i] : "";
}

FakeDbcApi::FakeDbcApi() {
    for (auto& b : bound_) b = true;
}

// Changes only what Bound answers: the entry points do not look at the flag themselves, so a
// caller has to ask Bound before the call. The entry must be a real enumerator, as the index is
// not checked.
void FakeDbcApi::Unbind(TDbcEntry entry) {
    bound_[static_cast<std::size_t>(entry)] = false;
}

void FakeDbcApi::SetInitializeResult(int32_t result) {
    std::lock_guard lock(mutex_);
    init_result_ = result;
}

void FakeDbcApi::SetOpenResult(int32_t type, int32_t result) {
    std::lock_guard lock(mutex_);
    open_results_[type] = result;
}

void FakeDbcApi::SetConnectionState(int32_t type, int32_t state) {
    std::lock_guard lock(mutex_);
    states_[type] = state;
}

void FakeDbcApi::SetDataManagerStatus(int32_t status) {
    std::lock_guard lock(mutex_);
    dm_status_ = status;
}

void FakeDbcApi::SetInternationalSymbol(const std::string& symbol) {
    std::lock_guard lock(mutex_);
    international_.push_back(symbol);
}

// HandleOf releases the mutex before PostToHandle takes it again, which matters because std::mutex
// is not recursive. With no open connection of the type the handle is 0, which is never issued
// (they start at 101), so the result is false.
bool FakeDbcApi::Post(int32_t connection_type, TFakeDbcMessage message) {
    return PostToHandle(HandleOf(connection_type), std::move(message));
}

bool FakeDbcApi::PostToHandle(int32_t handle, TFakeDbcMessage message) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(handle);
    if (it == connections_.end()) return false;
    it->second.queue.push_back(std::move(message));
    // Runs with mutex_ held, as do the resets, so that the event and the queue change together. An
    // event callback must therefore not call back into this object, and the event must outlive
    // later posts to its connection.
    if (it->second.event) it->second.event->set(it->second.event->context);
    return true;
}

int32_t FakeDbcApi::HandleOf(int32_t connection_type) const {
    std::lock_guard lock(mutex_);
    // Searches from the newest handle back: if a type was opened twice, as 101 and then 103, the
    // answer is 103.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
        auto c = connections_.find(*it);
        if (c != connections_.end() && c->second.type == connection_type) return *it;
    }
    return 0;
}

int FakeDbcApi::Waiting(int32_t handle) const {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(handle);
    return it == connections_.end() ? 0 : static_cast<int>(it->second.queue.size());
}

std::vector<TFakeDbcRequest> FakeDbcApi::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<int32_t> FakeDbcApi::OpenedTypes() const {
    std::lock_guard lock(mutex_);
    std::vector<int32_t> types;
    for (int32_t h : opened_) types.push_back(connections_.at(h).type);
    return types;
}

std::string FakeDbcApi::LastVersionTag() const {
    std::lock_guard lock(mutex_);
    return version_tag_;
}

int FakeDbcApi::CleanupCalls() const {
    std::lock_guard lock(mutex_);
    return cleanup_calls_;
}

int FakeDbcApi::CloseConnectionCalls() const {
    std::lock_guard lock(mutex_);
    return close_calls_;
}

// Takes the mutex itself, so it must not be called by a method that already holds it.
void FakeDbcApi::Record(TFakeDbcRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

bool FakeDbcApi::Bound(TDbcEntry entry) const {
    return bound_[static_cast<std::size_t>(entry)];
}

int32_t FakeDbcApi::DbcInitializeEx(int32_t version, const QvDbcAppRecord* app, char* version_text,
                                    int16_t* version_number) {
    std::lock_guard lock(mutex_);
    // strnlen stops at the end of the field, so a tag that fills it without a terminator is still
    // read within bounds. The tag and version outputs are filled even when the scripted result is
    // a failure.
    if (app) version_tag_ = std::string(app->tag, strnlen(app->tag, sizeof app->tag));
    if (version_text) std::snprintf(version_text, kDbcVersionTextSize, "Fake data manager %d", version);
    if (version_number) *version_number = 7;
    return init_result_;
}

int32_t FakeDbcApi::DbcOpenConnection(const char*, const char*, const char*, int32_t type, int32_t* handle,
                                      QvDbcEvent* event) {
    std::lock_guard lock(mutex_);
    auto r = open_results_.find(type);
    const int32_t result = r == open_results_.end() ? 0 : r->second;
    // A scripted failure leaves before a handle is used up: *handle keeps its old value and
    // OpenedTypes does not list the attempt.
    if (result != 0) return result;
    const int32_t h = next_handle_++;
    connections_[h] = Connection{type, event, {}};
    opened_.push_back(h);
    if (handle) *handle = h;
    // The queue starts empty, so the event must start unset, whatever state the caller passed it
    // in.
    if (event) event->reset(event->context);
    return 0;
}

// On entry *size is the room in data, on return the payload's length. With a 100-byte payload and
// *size 64, the call sets *size to 100, returns kDbcBufferTooSmall and leaves the message queued
// with type, status and text unwritten; a second call with 100 takes it.
int32_t FakeDbcApi::DbcGetMessageEx(int32_t handle, int32_t* type, int32_t* status, char* text, uint8_t* data,
                                    int32_t* size) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(handle);
    if (it == connections_.end() || !size) return kFakeFailed;
    Connection& c = it->second;
    if (c.queue.empty()) {
        if (c.event) c.event->reset(c.event->context);
        return kFakeFailed;
    }
    const TFakeDbcMessage& m = c.queue.front();
    const auto needed = static_cast<int32_t>(m.payload.size());
    if (*size < needed) {
        *size = needed;
        return kDbcBufferTooSmall;
    }
    if (type) *type = m.type;
    if (status) *status = m.status;
    if (text) {
        // Keeps one byte for the terminator, so a longer symbol is cut to kDbcMessageTextSize - 1
        // characters.
        const std::size_t n = std::min<std::size_t>(m.text.size(), kDbcMessageTextSize - 1);
        std::memcpy(text, m.text.data(), n);
        text[n] = '\0';
    }
    if (data && needed > 0) std::memcpy(data, m.payload.data(), m.payload.size());
    *size = needed;
    // Must come after the copies, because m refers to the element being removed. The message is
    // gone even if data was null and its payload was not copied.
    c.queue.pop_front();
    if (c.queue.empty() && c.event) c.event->reset(c.event->context);
    return 0;
}

// The caller's record must hold kDbcStatusRecordSize bytes. The state is looked up by connection
// type at each call, so SetConnectionState also affects connections that are already open.
int32_t FakeDbcApi::DbcGetStatus(int32_t handle, uint8_t* record) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(handle);
    if (it == connections_.end() || !record) return kFakeFailed;
    std::memset(record, 0, kDbcStatusRecordSize);
    auto s = states_.find(it->second.type);
    const int32_t state = s == states_.end() ? kDbcStateConnected : s->second;
    std::memcpy(record + kDbcStatusOffset, &dm_status_, sizeof dm_status_);
    std::memcpy(record + kDbcStateOffset, &state, sizeof state);
    return 0;
}

int32_t FakeDbcApi::DbcAddDMSymbol(int32_t handle, const char* symbol, int32_t flag) {
    TFakeDbcRequest r = FakeRequest("DbcAddDMSymbol", handle, symbol);
    r.size_or_period = flag;
    Record(std::move(r));
    return 0;
}

int32_t FakeDbcApi::DbcDeleteDMSymbol(int32_t handle, const char* symbol) {
    Record(FakeRequest("DbcDeleteDMSymbol", handle, symbol));
    return 0;
}

int32_t FakeDbcApi::DbcRequestBarData(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                      int32_t bar_size, const char* option, int32_t request_id) {
    // Filled by position, so the order must match the members of TFakeDbcRequest; the 0 after
    // bar_size is flags. !option records whether a null was passed, which FakeText would otherwise
    // hide.
    Record({"DbcRequestBarData", handle, FakeText(symbol), start, end, bar_size, 0, FakeText(option), !option,
            request_id});
    return 0;
}

int32_t FakeDbcApi::DbcRequestTicDataEx(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                        const char* option, int32_t request_id) {
    Record({"DbcRequestTicDataEx", handle, FakeText(symbol), start, end, 0, 0, FakeText(option), !option,
            request_id});
    return 0;
}

int32_t FakeDbcApi::DbcRequestHistDataEx(int32_t handle, const char* symbol, int32_t start_yyyymmdd,
                                         int32_t end_yyyymmdd, int32_t period, int32_t flags, const char* option,
                                         int32_t request_id) {
    Record({"DbcRequestHistDataEx", handle, FakeText(symbol), start_yyyymmdd, end_yyyymmdd, period, flags,
            FakeText(option), !option, request_id});
    return 0;
}

int32_t FakeDbcApi::DbcIsInternationalSymbol(const uint8_t* symbol) {
    if (!symbol) return kFakeFailed;
    // The first byte is the length and the text follows without needing a terminator: 3, 'I', 'B',
    // 'M' gives "IBM". Lengths above 30 are cut to 30.
    const std::string text(reinterpret_cast<const char*>(symbol + 1), std::min<std::size_t>(symbol[0], 30));
    std::lock_guard lock(mutex_);
    // 0 means international and 1 means not, the reverse of a C++ truth value.
    return std::find(international_.begin(), international_.end(), text) != international_.end() ? 0 : 1;
}

double FakeDbcApi::BaseDivisor(char base_code) {
    switch (base_code) {
        case 'A': return 10000.0;
        case 'B': return 1000.0;
        case 'C': return 100.0;
        case 'D': return 10.0;
        case 'E': return 1.0;
        default: return 100.0;
    }
}

// Divides the integer price by the scale of its letter: 12345 with 'B' is 12345 / 1000 = 12.345.
// It takes no lock, since the table is built once, on first use, and then only read.
double FakeDbcApi::DbcLongBaseToDouble(int32_t price, char base_code) {
    // Asked for every price of every message: the divisors come from a table.
    static const auto divisors = [] {
        std::array<double, 256> table{};
        for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = BaseDivisor(static_cast<char>(c));
        return table;
    }();
    // char may be signed, so without the cast a code above 127 would become a negative index.
    return price / divisors[static_cast<unsigned char>(base_code)];
}

int32_t FakeDbcApi::DbcCleanup() {
    std::lock_guard lock(mutex_);
    ++cleanup_calls_;
    return 0;
}

int32_t FakeDbcApi::DbcCloseConnection(int32_t) {
    std::lock_guard lock(mutex_);
    ++close_calls_;
    return 0;
}

// ---- the record walker: fields of TDbcSnapshotField followed by their value ----

int32_t FakeDbcApi::LrtCreate(int32_t* record) {
    if (!record) return kFakeFailed;
    std::lock_guard lock(mutex_);
    *record = next_lrt_++;
    lrt_[*record] = {};
    return 0;
}

// Copies the bytes, so the caller's buffer may go away afterwards. Loading leaves the record off
// any field: LrtMoveFirst has to succeed before a getter or LrtMoveNext does.
int32_t FakeDbcApi::LrtLoadData(int32_t record, const uint8_t* data, int32_t length) {
    std::lock_guard lock(mutex_);
    auto it = lrt_.find(record);
    if (it == lrt_.end() || length < 0 || (!data && length > 0)) return kFakeFailed;
    it->second.data.assign(data, data + length);
    it->second.on_field = false;
    return 0;
}

int32_t FakeDbcApi::LrtMoveFirst(int32_t record) {
    std::lock_guard lock(mutex_);
    auto it = lrt_.find(record);
    if (it == lrt_.end()) return kFakeFailed;
    LrtRecord& r = it->second;
    r.field = 0;
    std::size_t length = 0;
    // FieldValue refuses a record that is not on a field, so the flag is raised first and then
    // replaced by what the check finds. Empty data ends up off field and fails.
    r.on_field = true;
    r.on_field = FieldValue(r, &length) != nullptr;
    return r.on_field ? 0 : kFakeFailed;
}

int32_t FakeDbcApi::LrtMoveNext(int32_t record) {
    std::lock_guard lock(mutex_);
    auto it = lrt_.find(record);
    if (it == lrt_.end() || !it->second.on_field) return kFakeFailed;
    LrtRecord& r = it->second;
    // Skips the header plus the value length held in the header's second byte: a 4-byte value
    // moves the offset by the header size plus 4. Reading that byte is within bounds because
    // on_field is set only after FieldValue has accepted the field.
    r.field += sizeof(TDbcSnapshotField) + r.data[r.field + 1];
    std::size_t length = 0;
    // Running past the last field, or into one cut short, clears on_field, so further moves and
    // reads fail until LrtMoveFirst.
    r.on_field = FieldValue(r, &length) != nullptr;
    return r.on_field ? 0 : kFakeFailed;
}

// Checks the header first and then the whole value against the data, so the length byte is not
// read from beyond the end. A zero-length value is still a field and gives a non-null pointer,
// with nothing to read behind it. Callers hold mutex_.
const uint8_t* FakeDbcApi::FieldValue(const LrtRecord& r, std::size_t* length) const {
    if (!r.on_field || r.field + sizeof(TDbcSnapshotField) > r.data.size()) return nullptr;
    *length = r.data[r.field + 1];
    if (r.field + sizeof(TDbcSnapshotField) + *length > r.data.size()) return nullptr;
    return r.data.data() + r.field + sizeof(TDbcSnapshotField);
}

int32_t FakeDbcApi::LrtGetType(int32_t record, int32_t* field_id) {
    std::lock_guard lock(mutex_);
    auto it = lrt_.find(record);
    std::size_t length = 0;
    if (it == lrt_.end() || !field_id || !FieldValue(it->second, &length)) return kFakeFailed;
    *field_id = it->second.data[it->second.field];
    return 0;
}

template <typename T>
int32_t FakeDbcApi::LrtGetNumber(int32_t record, T* value) {
    std::lock_guard lock(mutex_);
    auto it = lrt_.find(record);
    std::size_t length = 0;
    const uint8_t* v = it == lrt_.end() ? nullptr : FieldValue(it->second, &length);
    // A value shorter than T is refused; a longer one gives its first sizeof(T) bytes, so
    // LrtGetByte on a 4-byte field returns the first byte.
    if (!v || !value || length < sizeof(T)) return kFakeFailed;
    // memcpy because a value can start at any offset, where a direct read through a T pointer
    // could be misaligned.
    std::memcpy(value, v, sizeof(T));
    return 0;
}

int32_t FakeDbcApi::LrtGetByte(int32_t record, uint8_t* value) { return LrtGetNumber(record, value); }

int32_t FakeDbcApi::LrtGetDWord(int32_t record, uint32_t* value) { return LrtGetNumber(record, value); }

int32_t FakeDbcApi::LrtGetLong(int32_t record, int32_t* value) { return LrtGetNumber(record, value); }

int32_t FakeDbcApi::LrtGetString(int32_t record, char* buffer, int32_t size) {
    std::lock_guard lock(mutex_);
    auto it = lrt_.find(record);
    std::size_t length = 0;
    const uint8_t* v = it == lrt_.end() ? nullptr : FieldValue(it->second, &length);
    if (!v || !buffer || size <= 0) return kFakeFailed;
    // Leaves room for the terminator: "ABCDE" into a buffer of 4 becomes "ABC" and still returns
    // 0. A size of 1 gives an empty text.
    const std::size_t n = std::min<std::size_t>(length, static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, v, n);
    buffer[n] = '\0';
    return 0;
}
