// sea_archive.h — the self-extracting backup file: the bytes of the restore
// program, unchanged, followed at once by one zip archive whose offsets (in
// the central directory, the end record and any ZIP64 records) count from the
// first byte of the whole file. Such a file is an ordinary zip with leading
// bytes, so zip tools and libzip open it directly.
//
// The reader finds the zip from the end of the file: the end-of-central-
// directory record that ends exactly at the end of the file (or, before it,
// the ZIP64 end record its locator names), then the central directory at the
// offset recorded there. Everything it reads is checked against the file's
// size before it is used; a file that does not follow the layout fails with
// ESeaArchiveError saying what is wrong. The writer appends a zip written with
// offsets from 0 to the stub and shifts those offsets by the stub's length.
#pragma once
#include "platform/file_replace.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;

class ESeaArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One member as the central directory records it.
struct TSeaMember {
    std::string name;
    uint32_t crc = 0;
    uint16_t method = 0;            // 0 stored, 8 deflated, ...
    uint64_t compressed_size = 0;
    uint64_t size = 0;
    uint64_t local_offset = 0;      // of its local header, from the start of the file
    uint64_t data_offset = 0;       // of its data, from the start of the file
    uint32_t external_attributes = 0;
    uint16_t made_by = 0;
    // Where the central directory keeps the local offset (absolute file
    // position) and whether it is the 8-byte field of a ZIP64 extra.
    uint64_t offset_field_pos = 0;
    bool offset_in_zip64_extra = false;

    bool IsFolder() const { return !name.empty() && name.back() == '/'; }
};

struct TSeaLayout {
    uint64_t file_size = 0;
    uint64_t zip_start = 0;         // the stub's length: where the first member begins
    uint64_t cd_offset = 0;
    uint64_t cd_size = 0;
    uint64_t end_offset = 0;        // of the end-of-central-directory record
    uint16_t comment_length = 0;
    bool zip64 = false;
    uint64_t zip64_end_offset = 0;  // of the ZIP64 end record, when zip64
    uint64_t zip64_locator_offset = 0;
    std::vector<TSeaMember> members;

    // The index of the member of that exact name, or -1.
    int Find(const std::string& name) const;
};

// Random access to the bytes of a file or of memory.
class TSeaBytes {
public:
    virtual ~TSeaBytes() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly `n` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, void* into, size_t n) const = 0;
};
std::unique_ptr<TSeaBytes> SeaFileBytes(const std::filesystem::path& file);  // throws when it cannot be opened
std::unique_ptr<TSeaBytes> SeaMemoryBytes(std::span<const uint8_t> bytes);   // the bytes must outlive it

// Finds the zip by the layout's rule; throws ESeaArchiveError.
TSeaLayout LocateSeaZip(const TSeaBytes& bytes);
TSeaLayout LocateSeaZip(const std::filesystem::path& file);

// The zip of a self-extracting file, found by the layout and opened with
// libzip, which must see the same members.
class TSeaArchive {
public:
    static std::unique_ptr<TSeaArchive> Open(const std::filesystem::path& file);
    // Memory that outlives the archive (the fuzz target's input).
    static std::unique_ptr<TSeaArchive> OpenBytes(std::span<const uint8_t> bytes);
    ~TSeaArchive();
    TSeaArchive(const TSeaArchive&) = delete;
    TSeaArchive& operator=(const TSeaArchive&) = delete;

    const TSeaLayout& Layout() const { return layout_; }
    const std::vector<TSeaMember>& Members() const { return layout_.members; }

    // Streams a member's data to `sink` in pieces; the data's CRC is checked
    // against the central directory at the end. Throws naming the member.
    void ReadMember(int index, const std::function<void(const char*, size_t)>& sink) const;
    std::string ReadMemberText(int index) const;
    // Reads every member whose index `wanted` accepts (all when empty) and
    // checks its CRC; the name of the first that fails, or empty.
    std::string FirstBadMember(const std::function<bool(int)>& wanted = {}) const;

private:
    TSeaArchive() = default;
    static std::unique_ptr<TSeaArchive> Finish(std::unique_ptr<TSeaArchive> a, zip* z);
    TSeaLayout layout_;
    zip* zip_ = nullptr;
};

// The CRC-32 of zip archives, continued from `crc` (0 to start).
uint32_t SeaCrc32(uint32_t crc, const void* data, size_t n);

// Writes `target` as the stub's bytes followed by the zip `zip_file` (written
// with offsets from 0), its offsets shifted by the stub's length. The result
// carries the user's settings (QV.INI with the mail password among them), so
// it is its owner's alone, and runnable by that owner (0700) from its first
// byte: it is written through the one file replacement, which makes its
// temporary file with those rights. Throws ESeaArchiveError; `target` then
// stays as it was.
void WriteSelfExtracting(const std::filesystem::path& stub, const std::filesystem::path& zip_file,
                         const std::filesystem::path& target);
// The same into a replacement the caller opened (owner-only, as a program)
// and commits once it has checked the result.
void WriteSelfExtracting(const std::filesystem::path& stub, const std::filesystem::path& zip_file,
                         platform::TFileReplacement& target);
