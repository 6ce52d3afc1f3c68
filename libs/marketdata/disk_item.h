// disk_item.h — paths, binary and text streams and folder listings shared by
// the readers. Vendors name their files and folders in any case and store
// paths with backslashes; every open here resolves the path without regard to
// case and accepts either separator. A path is at most 255 characters, as the
// vendors' own programs allow; a longer one is refused, never cut.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace mkt {

// A path being built: a folder, a name appended, a folder cut off.
class DiskItem {
public:
    static constexpr size_t kMaxPath = 255;
    static constexpr size_t kBufferSize = 64 * 1024;

    const std::string& Path() const noexcept { return path_; }
    bool SetPath(std::string_view text);
    // Adds a separator unless the path is empty or ends with one, then the name;
    // false (path unchanged) when the result would be too long.
    bool AppendName(std::string_view name);
    bool AppendText(std::string_view text);
    bool AppendExtension(std::string_view extension);
    // Removes the last component: "/data/csi" becomes "/data", "/data" becomes "/".
    // False when nothing can be cut (a bare name, the root, a trailing separator).
    bool CutLastFolder();

protected:
    std::string path_;
};

bool IsSeparator(char c) noexcept;

// The path of the last file an open found missing or could not open (as the
// reader named it), so that a caller can say which file of an item failed;
// empty after ForgetUnopenedFile. One per thread.
const std::string& LastUnopenedFile() noexcept;
void ForgetUnopenedFile() noexcept;
// Notes a file a reader could not open by other means than a File (a
// library that read it for the reader).
void NoteUnopenedFile(const std::string& path);

// A file opened for reading on the path of its DiskItem. Reads go through a
// buffer of its own: the readers take records of a few bytes at a time.
class File : public DiskItem {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    // 0, or -3 when already open, -9 for an empty path, -2 when it cannot be opened
    // (missing, a folder, unreadable).
    int32_t OpenStream();
    // The path is the folder and, after a separator, the name; -9 for an empty name.
    int32_t OpenInFolder(std::string_view folder, std::string_view name);
    void Close() noexcept;
    bool IsOpen() const noexcept { return stream_ != nullptr; }

    // Bytes actually read (fewer at the end of the file).
    size_t Read(void* buffer, size_t size) noexcept;
    bool ReadExact(void* buffer, size_t size) noexcept { return Read(buffer, size) == size; }
    bool Seek(int64_t offset) noexcept;
    int64_t Length() noexcept;  // -1 when unknown
    int64_t Position() const noexcept { return buffer_start_ + static_cast<int64_t>(buffer_pos_); }
    int GetByte() noexcept {  // the next byte, or EOF
        if (buffer_pos_ == buffer_len_ && !Refill()) return EOF;
        return buffer_[buffer_pos_++];
    }
    int PeekByte() noexcept {  // the next byte, left to be read, or EOF
        const int c = GetByte();
        if (c != EOF) --buffer_pos_;
        return c;
    }
    // The bytes read ahead and not yet taken, refilled when none are left;
    // empty at the end of the file. Valid until the next read or seek.
    std::string_view Ahead() noexcept {
        if (buffer_pos_ == buffer_len_ && !Refill()) return {};
        return {reinterpret_cast<const char*>(buffer_.data()) + buffer_pos_, buffer_len_ - buffer_pos_};
    }
    void Take(size_t count) noexcept { buffer_pos_ += count < buffer_len_ - buffer_pos_ ? count : buffer_len_ - buffer_pos_; }
    // Gives back the byte GetByte just returned.
    void UngetByte() noexcept {
        if (buffer_pos_ > 0) --buffer_pos_;
    }

private:
    bool Refill() noexcept;

    std::FILE* stream_ = nullptr;
    std::vector<uint8_t> buffer_;
    size_t buffer_pos_ = 0;
    size_t buffer_len_ = 0;
    int64_t buffer_start_ = 0;  // file offset of buffer_[0]
};

// A text file read line by line. A byte-order mark at its start and line
// ends (LF or CR LF) are dropped, empty lines are passed over and a line
// longer than the limit is cut to it.
class TextFile : public File {
public:
    bool ReadLine(std::string& line, size_t max_length = 255);
};

// The entries of a folder that match a mask such as "*.dta" or "*.tt?", without
// regard to case, sorted by name so every listing is repeatable. A folder
// that cannot be listed (missing, no folder, unreadable) gives the entries
// read before the failure, and `error`, when given, says why; an empty mask
// matches no entry, but the folder is still tried.
struct DirEntry {
    std::string name;
    bool is_folder = false;
};
std::vector<DirEntry> ListDirectory(std::string_view folder, std::string_view mask,
                                    std::error_code* error = nullptr);

// Why the file `name` of `folder` could not be opened for reading, for the
// user: "<path>: there is no such file", "... its folder cannot be read
// (<the system's reason>)", "... it is a folder, not a file", "... the path
// is longer than the 255 characters a path may have", or the system's reason.
std::string UnopenedFileText(std::string_view folder, std::string_view name);
// The same for the MASTER of a folder whose securities it lists, as every
// reader of such a folder tells it: "<path>: there is no such file; the
// folder's securities are listed in it".
std::string UnopenedMasterText(std::string_view folder);
bool MatchesMask(std::string_view name, std::string_view mask) noexcept;

// The name up to its first "."; the text after the last "." (empty when that is
// longer than three characters or there is no ".").
std::string NameWithoutExtension(std::string_view name);
std::string ExtensionOf(std::string_view name);

}  // namespace mkt
