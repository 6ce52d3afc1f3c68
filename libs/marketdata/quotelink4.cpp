// quotelink4.cpp — the exports of the market-data library and its one current
// reader. Callers make one call at a time from their main thread, so the
// current reader needs no lock. Nothing thrown inside ever leaves an export.
#include "libs/marketdata/quotelink4.h"

#include "libs/marketdata/csi_file.h"
#include "libs/marketdata/data_type_table.h"
#include "libs/marketdata/disk_item.h"
#include "libs/marketdata/tc2000_link.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<mkt::MktFile> CurrentReader;
// The file the last open could not open, for MktUnopenedFile.
std::string UnopenedFile;
// The reader's words for the last failed open, for MktOpenFailureText.
std::string OpenFailure;
// The reader's words about damage the last open or list got past, for MktOpenNotice.
std::string OpenNotice;
// MktLeaveUnendedLine was asked for the next open.
bool LeaveUnended = false;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// A text into the caller's buffer: its length, or -1 (and "") when it does not
// fit with its terminating zero.
int32_t CopyOut(const std::string& text, char* out, int32_t out_size) {
    if (!out || out_size <= 0) return -1;
    out[0] = '\0';
    if (text.size() >= static_cast<size_t>(out_size)) return -1;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<int32_t>(text.size());
}

}  // namespace

extern "C" QL4_EXPORT int32_t MktFileOpen(const char* data_type, const char* folder, const char* name,
                                          MktFileInfo* info) {
    try {
        UnopenedFile.clear();
        OpenFailure.clear();
        OpenNotice.clear();
        const bool leave_unended = LeaveUnended;
        LeaveUnended = false;
        std::unique_ptr<mkt::MktFile> reader;
        const int32_t created = mkt::CreateReader(data_type, reader);
        if (created < 0) return created;  // an unknown code leaves the current reader alone
        CurrentReader = std::move(reader);
        CurrentReader->SetInfo(info);
        CurrentReader->LeaveUnendedLine(leave_unended);
        mkt::ForgetUnopenedFile();
        const int32_t result = CurrentReader->Open(OrEmpty(folder), OrEmpty(name));
        OpenNotice = CurrentReader->OpenNotice();
        // A failed open keeps nothing: its reader and any file it opened go now.
        if (result < 0) {
            OpenFailure = CurrentReader->OpenFailureText(result);
            CurrentReader.reset();
        }
        // An optional file found missing on the way (a description file) is
        // no failure: only an open that failed for a file names it.
        if (result == MKT_ERR_OPEN) UnopenedFile = mkt::LastUnopenedFile();
        return result;
    } catch (...) {
        CurrentReader.reset();
        return MKT_ERR_NO_READER;
    }
}

extern "C" QL4_EXPORT void MktLeaveUnendedLine(void) { LeaveUnended = true; }

extern "C" QL4_EXPORT int32_t MktUnopenedFile(char* out, int32_t out_size) {
    return CopyOut(UnopenedFile, out, out_size);
}

extern "C" QL4_EXPORT int32_t MktOpenFailureText(char* out, int32_t out_size) {
    return CopyOut(OpenFailure, out, out_size);
}

extern "C" QL4_EXPORT int32_t MktOpenNotice(char* out, int32_t out_size) {
    return CopyOut(OpenNotice, out, out_size);
}

extern "C" QL4_EXPORT int32_t MktOpenedFile(char* out, int32_t out_size) {
    try {
        return CopyOut(CurrentReader ? CurrentReader->OpenedFile() : std::string(), out, out_size);
    } catch (...) {
        return CopyOut(std::string(), out, out_size);
    }
}

extern "C" QL4_EXPORT uint8_t MktReadBar(MktBarRec* bar) {
    try {
        if (!CurrentReader || !bar) return 0;
        return CurrentReader->DeliverBar(*bar) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" QL4_EXPORT int32_t MktDamagedPlace(uint8_t* is_line) {
    if (is_line) *is_line = 0;
    if (!CurrentReader) return 0;
    const int32_t place = CurrentReader->DamagedPlace();
    if (is_line && place > 0) *is_line = CurrentReader->PlacesAreLines() ? 1 : 0;
    return place;
}

extern "C" QL4_EXPORT int32_t MktShortPriceLine(void) {
    return CurrentReader ? CurrentReader->ShortPriceLine() : 0;
}

extern "C" QL4_EXPORT int32_t MktUnreadablePriceLine(void) {
    return CurrentReader ? CurrentReader->UnreadablePriceLine() : 0;
}

extern "C" QL4_EXPORT uint8_t MktFileClose(void) {
    if (!CurrentReader) return 0;
    CurrentReader.reset();
    return 1;
}

extern "C" QL4_EXPORT int32_t MktGetItemList(const char* data_type, const char* folder, ItemListCallback callback) {
    try {
        UnopenedFile.clear();
        OpenFailure.clear();
        OpenNotice.clear();
        std::unique_ptr<mkt::MktFile> reader;
        const int32_t created = mkt::CreateReader(data_type, reader);
        if (created < 0) return created;
        CurrentReader = std::move(reader);
        CurrentReader->SetItemCallback(callback);
        const int32_t result = CurrentReader->GetItemList(OrEmpty(folder));
        // A list that could not read its folder says why, as a failed open does.
        OpenFailure = CurrentReader->OpenFailureText(result);
        OpenNotice = CurrentReader->OpenNotice();
        CurrentReader.reset();
        return result;
    } catch (...) {
        CurrentReader.reset();
        return MKT_ERR_NO_READER;
    }
}

extern "C" QL4_EXPORT int32_t MktGetCSISymbolMatches(const char* folder, const char* name, char* out,
                                                     int32_t out_size) {
    if (!out || out_size <= 0) return 0;
    out[0] = '\0';
    try {
        std::unique_ptr<mkt::MktFile> reader;
        if (mkt::CreateReader("CSIS", reader) < 0) return 0;
        CurrentReader = std::move(reader);
        const std::string matches =
            static_cast<mkt::CSIFile&>(*CurrentReader).SymbolMatches(OrEmpty(folder), OrEmpty(name));
        CurrentReader.reset();
        // Only whole matches go out, as many as the caller's buffer holds.
        size_t fits = 0;
        for (size_t end = matches.find(';'); end != std::string::npos; end = matches.find(';', end + 1)) {
            if (end + 1 > static_cast<size_t>(out_size) - 1) break;
            fits = end + 1;
        }
        std::memcpy(out, matches.data(), fits);
        out[fits] = '\0';
    } catch (...) {
        CurrentReader.reset();
        out[0] = '\0';
    }
    return 0;
}

extern "C" QL4_EXPORT uint8_t MktTC2000Open(void) {
    try {
        return mkt::TC2000Open() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" QL4_EXPORT uint8_t MktTC2000Close(void) {
    try {
        mkt::TC2000Close();
    } catch (...) {
    }
    return 1;
}

extern "C" QL4_EXPORT uint8_t MktTC2000GetChartLists(ChartListCallback callback) {
    try {
        return mkt::TC2000ChartLists([callback](const std::string& text) {
                   if (callback) callback(text.c_str());
               })
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" QL4_EXPORT int32_t MktTC2000SetListNumber(int32_t list_number) {
    return mkt::TC2000SetListNumber(list_number);
}
