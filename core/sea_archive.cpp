// sea_archive.cpp — see sea_archive.h.
#include "core/sea_archive.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace sea_archive {

// The signatures are written as U32 returns them, low byte first: 0x04034b50 stands in the file as
// the bytes 50 4b 03 04.
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
// These sizes cover only the fixed part of each record. Names, extra fields and comments come
// after it with lengths of their own, so a bounds check has to add those separately.
constexpr size_t kEndSize = 22;
constexpr size_t kLocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;

// Zip numbers are stored low byte first and at any alignment, so they are put together byte by
// byte. None of these helpers checks bounds; the caller must already hold enough bytes.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The upper half is widened before the shift, because a 16-bit value would be promoted to int,
// where 0x8000 << 16 does not fit.
uint32_t U32(const uint8_t* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }
uint64_t U64(const uint8_t* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

[[noreturn]] void Fail(const std::string& why) { throw ESeaArchiveError(why); }

// The offset is compared first so that the subtraction cannot wrap; offset + n could overflow with
// 64-bit values from the archive. With 100 bytes, offset 90 and n 11, 11 > 10 fails. The check
// also comes before the vector is sized, so a false length ends in an error and not in a huge
// allocation.
std::vector<uint8_t> Read(const TSeaBytes& bytes, uint64_t offset, uint64_t n, const char* what) {
    if (offset > bytes.Size() || n > bytes.Size() - offset)
        Fail(std::string("The archive is cut short: its ") + what + " lies past the end of the file.");
    std::vector<uint8_t> out(static_cast<size_t>(n));
    if (n && !bytes.ReadAt(offset, out.data(), out.size()))
        Fail(std::string("The archive's ") + what + " cannot be read.");
    return out;
}

class TFileBytes final : public TSeaBytes {
public:
    explicit TFileBytes(const std::filesystem::path& file) : in_(file, std::ios::binary) {
        std::error_code ec;
        // On some platforms a directory opens as a stream without complaint, so it is turned away
        // explicitly.
        if (!in_ || std::filesystem::is_directory(file, ec)) Fail("The file " + file.string() + " cannot be opened.");
        in_.seekg(0, std::ios::end);
        const auto end = in_.tellg();
        if (end < 0) Fail("The file " + file.string() + " cannot be read.");
        size_ = static_cast<uint64_t>(end);
    }
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* into, size_t n) const override {
        if (offset > size_ || n > size_ - offset) return false;
        // A read that came up short leaves the stream in a failed state, and every later seek
        // would fail too unless it is cleared.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(into), static_cast<std::streamsize>(n));
        return static_cast<size_t>(in_.gcount()) == n;
    }

private:
    // Mutable because ReadAt is const yet moves the stream's position. For the same reason two
    // threads must not read through one object at once.
    mutable std::ifstream in_;
    uint64_t size_ = 0;
};

class TMemoryBytes final : public TSeaBytes {
public:
    explicit TMemoryBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, void* into, size_t n) const override {
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        // An empty span may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (n) std::memcpy(into, bytes_.data() + offset, n);
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
};

