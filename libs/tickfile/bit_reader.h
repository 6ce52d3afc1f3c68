// bit_reader.h — reads fields of up to 32 bits, least-significant bit first,
// from a byte buffer. A field that would reach past the buffer's end is not
// read: the reader reports the overrun and stays put, so a truncated or
// hostile stream can never make it touch memory outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tmtick {

class TBitReader {
public:
    TBitReader(const uint8_t* data, size_t size) noexcept : data_(data), size_(size), bits_(size * 8) {}

    // Reads n bits (0..32) into v; false when they are not all in the buffer.
    bool Read(int n, uint32_t& v) noexcept {
        if (n == 0) {
            v = 0;
            return true;
        }
        if (static_cast<uint64_t>(n) > bits_ - pos_) return false;
        const size_t byte = static_cast<size_t>(pos_ >> 3);
        const unsigned shift = static_cast<unsigned>(pos_ & 7);
        uint64_t word = 0;
        if (byte + 8 <= size_) {
            std::memcpy(&word, data_ + byte, 8);  // little-endian host
        } else {
            for (size_t i = 0; byte + i < size_; ++i) word |= static_cast<uint64_t>(data_[byte + i]) << (8 * i);
        }
        v = static_cast<uint32_t>((word >> shift) & ((uint64_t{1} << n) - 1));
        pos_ += static_cast<uint64_t>(n);
        return true;
    }

    uint64_t Position() const noexcept { return pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t bits_;
    uint64_t pos_ = 0;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bit reader loads little-endian words directly");

}  // namespace tmtick
