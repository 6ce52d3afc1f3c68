// gif_writer.h — writing a picture (a chart capture) as a GIF image. Pictures
// of at most 256 colours keep every pixel exactly; richer ones are reduced to
// a 256-colour palette first. Transparency is not kept.
#pragma once
#include <QImage>
#include <string>

class QIODevice;

// Writes the picture to the file; true on success, false on any error (an
// empty picture, a folder that cannot be written), with the reason in
// `error` when given. A failed write leaves a file already there as it was.
bool SaveBitmapAsGif(const QImage& bitmap, const std::string& file_name, std::string* error = nullptr);
// Writes the picture to an open device (a buffer for a mail attachment).
bool SaveBitmapAsGifStream(const QImage& bitmap, QIODevice& stream);
