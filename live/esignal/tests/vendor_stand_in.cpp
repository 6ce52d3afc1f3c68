// A small stand-in for the vendor's client library, built beside the tests
// in a folder of its own: a data manager with one connected connection per
// open and some entry points deliberately left out (no message reading, no
// requests, no record walker).
#include "live/esignal/dbc_api.h"

#include <cstring>

extern "C" {

__attribute__((visibility("default"))) int32_t DbcInitializeEx(int32_t version, const QvDbcAppRecord* app,
                                                                char* version_text, int16_t* version_number) {
    if (version != kDbcVersion || !app || std::strncmp(app->tag, "QV4", 4) != 0) return -5;
    if (version_text) std::strcpy(version_text, "stand-in 1.0");
    if (version_number) *version_number = 100;
    return 0;
}

__attribute__((visibility("default"))) int32_t DbcOpenConnection(const char*, const char*, const char*,
                                                                  int32_t type, int32_t* handle, QvDbcEvent* event,
                                                                  int32_t, int32_t, int32_t) {
    if (type == kDbcIntlTickServer) return kDbcServiceNotOffered;
    static int32_t next = 500;
    *handle = ++next;
    if (event) event->reset(event->context);
    return 0;
}

__attribute__((visibility("default"))) int32_t DbcGetStatus(int32_t, uint8_t* record) {
    std::memset(record, 0, kDbcStatusRecordSize);
    const int32_t connected = kDbcStateConnected, status = 5;
    std::memcpy(record + kDbcStateOffset, &connected, 4);
    std::memcpy(record + kDbcStatusOffset, &status, 4);
    return 0;
}

__attribute__((visibility("default"))) double DbcLongBaseToDouble(int32_t price, char base_code) {
    return base_code == 'A' ? price / 10000.0 : price / 100.0;
}

__attribute__((visibility("default"))) int32_t DbcCleanup(void) { return 0; }

}