// The end record's fields, from the ZIP64 end record when there is one.
bool ReadEnd(const TSeaBytes& bytes, uint64_t at, const uint8_t* end, TSeaLayout& out, std::string& why) {
    out = {};
    out.file_size = bytes.Size();
    out.end_offset = at;
    out.comment_length = U16(end + 20);
    uint64_t entries = U16(end + 10);
    uint64_t entries_here = U16(end + 8);
    uint32_t disk = U16(end + 4), cd_disk = U16(end + 6);
    out.cd_size = U32(end + 12);
    out.cd_offset = U32(end + 16);
    // The central directory must end where the next record begins: at the end record, or at the
    // ZIP64 end record once one is found below.
    uint64_t cd_end = at;
    if (at >= kLocatorSize) {
        std::array<uint8_t, kLocatorSize> loc{};
        // The locator, if there is one, fills the 20 bytes just before the end record. Finding no
        // signature there is no error; the archive is then read as a plain zip.
        if (bytes.ReadAt(at - kLocatorSize, loc.data(), loc.size()) && U32(loc.data()) == kZip64LocatorSig) {
            out.zip64 = true;
            out.zip64_locator_offset = at - kLocatorSize;
            out.zip64_end_offset = U64(loc.data() + 8);
            if (U32(loc.data() + 4) != 0 || U32(loc.data() + 16) > 1) {
                why = "The archive spans several disks.";
                return false;
            }
            std::array<uint8_t, kZip64EndSize> z{};
            // The first comparison keeps the subtraction in the second from wrapping, and the
            // second guarantees a whole fixed record before the locator.
            if (out.zip64_end_offset > out.zip64_locator_offset ||
                out.zip64_locator_offset - out.zip64_end_offset < kZip64EndSize ||
                !bytes.ReadAt(out.zip64_end_offset, z.data(), z.size()) || U32(z.data()) != kZip64EndSig) {
                why = "The archive's ZIP64 end record is not where its locator says.";
                return false;
            }
            // Its size field counts what follows the first 12 bytes; the
            // record must end where the locator begins.
            if (U64(z.data() + 4) != out.zip64_locator_offset - out.zip64_end_offset - 12) {
                why = "The archive's ZIP64 end record does not end at its locator.";
                return false;
            }
            // From here the wide fields replace those of the end record, which may hold only
            // 0xFFFF or 0xFFFFFFFF as markers.
            disk = U32(z.data() + 16);
            cd_disk = U32(z.data() + 20);
            entries_here = U64(z.data() + 24);
            entries = U64(z.data() + 32);
            out.cd_size = U64(z.data() + 40);
            out.cd_offset = U64(z.data() + 48);
            cd_end = out.zip64_end_offset;
        }
    }
    if (disk != 0 || cd_disk != 0 || entries_here != entries) {
        why = "The archive spans several disks.";
        return false;
    }
    // Directory and next record must meet exactly, which also proves that offsets count from the
    // first byte of the file. If a zip with its directory at 200, 50 bytes long, follows a
    // 1000-byte stub unshifted, its end record lies at 1250, and 1250 - 200 is not 50.
    if (out.cd_offset > cd_end || out.cd_size != cd_end - out.cd_offset) {
        why = "The archive's central directory is not where its end record says.";
        return false;
    }
    // Each member takes at least 46 bytes of directory, so 100 bytes can hold two at most. This
    // bounds the resize below by the file's real size, whatever count the record claims.
    if (entries > out.cd_size / kCentralSize) {
        why = "The archive's central directory is too small for its members.";
        return false;
    }
    out.members.resize(static_cast<size_t>(entries));
    return true;
}

// The ZIP64 extra field's values for the fields the header marks as stored there.
void ReadZip64Extra(const uint8_t* extra, size_t n, uint64_t extra_pos, TSeaMember& m, bool usize, bool csize,
                    bool offset) {
    // The extra area is a chain of blocks, each with a 2-byte id, a 2-byte length and its data.
    // Blocks with other ids are stepped over.
    size_t i = 0;
    while (i + 4 <= n) {
        const uint16_t id = U16(extra + i), len = U16(extra + i + 2);
        // A block that claims more than what is left ends the walk; the check after the loop then
        // decides whether a needed value is missing.
        if (i + 4 + len > n) break;
        if (id == 0x0001) {
            size_t at = i + 4;
            const size_t end = at + len;
            // Values are packed in a fixed order and only those marked in the header are present,
            // so each one taken moves the position of the next.
            auto take = [&](uint64_t& field, const char* what) {
                if (at + 8 > end) Fail("The archive's member " + m.name + " lacks its ZIP64 " + what + ".");
                field = U64(extra + at);
                at += 8;
            };
            if (usize) take(m.size, "size");
            if (csize) take(m.compressed_size, "compressed size");
            if (offset) {
                // The position is noted before take moves on. With the extra area at 500 and both
                // sizes present, the offset lies at 500 + 4 + 16 = 520, and WriteSelfExtracting
                // patches it there.
                m.offset_field_pos = extra_pos + at;
                m.offset_in_zip64_extra = true;
                take(m.local_offset, "offset");
            }
            return;
        }
        i += 4 + len;
    }
    if (usize || csize || offset) Fail("The archive's member " + m.name + " lacks its ZIP64 field.");
}

