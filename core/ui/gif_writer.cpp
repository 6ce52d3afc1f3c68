// gif_writer.cpp — GIF encoding through giflib.
#include "core/ui/gif_writer.h"
#include "platform/file_replace.h"

#include <gif_lib.h>

#include <QIODevice>
#include <QBuffer>

#include <unordered_map>
#include <vector>

namespace {

// Turns a picture into palette indices and writes them as a single-image GIF through giflib. The
// exact palette is tried first, and giflib's quantizer takes over when there are more than 256
// colours. The encoder writes to any open QIODevice through a callback; saving to a file encodes
// into a memory buffer first and replaces the target only when the whole GIF was made.
struct TIndexedPicture {
    std::vector<GifColorType> palette;
    std::vector<GifByteType> pixels;  // one palette index per pixel, row by row
};

// The picture's own colours when there are at most 256; empty otherwise.
bool ExactPalette(const QImage& rgb, TIndexedPicture& out) {
    std::unordered_map<QRgb, GifByteType> index;
    out.pixels.resize(static_cast<size_t>(rgb.width()) * static_cast<size_t>(rgb.height()));
    size_t p = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The alpha byte is masked off, so that pixels are compared by red, green and blue
            // alone.
            const QRgb c = line[x] & 0xFFFFFFu;
            auto it = index.find(c);
            if (it == index.end()) {
                // Tested before adding, so the 257th colour ends the attempt and an index never
                // passes 255, the most a byte holds. The palette and pixels filled so far are left
                // in `out`.
                if (index.size() == 256) return false;
                // The map's size before the insertion is the new index: the first colour gets 0,
                // the second 1. The palette grows in the same step, so palette[index] is that
                // colour.
                it = index.emplace(c, static_cast<GifByteType>(index.size())).first;
                out.palette.push_back({static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                       static_cast<GifByteType>(qBlue(c))});
            }
            out.pixels[p++] = it->second;
        }
    }
    return true;
}

// Splits the picture into separate red, green and blue planes, the form GifQuantizeBuffer takes,
// and lets it choose the colours and fill in the index of each pixel.
bool QuantizedPalette(const QImage& rgb, TIndexedPicture& out) {
    const size_t n = static_cast<size_t>(rgb.width()) * static_cast<size_t>(rgb.height());
    std::vector<GifByteType> r(n), g(n), b(n);
    size_t p = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x, ++p) {
            r[p] = static_cast<GifByteType>(qRed(line[x]));
            g[p] = static_cast<GifByteType>(qGreen(line[x]));
            b[p] = static_cast<GifByteType>(qBlue(line[x]));
        }
    }
    // Goes in as the most colours wanted and comes back as the number in the palette, which is
    // then cut to that length.
    int size = 256;
    out.palette.assign(256, GifColorType{0, 0, 0});
    out.pixels.assign(n, 0);
    if (GifQuantizeBuffer(static_cast<unsigned>(rgb.width()), static_cast<unsigned>(rgb.height()), &size, r.data(),
                          g.data(), b.data(), out.pixels.data(), out.palette.data()) != GIF_OK)
        return false;
    out.palette.resize(static_cast<size_t>(size));
    return true;
}

// giflib's output callback: UserData is the device pointer given to EGifOpen. The result is the
// count of bytes the device took, or -1 when its write failed.
int WriteToDevice(GifFileType* gif, const GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return static_cast<int>(device->write(reinterpret_cast<const char*>(data), length));
}

}  // namespace

bool SaveBitmapAsGifStream(const QImage& bitmap, QIODevice& stream) {
    // GIF stores width and height in 16 bits each, hence the limit of 65535. The device must
    // already be open for writing.
    if (bitmap.isNull() || bitmap.width() > 0xFFFF || bitmap.height() > 0xFFFF || !stream.isWritable())
        return false;
    // Four bytes per pixel, so that both palette functions can read a scan line as QRgb values.
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    TIndexedPicture picture;
    if (!ExactPalette(rgb, picture)) {
        // Drops what the exact attempt left behind before it gave up.
        picture = {};
        if (!QuantizedPalette(rgb, picture)) return false;
    }
    // A colour map holds a power of two entries, at least 2.
    const int depth = std::max(1, GifBitSize(static_cast<int>(picture.palette.size())));
    // Five colours give depth 3 and a map of 8 entries. The three added black ones are used by no
    // pixel.
    picture.palette.resize(size_t{1} << depth, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(1 << depth, picture.palette.data());
    if (!map) return false;

    int error = 0;
    GifFileType* gif = EGifOpen(&stream, WriteToDevice, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    // The map is written as the global one; the image passes no map of its own and so uses it.
    bool ok = EGifPutScreenDesc(gif, rgb.width(), rgb.height(), depth, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < rgb.height(); ++y)
        ok = EGifPutLine(gif, picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(rgb.width()),
                         rgb.width()) == GIF_OK;
    // Closing is done after a failed write too, since it releases `gif`. It also writes the end of
    // the stream, so its failure fails the whole save.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    return ok;
}

bool SaveBitmapAsGif(const QImage& bitmap, const std::string& file_name, std::string* error) {
    // Made whole in memory, then put in the target's place in one step.
    QBuffer buffer;
    // Must be opened first, as SaveBitmapAsGifStream refuses a device that is not writable.
    buffer.open(QIODevice::WriteOnly);
    if (!SaveBitmapAsGifStream(bitmap, buffer)) {
        if (error) *error = bitmap.isNull() ? "there is no picture" : "the picture could not be made into a GIF";
        return false;
    }
    const QByteArray& bytes = buffer.data();
    return platform::ReplaceFileContents(
        file_name, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}
