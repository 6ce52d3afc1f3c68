// chart_capture.h — a chart window's picture: the capture (the window's
// client area with a caption band on top, a credit line and a frame), where
// it goes (a GIF or bitmap file, an FTP upload, an e-mail, a printed page),
// and the dialogs it asks through. The dialogs are the shell's: it fills
// the slots below at start-up; an empty slot logs "<name> is not built yet".
#pragma once
#include "shell/base/pending_forms.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <string>

class QPainter;

// What the "Capture or Print" dialog chose.
enum TCaptureFormat : int { kCapturePrint = 0, kCaptureGif = 1, kCaptureBitmap = 2 };
struct TCaptureChoice {
    int format = kCaptureGif;
    bool ftp = false;
    int width = 0;                 // the picture's size: client width, and
    int height = 0;                // client height + caption height + 15
};

struct TCaptureDialogs {
    // "Capture or Print" given the current size and the largest the screen
    // can show the window at; none when cancelled.
    TPendingCall<std::optional<TCaptureChoice>(QWidget* owner, int width, int height, int largest_width,
                                               int largest_height)>
        Setup{"Capture or Print"};
    // "Upload File" with the file's bytes and its name on the server.
    TPendingCall<void(QWidget* owner, const QByteArray& data, const std::string& name)> Upload{"Upload File"};
    // "Email" with the picture and the attachment's name.
    TPendingCall<void(QWidget* owner, const QImage& picture, const std::string& name)> Email{"Email"};
    // The print dialog, then the picture printed alone on a page.
    TPendingCall<void(QWidget* owner, const QImage& picture)> Print{"Print"};
};
TCaptureDialogs& CaptureDialogs();

// The capture picture of a client area: as wide as it, the caption band of
// `caption_height` on top, then the client, then 15 pixels holding the
// credit line; a black frame round it all. `title_bar` (the window's own
// title bar, `caption_height` high) fills the band; without one the band
// holds `caption` centred in bold with a black line under it.
QImage ComposeCapture(const QImage& client, const QImage* title_bar, const QString& caption, int caption_height);

// Writes the picture as a bitmap file; a failed write keeps a file already
// there and gives the reason in `error` when given.
bool SaveBitmapAsBmp(const QImage& picture, const std::string& path, std::string* error = nullptr);

// Writes a capture to its file, as a GIF or a bitmap; a failure is shown to
// the user with the reason the system gave ("An error occurred saving: ").
bool SaveCaptureFile(const QImage& picture, const std::string& path, bool gif);

// Prints the picture alone, centred across the painter's page, at the
// capture print scale.
void PrintCapturePicture(QPainter& painter, const QRect& page, const QImage& picture);