void ReadCentral(const TSeaBytes& bytes, TSeaLayout& out) {
    const std::vector<uint8_t> cd = Read(bytes, out.cd_offset, out.cd_size, "central directory");
    size_t at = 0;
    // Starting from the directory's offset gives an archive without members a start as well; each
    // member can only lower it.
    out.zip_start = out.cd_offset;
    for (TSeaMember& m : out.members) {
        if (at + kCentralSize > cd.size() || U32(&cd[at]) != kCentralSig)
            Fail("The archive's central directory is damaged.");
        const uint8_t* h = &cd[at];
        const size_t name_len = U16(h + 28), extra_len = U16(h + 30), comment_len = U16(h + 32);
        if (at + kCentralSize + name_len + extra_len + comment_len > cd.size())
            Fail("The archive's central directory is damaged.");
        // Bit 0 of the flags marks encryption. Such a member is refused here, before any of its
        // data is read.
        if (U16(h + 8) & 1) Fail("The archive holds an encrypted member.");
        m.made_by = U16(h + 4);
        m.method = U16(h + 10);
        m.crc = U32(h + 16);
        m.compressed_size = U32(h + 20);
        m.size = U32(h + 24);
        m.external_attributes = U32(h + 38);
        m.local_offset = U32(h + 42);
        // This is the place of the 4-byte field. ReadZip64Extra replaces it when the header holds
        // only the marker 0xFFFFFFFF.
        m.offset_field_pos = out.cd_offset + at + 42;
        m.name.assign(reinterpret_cast<const char*>(h + kCentralSize), name_len);
        ReadZip64Extra(h + kCentralSize + name_len, extra_len, out.cd_offset + at + kCentralSize + name_len, m,
                       m.size == 0xFFFFFFFF, m.compressed_size == 0xFFFFFFFF, m.local_offset == 0xFFFFFFFF);
        at += kCentralSize + name_len + extra_len + comment_len;

        // The member's data must lie before the central directory.
        std::array<uint8_t, kLocalSize> local{};
        if (m.local_offset > out.cd_offset || out.cd_offset - m.local_offset < kLocalSize ||
            !bytes.ReadAt(m.local_offset, local.data(), local.size()) || U32(local.data()) != kLocalSig)
            Fail("The archive's member " + m.name + " is not where the central directory says.");
        // The name and extra lengths come from the local header, since its extra field may differ
        // in length from the central one. A header at 100 with a 5-byte name and no extra puts the
        // data at 135.
        m.data_offset = m.local_offset + kLocalSize + U16(local.data() + 26) + U16(local.data() + 28);
        if (m.data_offset > out.cd_offset || m.compressed_size > out.cd_offset - m.data_offset)
            Fail("The archive's member " + m.name + " runs past its end.");
        out.zip_start = std::min(out.zip_start, m.local_offset);
    }
    // Leftover bytes mean that the recorded count and the directory disagree, so the file is
    // refused rather than read in part.
    if (at != cd.size()) Fail("The archive's central directory holds more than its members.");
}

}  // namespace sea_archive

int TSeaLayout::Find(const std::string& name) const {
    // When a name occurs twice, the first in directory order is found.
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == name) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<TSeaBytes> SeaFileBytes(const std::filesystem::path& file) {
    return std::make_unique<sea_archive::TFileBytes>(file);
}
std::unique_ptr<TSeaBytes> SeaMemoryBytes(std::span<const uint8_t> bytes) {
    return std::make_unique<sea_archive::TMemoryBytes>(bytes);
}

TSeaLayout LocateSeaZip(const TSeaBytes& bytes) {
    using namespace sea_archive;
    const uint64_t size = bytes.Size();
    if (size < kEndSize) Fail("The file holds no archive.");
    // The end record ends the file, after at most a 65535-byte comment.
    const uint64_t tail_len = std::min<uint64_t>(size, kEndSize + 0xFFFF);
    // At most 22 + 65535 = 65557 bytes are read, however large the file is.
    const std::vector<uint8_t> tail = Read(bytes, size - tail_len, tail_len, "end");
    std::string why = "The file holds no archive.";
    // The search runs backwards from the last place a whole end record fits. The decrement happens
    // inside the test, so i = 0 is still tried and the unsigned index never wraps; a 22-byte file
    // gets exactly one try.
    for (size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (U32(&tail[i]) != kEndSig) continue;
        // The signature's bytes may also occur by chance in a comment or in member data. Only a
        // record whose comment length reaches the end of the file counts.
        if (i + kEndSize + U16(&tail[i + 20]) != tail.size()) continue;  // not a record that ends the file
        TSeaLayout layout;
        // A candidate that fails leaves its reason in why and the search goes on, so the final
        // error tells of the last one tried.
        if (!ReadEnd(bytes, size - tail_len + i, &tail[i], layout, why)) continue;
        // Once an end record is accepted, damage in its directory throws at once and no earlier
        // candidate is tried.
        ReadCentral(bytes, layout);
        return layout;
    }
    Fail(why);
}

TSeaLayout LocateSeaZip(const std::filesystem::path& file) { return LocateSeaZip(*SeaFileBytes(file)); }

