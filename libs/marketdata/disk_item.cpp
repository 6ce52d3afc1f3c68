// disk_item.cpp — see disk_item.h.
#include "libs/marketdata/disk_item.h"

#include "common/utf8_text.h"
#include "libs/marketdata/vendor_numbers.h"
#include "platform/file_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace mkt {

// Builds length-limited paths, reads files through a buffer, splits text into lines, lists folders
// and words the reason an open failed. A path keeps the separators it was given until OpenStream
// converts them and resolves the name without regard to case. Reads and seeks then share
// buffer_start_, buffer_pos_ and buffer_len_, while the stream itself stands at the end of the
// buffered range. A file that OpenStream cannot open leaves its path in a per-thread string for
// the caller's message.
bool IsSeparator(char c) noexcept { return c == '/' || c == '\\'; }

bool DiskItem::SetPath(std::string_view text) {
    // Cleared before the length check, so a text that is too long leaves an empty path, not the
    // old one.
    path_.clear();
    return AppendText(text);
}

bool DiskItem::AppendText(std::string_view text) {
    if (path_.size() + text.size() > kMaxPath) return false;
    path_.append(text);
    return true;
}

bool DiskItem::AppendName(std::string_view name) {
    const bool needs_separator = !path_.empty() && !IsSeparator(path_.back());
    // The separator counts too: a folder of 250 characters without one takes a name of 4 but not
    // of 5.
    if (path_.size() + (needs_separator ? 1 : 0) + name.size() > kMaxPath) return false;
    if (needs_separator) path_.push_back('/');
    path_.append(name);
    return true;
}

bool DiskItem::AppendExtension(std::string_view extension) {
    if (path_.size() + 1 + extension.size() > kMaxPath) return false;
    path_.push_back('.');
    path_.append(extension);
    return true;
}

bool DiskItem::CutLastFolder() {
    size_t pos = path_.size();
    while (pos > 0 && !IsSeparator(path_[pos - 1])) --pos;
    // pos is one past the last separator. For "/data/csi" it is 6, so the resize below keeps 5
    // characters, "/data"; for "/data" it is 1, which leads to the root case.
    if (pos == 0 || pos == path_.size()) return false;  // no separator, or a trailing one
    const size_t separator = pos - 1;
    if (separator == 0) {
        if (path_.size() == 1) return false;
        path_.resize(1);  // the root is the last folder above any other
        return true;
    }
    path_.resize(separator);
    return true;
}

File::~File() { Close(); }

namespace {
thread_local std::string unopened_file;
}  // namespace

const std::string& LastUnopenedFile() noexcept { return unopened_file; }
void ForgetUnopenedFile() noexcept { unopened_file.clear(); }
void NoteUnopenedFile(const std::string& path) { unopened_file = platform::NativeSeparators(path); }

int32_t File::OpenStream() {
    if (stream_) return -3;
    if (path_.empty()) return -9;
    const fs::path found = platform::ResolvePathNoCase(fs::path(platform::NativeSeparators(path_)));
    std::error_code ec;
    // fopen can succeed on a folder and fail only at the first read, so the kind of file is tested
    // first.
    if (fs::is_regular_file(found, ec)) stream_ = std::fopen(found.c_str(), "rb");
    if (!stream_) {
        unopened_file = platform::NativeSeparators(path_);
        return -2;
    }
    // Refill asks for buffer_.size() bytes, so the buffer must have its size before the first
    // read.
    buffer_.resize(kBufferSize);
    buffer_pos_ = buffer_len_ = 0;
    buffer_start_ = 0;
    return 0;
}

int32_t File::OpenInFolder(std::string_view folder, std::string_view name) {
    if (stream_) return -3;
    if (name.empty()) return -9;
    if (!SetPath(folder) || !AppendName(name)) return -2;
    return OpenStream();
}

void File::Close() noexcept {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    buffer_pos_ = buffer_len_ = 0;
    buffer_start_ = 0;
}

bool File::Refill() noexcept {
    if (!stream_) return false;
    // Must run before buffer_len_ is overwritten: it moves the start past the bytes already used.
    // At the end of the file the new length is 0 and Position still gives the file's end.
    buffer_start_ += static_cast<int64_t>(buffer_len_);
    buffer_pos_ = 0;
    buffer_len_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
    return buffer_len_ > 0;
}

size_t File::Read(void* buffer, size_t size) noexcept {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (buffer_pos_ == buffer_len_ && !Refill()) break;
        const size_t take = std::min(size - done, buffer_len_ - buffer_pos_);
        std::memcpy(out + done, buffer_.data() + buffer_pos_, take);
        buffer_pos_ += take;
        done += take;
    }
    return done;
}

