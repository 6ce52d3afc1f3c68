// capture_setup_form.h — the two dialogs before a capture: "Capture or
// Print" (print, GIF or bitmap; to a file or by FTP; the window size) and
// "Window Size" (width and height, with the sizes used before, kept in
// QV.INI [CaptureSize] under keys "1", "2", ... as "%d x %d").
#pragma once
#include "core/ui/number_field.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The largest side of a picture when the screen's is not known.
inline constexpr int kLargestCaptureSide = 99999;

class TsnapshotSetupForm : public QDialog {
public:
    explicit TsnapshotSetupForm(QWidget* owner = nullptr);

    // The largest size "Window Size" takes (what the screen can show).
    void SetLargestSize(int width, int height) {
        largest_width_ = width;
        largest_height_ = height;
    }
    // Shows the form modally with the current size: 1 capture, 2 cancel.
    int Execute(int width, int height);
    int Format() const { return format_; }       // 0 print, 1 GIF, 2 bitmap
    bool IsFTPSelected() const;
    int CaptureWidth() const { return width_; }
    int CaptureHeight() const { return height_; }

private:
    void FormatChanged();
    void WindowSizeClick();
    void ShowSizeMessage(const char* pattern);

    QComboBox* format_list_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* credits_ = nullptr;
    QRadioButton* file_choice_ = nullptr;
    QRadioButton* ftp_choice_ = nullptr;
    QString size_message_;
    int format_ = 1;
    int width_ = 0;
    int height_ = 0;
    int largest_width_ = kLargestCaptureSide;
    int largest_height_ = kLargestCaptureSide;
};

class TGetWindowSizeForm : public QDialog {
public:
    explicit TGetWindowSizeForm(QWidget* owner = nullptr);

    // Width and height above these are refused, naming the field.
    void SetLargestSize(int width, int height);
    // Shows the form modally with the size in its fields: 1 OK, 2 cancel.
    int Execute(int width, int height);
    // The fields' texts as whole numbers; -1 for a text that is no number.
    int EnteredWidth() const;
    int EnteredHeight() const;

private:
    void SizeChosen();
    void UpdateOk();
    void OkClick();

    QListWidget* sizes_ = nullptr;
    TNumberField* width_edit_ = nullptr;
    TNumberField* height_edit_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The sizes kept in [CaptureSize], from key "1" to the first missing key.
std::vector<std::string> ReadCaptureSizes();
