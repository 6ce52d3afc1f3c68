// byte_source.h — random access to the bytes of a tick file, either an open
// file or a buffer in memory (the fuzz target and the tests feed buffers).
// Every read is bounds-checked: a read past the end fails and reads nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tmtick {

class TByteSource {
public:
    virtual ~TByteSource() = default;
    // Fills dst with n bytes from offset; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, void* dst, size_t n) = 0;
};

class TMemorySource final : public TByteSource {
public:
    TMemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ReadAt(uint64_t offset, void* dst, size_t n) override;

private:
    const uint8_t* data_;
    size_t size_;
};

class TFileSource final : public TByteSource {
public:
    // Opens read-only; null when the file cannot be opened.
    static std::unique_ptr<TFileSource> Open(const std::string& native_path);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;
    bool ReadAt(uint64_t offset, void* dst, size_t n) override;

private:
    explicit TFileSource(std::FILE* f) : file_(f) {}
    std::FILE* file_;
    uint64_t position_ = UINT64_MAX;  // where the stream stands, to skip needless seeks
};

}  // namespace tmtick