bool File::Seek(int64_t offset) noexcept {
    if (!stream_ || offset < 0) return false;
    // The end of the buffer is included: there the next read finds nothing left and refills from
    // the stream, which already stands at that offset. Seeks inside the range cost no system call.
    if (offset >= buffer_start_ && offset <= buffer_start_ + static_cast<int64_t>(buffer_len_)) {
        buffer_pos_ = static_cast<size_t>(offset - buffer_start_);
        return true;
    }
    if (fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    buffer_start_ = offset;
    // With a length of 0 the next Refill adds nothing to buffer_start_, so the new offset stays
    // right.
    buffer_pos_ = buffer_len_ = 0;
    return true;
}

int64_t File::Length() noexcept {
    struct stat st;
    if (!stream_ || fstat(fileno(stream_), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool TextFile::ReadLine(std::string& line, size_t max_length) {
    if (!IsOpen()) return false;
    // Looks ahead without taking bytes, then takes just the mark, if there is one. A Seek back to
    // 0 makes the next call pass over it again.
    if (Position() == 0) {
        const std::string_view start = Ahead();
        Take(start.size() - WithoutUtf8ByteOrderMark(start).size());
    }
    for (;;) {
        line.clear();
        int c;
        bool any = false;
        while ((c = GetByte()) != EOF) {
            any = true;
            if (c == '\n') break;
            // Bytes over the limit are still consumed, so the rest of a long line does not come
            // back as the next line.
            if (line.size() < max_length) line.push_back(static_cast<char>(c));
        }
        if (!any) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) return true;
        // A last line without a line end was returned above; only an empty one gets here and ends
        // the reading.
        if (c == EOF) return false;
    }
}

bool MatchesMask(std::string_view name, std::string_view mask) noexcept {
    // Taken apart because the loop below would demand a dot for "*.*", and names without one must
    // match too.
    if (mask == "*.*" || mask == "*") return true;
    // Iterative wildcard match with one backtrack point for the last '*'.
    size_t n = 0, m = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            // Lets the last '*' take one more character and tries again. With "a.b.dta" and
            // "*.dta" the first dot matches, 'b' fails against 'd', and the retries reach the
            // second dot, where the rest fits.
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

std::vector<DirEntry> ListDirectory(std::string_view folder, std::string_view mask, std::error_code* error) {
    std::vector<DirEntry> entries;
    if (error) error->clear();
    // With no mask and nobody asking for the error there is nothing to learn, so the disk is not
    // touched.
    if (mask.empty() && !error) return entries;
    const std::string native = platform::NativeSeparators(folder.empty() ? std::string_view(".") : folder);
    const fs::path dir = platform::ResolvePathNoCase(fs::path(native));
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (mask.empty() || !MatchesMask(name, mask)) continue;
        std::error_code type_ec;
        // type_ec is separate from ec so that an entry whose kind cannot be read does not end the
        // listing; it counts as no folder.
        entries.push_back({name, it->is_directory(type_ec)});
    }
    if (error) *error = ec;
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

std::string UnopenedFileText(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsSeparator(path.back())) path.push_back('/');
    path.append(name);
    const std::string shown = platform::NativeSeparators(path);
    if (path.size() > DiskItem::kMaxPath)
        return shown + ": the path is longer than the " + std::to_string(DiskItem::kMaxPath) +
               " characters a path may have";
    const fs::path found = platform::ResolvePathNoCase(fs::path(shown));
    std::error_code ec;
    const fs::file_status status = fs::status(found, ec);
    if (fs::is_directory(status)) return shown + ": it is a folder, not a file";
    // Tested before ec, which a missing file may set as well; the probe of the parent then tells a
    // missing file from a folder that cannot be read.
    if (status.type() == fs::file_type::not_found) {
        std::error_code folder_ec;
        const fs::path parent = found.parent_path().empty() ? fs::path(".") : found.parent_path();
        fs::directory_iterator probe(parent, folder_ec);
        if (folder_ec) return shown + ": its folder cannot be read (" + folder_ec.message() + ")";
        return shown + ": there is no such file";
    }
    if (ec) return shown + ": " + ec.message();
    if (!fs::is_regular_file(status)) return shown + ": it is no ordinary file";
    // There, but not to be read: the system says why.
    errno = 0;
    // Opened again only to get errno. If it opens this time there is no system reason to give,
    // hence the general text.
    if (std::FILE* f = std::fopen(found.c_str(), "rb")) {
        std::fclose(f);
        return shown + ": it cannot be read";
    }
    return shown + ": " + std::error_code(errno, std::generic_category()).message();
}

std::string UnopenedMasterText(std::string_view folder) {
    return UnopenedFileText(folder, "MASTER") + "; the folder's securities are listed in it";
}

std::string NameWithoutExtension(std::string_view name) {
    // Cuts at the first dot, while ExtensionOf starts from the last: "AB.C.DTA" gives "AB" here
    // and "DTA" there.
    return std::string(name.substr(0, std::min(name.find('.'), name.size())));
}

std::string ExtensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot - 1 > 3) return {};
    return std::string(name.substr(dot + 1));
}

}  // namespace mkt