uint32_t SeaCrc32(uint32_t crc, const void* data, size_t n) {
    // The table is built once, on the first call.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const uint8_t*>(data);
    // Inverting on entry and again on exit lets calls be chained: the result for one piece, passed
    // as crc with the next, gives the same value as one call over both.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::unique_ptr<TSeaArchive> TSeaArchive::Finish(std::unique_ptr<TSeaArchive> a, zip* z) {
    // The archive owns the handle from here on, so a throw below discards it through the
    // destructor.
    a->zip_ = z;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0 || static_cast<uint64_t>(n) != a->layout_.members.size())
        throw ESeaArchiveError("The archive's members cannot be listed.");
    for (zip_int64_t i = 0; i < n; ++i) {
        // Raw names are asked for because libzip would otherwise convert them to UTF-8, and they
        // could differ from the bytes ReadCentral stored. Equal names at equal indexes let
        // ReadMember use one index for both lists.
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name || a->layout_.members[static_cast<size_t>(i)].name != name)
            throw ESeaArchiveError("The archive's members cannot be listed.");
    }
    return a;
}

std::unique_ptr<TSeaArchive> TSeaArchive::Open(const std::filesystem::path& file) {
    std::unique_ptr<TSeaArchive> a(new TSeaArchive);
    a->layout_ = LocateSeaZip(file);
    int error = 0;
    // ZIP_CHECKCONS has libzip make its own consistency checks on top of those in LocateSeaZip.
    zip* z = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw ESeaArchiveError("The archive cannot be opened: " + text);
    }
    return Finish(std::move(a), z);
}

std::unique_ptr<TSeaArchive> TSeaArchive::OpenBytes(std::span<const uint8_t> bytes) {
    std::unique_ptr<TSeaArchive> a(new TSeaArchive);
    a->layout_ = LocateSeaZip(*SeaMemoryBytes(bytes));
    zip_error_t e;
    zip_error_init(&e);
    // The 0 tells libzip not to free the buffer, which stays the caller's.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &e);
    zip* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e) : nullptr;
    if (!z) {
        // An open that fails leaves the source with the caller, while a successful one takes it
        // over; hence it is freed only here.
        if (src) zip_source_free(src);
        const std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw ESeaArchiveError("The archive cannot be opened: " + text);
    }
    zip_error_fini(&e);
    return Finish(std::move(a), z);
}

TSeaArchive::~TSeaArchive() {
    // zip_discard closes the handle without writing anything back.
    if (zip_) zip_discard(zip_);
}

// The sink gets its pieces before the CRC is known, so a caller must not rely on them until this
// returns without throwing.
void TSeaArchive::ReadMember(int index, const std::function<void(const char*, size_t)>& sink) const {
    if (index < 0 || static_cast<size_t>(index) >= layout_.members.size())
        throw ESeaArchiveError("The archive has no such member.");
    const TSeaMember& m = layout_.members[static_cast<size_t>(index)];
    auto fail = [&](const std::string& why) -> void { throw ESeaArchiveError("The member " + m.name + " " + why); };
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!f) fail(std::string("cannot be read: ") + zip_strerror(zip_));
    std::vector<char> buffer(1 << 16);
    uint32_t crc = 0;
    uint64_t total = 0;
    try {
        for (;;) {
            const zip_int64_t got = zip_fread(f, buffer.data(), buffer.size());
            if (got < 0) fail(std::string("is damaged: ") + zip_file_strerror(f));
            if (got == 0) break;
            crc = SeaCrc32(crc, buffer.data(), static_cast<size_t>(got));
            total += static_cast<uint64_t>(got);
            // Checked before the sink is called, so the sink never receives more than the recorded
            // size, even if the data unpacks to more.
            if (total > m.size) fail("is longer than recorded.");
            sink(buffer.data(), static_cast<size_t>(got));
        }
        if (total != m.size) fail("is shorter than recorded.");
        if (crc != m.crc) fail("is damaged: its CRC does not match.");
    } catch (...) {
        // This also runs when the sink itself throws, so the member is closed on every path.
        zip_fclose(f);
        throw;
    }
    zip_fclose(f);
}

std::string TSeaArchive::ReadMemberText(int index) const {
    std::string text;
    ReadMember(index, [&](const char* p, size_t n) { text.append(p, n); });
    return text;
}

