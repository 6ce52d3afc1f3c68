// capture_setup_form.cpp — see capture_setup_form.h.
#include "shell/ui/capture_setup_form.h"

#include "core/ui/number_field.h"

#include "core/ini_access.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace {

constexpr int kCaptureHelpContext = 10011;
// Each key in this section holds one size. ReadCaptureSizes and TGetWindowSizeForm::OkClick must
// number the keys alike, because OkClick takes its next key from the length of the list that was
// read.
constexpr const char* kCaptureSizeSection = "CaptureSize";

// A trimmed text as a whole number; `def` when it is none.
int CaptureSizeNumber(const QString& text, int def) {
    const std::string t = Trim(text.toStdString());
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The number must fill the whole trimmed text. " 800 " gives 800, but "800px" stops at the p
    // and gives `def`, and so does a number too large for an int.
    return (ec == std::errc() && end == t.data() + t.size() && !t.empty()) ? value : def;
}

// The sides are joined with an "x" because SizeChosen splits a kept size there. OkClick compares
// this text exactly with the list, so another spacing here would store known sizes a second time.
std::string CaptureSizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::vector<std::string> ReadCaptureSizes() {
    std::vector<std::string> sizes;
    const std::string ini = GetMainIniName();
    for (int key = 1;; ++key) {
        const std::string value = ReadIniString(ini, kCaptureSizeSection, std::to_string(key), "\x01");
        // The default "\x01" stands for a missing key, so a key with an empty value stays in the
        // list and does not end it. The first gap does end it: with keys 1, 2 and 4 only two sizes
        // are returned.
        if (value == "\x01") break;
        sizes.push_back(value);
    }
    return sizes;
}

// ---- "Capture or Print" ----

TsnapshotSetupForm::TsnapshotSetupForm(QWidget* owner) : QDialog(owner, Qt::Tool) {
    setObjectName("snapshotSetupForm");
    setWindowTitle("Capture or Print");
    format_list_ = new QComboBox(this);
    format_list_->setObjectName("FormatComboBox");
    format_list_->addItems({"Print", "GIF", "Bitmap"});
    format_list_->setCurrentIndex(1);
    file_choice_ = new QRadioButton("File", this);
    file_choice_->setObjectName("FileRadioButton");
    file_choice_->setChecked(true);
    ftp_choice_ = new QRadioButton("FTP", this);
    ftp_choice_->setObjectName("FTPRadioButton");
    credits_ = MakeDialogButton(this, "Credits", "CreditsButton");
    message_ = new QLabel(this);
    message_->setObjectName("MessageLabel");
    message_->setWordWrap(true);
    message_->setMinimumWidth(260);
    auto* size_button = MakeDialogButton(this, "Window Size...", "WindowSizeButton");
    auto* capture = new QPushButton("&Capture", this);
    capture->setObjectName("CaptureButton");
    capture->setDefault(true);
    auto* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    auto* help = MakeDialogButton(this, "Help", "HelpButton");

    auto* choices = new QHBoxLayout;
    choices->addWidget(format_list_);
    choices->addWidget(file_choice_);
    choices->addWidget(ftp_choice_);
    choices->addWidget(credits_);
    choices->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(size_button);
    buttons->addStretch();
    buttons->addWidget(capture);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(message_);
    layout->addLayout(buttons);

    connect(format_list_, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    // Held down, the button shows the notice; released, the size again.
    connect(credits_, &QPushButton::pressed, this, [this] {
        message_->setText("GIF and Graphics Interchange Format are trademarks of their owners.");
    });
    connect(credits_, &QPushButton::released, this, [this] { message_->setText(size_message_); });
    connect(size_button, &QPushButton::clicked, this, [this] { WindowSizeClick(); });
    connect(capture, &QPushButton::clicked, this, [this] {
        const int index = format_list_->currentIndex();
        // The format is stored only here, so Cancel leaves the earlier one in place. No selection
        // (-1) counts as Print.
        format_ = index <= 0 ? 0 : index == 1 ? 1 : 2;
        done(1);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kCaptureHelpContext); });
    // GIF was selected before the signal was connected, so the first visibility has to be set by
    // this direct call.
    FormatChanged();
}

// Hiding the radio button for Print does not uncheck it. This can still be true when Format() is
// 0, so a caller should look at Format() first.
bool TsnapshotSetupForm::IsFTPSelected() const { return ftp_choice_->isChecked(); }

void TsnapshotSetupForm::FormatChanged() {
    const int index = format_list_->currentIndex();
    credits_->setVisible(index == 1);
    file_choice_->setVisible(index == 1 || index == 2);
    ftp_choice_->setVisible(index == 1 || index == 2);
}

// `pattern` must hold exactly two %d, width first. The text is also kept in size_message_, because
// releasing the Credits button puts it back.
void TsnapshotSetupForm::ShowSizeMessage(const char* pattern) {
    size_message_ = QString::asprintf(pattern, width_, height_);
    message_->setText(size_message_);
}

