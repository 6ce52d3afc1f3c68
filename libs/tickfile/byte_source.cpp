// byte_source.cpp — see byte_source.h.
#include "libs/tickfile/byte_source.h"

#include <cstring>

namespace tmtick {

bool TMemorySource::ReadAt(uint64_t offset, void* dst, size_t n) {
    // Subtracting avoids the wrap that offset + n could suffer; the first test keeps the
    // subtraction from going below zero. With size 100 and offset 90, n = 20 fails because only 10
    // bytes remain.
    if (offset > size_ || n > size_ - offset) return false;
    if (n) std::memcpy(dst, data_ + offset, n);
    return true;
}

std::unique_ptr<TFileSource> TFileSource::Open(const std::string& native_path) {
    std::FILE* f = std::fopen(native_path.c_str(), "rb");
    if (!f) return nullptr;
    return std::unique_ptr<TFileSource>(new TFileSource(f));
}

TFileSource::~TFileSource() { std::fclose(file_); }

bool TFileSource::ReadAt(uint64_t offset, void* dst, size_t n) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    if (position_ != offset) {
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
            // After a failure the stream's place is unknown. This value equals no offset accepted
            // above, so the next read must seek.
            position_ = UINT64_MAX;
            return false;
        }
    }
    const size_t got = n ? std::fread(dst, 1, n, file_) : 0;
    if (got != n) {
        position_ = UINT64_MAX;
        std::clearerr(file_);
        return false;
    }
    position_ = offset + n;
    return true;
}

}  // namespace tmtick