std::string TSeaArchive::FirstBadMember(const std::function<bool(int)>& wanted) const {
    for (size_t i = 0; i < layout_.members.size(); ++i) {
        // An empty function tests as false here, which is how leaving out the argument selects
        // every member.
        if (wanted && !wanted(static_cast<int>(i))) continue;
        try {
            ReadMember(static_cast<int>(i), [](const char*, size_t) {});
        } catch (const ESeaArchiveError&) {
            return layout_.members[i].name;
        }
    }
    return {};
}

void WriteSelfExtracting(const std::filesystem::path& stub, const std::filesystem::path& zip_file,
                         const std::filesystem::path& target) {
    platform::TFileReplacement out(target, platform::TFileAccess::kOwnerOnlyProgram);
    WriteSelfExtracting(stub, zip_file, out);
    // The commit comes last, after every byte is written; an error thrown earlier skips it.
    if (!out.Commit()) sea_archive::Fail("The file " + target.string() + " cannot be written: " + out.Error() + ".");
}

void WriteSelfExtracting(const std::filesystem::path& stub, const std::filesystem::path& zip_file,
                         platform::TFileReplacement& out) {
    using namespace sea_archive;
    const std::string target = out.TempPath();
    if (!out.IsOpen()) Fail("The file cannot be created: " + out.Error() + ".");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(stub, ec)) Fail("The stub " + stub.string() + " cannot be found.");
    // The stub's length is what every offset grows by, and also the exact number of bytes copied
    // from it below.
    const uint64_t shift = std::filesystem::file_size(stub, ec);
    if (ec) Fail("The stub " + stub.string() + " cannot be read.");
    const auto zip_bytes = SeaFileBytes(zip_file);
    const TSeaLayout layout = LocateSeaZip(*zip_bytes);
    // Offsets must count from 0 here, because the stub's length is added to them as they stand. An
    // archive without members passes only with its directory at 0.
    if (layout.zip_start != 0 || layout.comment_length != 0)
        Fail("The archive " + zip_file.string() + " does not start at its first byte.");

    // Everything from the central directory on is patched in memory; the
    // members before it are copied as they are.
    std::vector<uint8_t> tail = Read(*zip_bytes, layout.cd_offset, layout.file_size - layout.cd_offset, "end");
    // With a 1000-byte stub, an offset of 200 becomes 1200. A sum of 0xFFFFFFFF is refused too, as
    // readers would take it for the ZIP64 marker; the sum is formed in 64 bits and so does not
    // wrap.
    auto patch32 = [&](uint64_t pos) {
        uint8_t* p = &tail[static_cast<size_t>(pos - layout.cd_offset)];
        const uint64_t v = U32(p);
        if (v == 0xFFFFFFFF) return;  // kept in a ZIP64 field
        if (v + shift >= 0xFFFFFFFF) Fail("The archive is too large to follow its stub.");
        Put32(p, static_cast<uint32_t>(v + shift));
    };
    auto patch64 = [&](uint64_t pos) {
        uint8_t* p = &tail[static_cast<size_t>(pos - layout.cd_offset)];
        Put64(p, U64(p) + shift);
    };
    // Each offset is patched in the one field it was read from, so the loop must follow exactly
    // what ReadCentral recorded.
    for (const TSeaMember& m : layout.members)
        m.offset_in_zip64_extra ? patch64(m.offset_field_pos) : patch32(m.offset_field_pos);
    if (layout.zip64) {
        // These are the two 64-bit offsets ReadEnd relies on: the directory's, in the ZIP64 end
        // record, and that record's own, in the locator.
        patch64(layout.zip64_end_offset + 48);
        patch64(layout.zip64_locator_offset + 8);
    }
    // In a ZIP64 archive this field may hold the marker, and patch32 then leaves it alone.
    patch32(layout.end_offset + 16);

    auto write = [&](const char* p, size_t n) {
        if (!out.Write(std::string_view(p, n))) Fail("The file " + target + " cannot be written: " + out.Error() + ".");
    };
    auto copy = [&](const TSeaBytes& from, uint64_t n) {
        std::vector<char> buffer(1 << 16);
        for (uint64_t at = 0; at < n;) {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(buffer.size(), n - at));
            if (!from.ReadAt(at, buffer.data(), piece)) Fail("The file " + zip_file.string() + " cannot be read.");
            write(buffer.data(), piece);
            at += piece;
        }
    };
    // The order makes the layout: stub, untouched members, then the patched tail. Local headers
    // hold no offsets of their own, so the members need no change.
    copy(*SeaFileBytes(stub), shift);
    copy(*zip_bytes, layout.cd_offset);
    write(reinterpret_cast<const char*>(tail.data()), tail.size());
}
