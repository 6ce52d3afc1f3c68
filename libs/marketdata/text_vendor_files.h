// text_vendor_files.h — the readers of the six text data types, each a preset
// of the shared layout over TextData:
//   CANFile  "CAN"  blank-separated date and time groups, a key line first;
//   CQGFile  "CQG"  comma-separated, a header line naming the periodicity and
//                   optionally "FormatCode=n";
//   CSFFile  "CSF"  comma-separated daily lines, dates YYMMDD;
//   QVIFile  "QVI"  blank-separated, two key lines first, the periodicity the
//                   last letter of the file name ("qvd", "qvi", "qvt" ...);
//   QLKFile  "QLK"  as CQG, with its own price codes and lines of all-zero
//                   prices left out;
//   TXTFile  "TXT"  any layout, read from "<item>.inf" or "txtinfo.inf".
#pragma once
#include "libs/marketdata/text_file.h"

namespace mkt {

class CANFile : public TextData {
public:
    using TextData::TextData;

protected:
    int32_t Prepare(std::string_view folder, std::string_view name) override;
};

class CQGFile : public TextData {
public:
    using TextData::TextData;
    int32_t GetItemList(std::string_view folder) override;
    // Prices of files whose code asks for it are stored as whole numbers.
    double ConvertPrice(double value) const override;

protected:
    int32_t Prepare(std::string_view folder, std::string_view name) override;
    int32_t ReportedPriceCode(int32_t code) const override;
    virtual bool MapsPriceCodes() const { return false; }
};

class QLKFile : public CQGFile {
public:
    using CQGFile::CQGFile;

    // The price code of the layout as this type's files write it.
    static int32_t MapPriceCode(int32_t code) noexcept;
    int32_t Open(std::string_view folder, std::string_view name) override;

protected:
    bool MapsPriceCodes() const override { return true; }
    bool NextBar(MktBarRec& bar) override;

private:
    float last_close_ = 0;
};

class CSFFile : public TextData {
public:
    using TextData::TextData;
    int32_t GetItemList(std::string_view folder) override;

protected:
    int32_t Prepare(std::string_view folder, std::string_view name) override;
};

class QVIFile : public TextData {
public:
    using TextData::TextData;
    int32_t GetItemList(std::string_view folder) override;

protected:
    int32_t Prepare(std::string_view folder, std::string_view name) override;
    bool AcceptsEveryLine() const override { return periodicity_ == 'T'; }
};

class TXTFile : public TextData {
public:
    using TextData::TextData;
    int32_t GetItemList(std::string_view folder) override;

protected:
    int32_t Prepare(std::string_view folder, std::string_view name) override;

private:
    // Reads the layout file; false when none was found. With `for_list` the
    // folder's "txtinfo.inf" is looked for first, then any ".inf" file;
    // otherwise the item's own layout first, then "txtinfo.inf".
    bool FindLayout(std::string_view folder, std::string_view name, bool for_list, bool& any_key);
    void SetMaskFromLayout();

    std::string layout_path_;  // the layout file FindLayout read
};

}  // namespace mkt