int TsnapshotSetupForm::Execute(int width, int height) {
    width_ = width;
    height_ = height;
    ShowSizeMessage("Window size is %d x %d. Do you want to proceed with capture?");
    const int result = exec();
    // Escape or the window's close box ends exec() with 0, which is reported as 2 like the Cancel
    // button.
    return result == 1 ? 1 : 2;
}

void TsnapshotSetupForm::WindowSizeClick() {
    TGetWindowSizeForm form(this);
    // The limits have to be in place before Execute shows the form, since the fields are checked
    // against them when Ok is pressed.
    form.SetLargestSize(largest_width_, largest_height_);
    // After a cancel the size and the message stay as they were.
    if (form.Execute(width_, height_) != 1) return;
    width_ = form.EnteredWidth();
    height_ = form.EnteredHeight();
    ShowSizeMessage("Window size change to %d x %d. Do you want to proceed with capture?");
}

// ---- "Window Size" ----

TGetWindowSizeForm::TGetWindowSizeForm(QWidget* owner) : QDialog(owner) {
    setObjectName("getWindowSizeForm");
    setWindowTitle("Window Size");
    sizes_ = new QListWidget(this);
    sizes_->setObjectName("SizeList");
    // Sizes in pixels, whole, above 0 and no larger than the screen can show.
    width_edit_ = new TNumberField(this, {1, kLargestCaptureSide, 0, std::nullopt, std::nullopt});
    width_edit_->setObjectName("WidthEdit");
    SetNumberFieldCaption(width_edit_, "Width");
    height_edit_ = new TNumberField(this, {1, kLargestCaptureSide, 0, std::nullopt, std::nullopt});
    height_edit_->setObjectName("HeightEdit");
    SetNumberFieldCaption(height_edit_, "Height");
    ok_ = MakeDialogButton(this, "Ok", "OkButton");
    auto* cancel = MakeDialogButton(this, "Cancel", "CancelButton");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Width", this), 0, 0);
    fields->addWidget(width_edit_, 0, 1);
    fields->addWidget(new QLabel("Height", this), 1, 0);
    fields->addWidget(height_edit_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Sizes used before", this));
    layout->addWidget(sizes_);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(sizes_, &QListWidget::currentRowChanged, this, [this] { SizeChosen(); });
    connect(width_edit_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(height_edit_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TGetWindowSizeForm::SetLargestSize(int width, int height) {
    // The upper end is kept at 1 or more so that the range never turns round: a width of 0 gives
    // 1..1.
    width_edit_->SetRange(1, std::max(width, 1));
    height_edit_->SetRange(1, std::max(height, 1));
}

int TGetWindowSizeForm::Execute(int width, int height) {
    sizes_->clear();
    for (const std::string& s : ReadCaptureSizes()) sizes_->addItem(QString::fromStdString(s));
    // The fields are filled after the list, so a row change while the list is rebuilt cannot
    // replace the size passed in.
    width_edit_->setText(QString::number(width));
    height_edit_->setText(QString::number(height));
    UpdateOk();
    return exec() == 1 ? 1 : 2;
}

int TGetWindowSizeForm::EnteredWidth() const { return CaptureSizeNumber(width_edit_->text(), -1); }
int TGetWindowSizeForm::EnteredHeight() const { return CaptureSizeNumber(height_edit_->text(), -1); }

void TGetWindowSizeForm::SizeChosen() {
    QListWidgetItem* item = sizes_->currentItem();
    // Clearing the list can report a row change with no current item.
    if (!item) return;
    // "800 x 600" is cut at the x into two sides, and CaptureSizeNumber drops the blanks around
    // each before reading 800 and 600.
    const std::vector<std::string> parts = SplitText(item->text().toStdString(), "x");
    if (parts.size() < 2) return;
    // A side that is no number leaves its field as it was.
    const int w = CaptureSizeNumber(QString::fromStdString(parts[0]), -1);
    const int h = CaptureSizeNumber(QString::fromStdString(parts[1]), -1);
    if (w != -1) width_edit_->setText(QString::number(w));
    if (h != -1) height_edit_->setText(QString::number(h));
}

// OK stays enabled: a size that is none is refused by name when it is pressed.
void TGetWindowSizeForm::UpdateOk() { ok_->setEnabled(true); }

void TGetWindowSizeForm::OkClick() {
    // A refused field leaves the dialog open and nothing is written.
    if (!CheckNumberFields(this)) return;
    // The text is rebuilt from the numbers, so "0800" typed as the width is compared and stored as
    // 800.
    const std::string text = CaptureSizeText(EnteredWidth(), EnteredHeight());
    // The list mirrors the unbroken run of keys from 1, so count + 1 is the first free key: three
    // sizes put the new one under "4". A size already listed is not written again, though it is
    // still accepted.
    if (sizes_->findItems(QString::fromStdString(text), Qt::MatchExactly).isEmpty())
        WriteIniString(GetMainIniName(), kCaptureSizeSection, std::to_string(sizes_->count() + 1), text);
    done(1);
}
