/* The public header compiles as C, with its layout checks, and its functions
 * can be named from C. */
#include "libs/marketdata/quotelink4.h"

int32_t QuoteLinkFromC(const char* folder) {
    MktFileInfo info = {0};
    MktBarRec bar = {0};
    int32_t count = MktFileOpen("MT", folder, "GCZ", &info);
    int32_t read = 0;
    while (count > 0 && MktReadBar(&bar)) ++read;
    MktFileClose();
    return count == read ? count : -1;
}

/* The link to the outside charting program: no server answers on this system. */
int32_t TC2000FromC(void) {
    const uint8_t connected = MktTC2000Open();
    const int32_t list = MktTC2000SetListNumber(3);
    return connected == 0 && list == 3 && MktTC2000GetChartLists(0) == 0 && MktTC2000Close() == 1;
}
