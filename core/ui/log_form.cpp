// log_form.cpp — see log_form.h.
#include "core/ui/log_form.h"

#include "core/ini_access.h"
#include "core/ui/action_buttons.h"
#include "core/ui/tool_window_places.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows log messages as coloured, time-stamped lines in a window whose Close button only hides it,
// so the lines stay. Each message goes through AddLine, which empties an overfull log, appends the
// text at the end, opens the window if asked and scrolls down. Changes of the text or of what can
// be copied lead to UpdateActions, which enables the two commands. The pinned state is read from
// the ini file at the start, kept in stay_on_top_ and written back at each press of the pin.
constexpr int kMaxLines = 500;

// A level without a case of its own comes out black, so an unknown one is still shown as a plain
// line.
QColor LevelColor(int level) {
    switch (level) {
        case kLogError: return QColor(0xFF, 0x00, 0x00);  // red
        case kLogDebug: return QColor(0x80, 0x00, 0x00);  // maroon
        case kLogTrace: return QColor(0xC0, 0xC0, 0xC0);  // silver
        default: return QColor(0x00, 0x00, 0x00);         // black
    }
}

QString TimeStamp() {
    const QLocale locale = QLocale::system();
    return locale.toString(QDateTime::currentDateTime(), locale.dateFormat(QLocale::ShortFormat) + " " +
                                                             locale.timeFormat(QLocale::LongFormat));
}

}  // namespace

TLogForm::TLogForm(QWidget* parent) : TLogForm(QCoreApplication::arguments(), parent) {}

TLogForm::TLogForm(const QStringList& arguments, QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("QV Log");
    // A message can open the window while the user types elsewhere; this leaves the keyboard where
    // it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(560, 300);

    clear_button_ = new QPushButton(ClearLogAction.text(), this);
    copy_button_ = new QPushButton(CopyAction.text(), this);
    close_button_ = new QPushButton("Close", this);
    pin_button_ = new QToolButton(this);
    pin_button_->setCheckable(true);
    pin_button_->setText("Pin");
    pin_button_->setToolTip("If Down, this window will stay on top");
    log_text_ = new QTextEdit(this);
    log_text_->setReadOnly(true);
    // A long line (a file name at the end of a message) is read whole
    // without scrolling: lines wrap at the window's edge, inside a word too.
    log_text_->setLineWrapMode(QTextEdit::WidgetWidth);
    log_text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    log_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_text_->setObjectName("LogText");
    clear_button_->setObjectName("ClearButton");
    copy_button_->setObjectName("CopyButton");
    close_button_->setObjectName("CloseButton");
    pin_button_->setObjectName("PinButton");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear_button_);
    buttons->addWidget(copy_button_);
    buttons->addStretch();
    buttons->addWidget(pin_button_);
    buttons->addWidget(close_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(log_text_);

    connect(&ClearLogAction, &QAction::triggered, this, &TLogForm::ClearLogActionExecute);
    connect(&CopyAction, &QAction::triggered, this, &TLogForm::CopyActionExecute);
    ShowAction(clear_button_, &ClearLogAction);
    ShowAction(copy_button_, &CopyAction);
    connect(close_button_, &QPushButton::clicked, this, &TLogForm::CloseButtonClick);
    connect(pin_button_, &QToolButton::clicked, this, &TLogForm::PinButtonClick);
    connect(log_text_, &QTextEdit::textChanged, this, &TLogForm::UpdateActions);
    connect(log_text_, &QTextEdit::copyAvailable, this, &TLogForm::UpdateActions);
    addAction(&ClearLogAction);
    addAction(&CopyAction);

    // Needs pin_button_ to exist already. UpdateActions then starts with both commands disabled,
    // since the log is still empty.
    FormCreate(arguments);
    UpdateActions();
}

void TLogForm::FormCreate(const QStringList& arguments) {
    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    std::vector<const char*> argv;
    // Taken only once args is filled: growing that vector could move its strings and leave these
    // pointers dangling.
    for (const auto& a : args) argv.push_back(a.c_str());
    SetDebugMode(HasDebugArgument(static_cast<int>(argv.size()), argv.data()));

    stay_on_top_ = ReadMainIniBool("log", "stayOnTop", true);
    pin_button_->setChecked(stay_on_top_);
    ApplyStayOnTop();
}

int TLogForm::LineCount() const {
    const QTextDocument* doc = log_text_->document();
    // An empty document still has one block, so it has to be counted as 0 separately.
    return doc->isEmpty() ? 0 : doc->blockCount();
}

void TLogForm::AddLine(int level, std::string_view text, bool show) {
    // Checked before the new text goes in: a log of 500 lines still takes one more, while one of
    // 501 is emptied and the new message stands alone.
    if (LineCount() > kMaxLines) log_text_->clear();
    // A cursor apart from the widget's own, so that adding a line does not undo a selection the
    // user made.
    QTextCursor cursor(log_text_->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(LevelColor(level));
    if (!log_text_->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(TimeStamp() + '\t' + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                      format);
    // New text the user types or pastes (none: read-only) would be black again.
    log_text_->setTextColor(Qt::black);
    if (show) {
        this->show();
        raise();
    }
    ShowNewestLine();
}

void TLogForm::showEvent(QShowEvent* event) {
    // Opening, it comes over the main window, clear of the buttons of the
    // dialog the user is in (the notice is often about that dialog's work).
    if (!event->spontaneous()) PlaceOverMainWindow(this);
    QWidget::showEvent(event);
    // Repeated here because the wrapping width, and with it the scroll range, may settle only when
    // the window is shown.
    ShowNewestLine();
}

void TLogForm::ShowNewestLine() {
    log_text_->verticalScrollBar()->setValue(log_text_->verticalScrollBar()->maximum());
}

void TLogForm::UpdateActions() {
    ClearLogAction.setEnabled(!log_text_->document()->isEmpty());
    CopyAction.setEnabled(log_text_->textCursor().hasSelection());
}

void TLogForm::ClearLogActionExecute() { log_text_->clear(); }

void TLogForm::CopyActionExecute() { log_text_->copy(); }

void TLogForm::CloseButtonClick() { hide(); }

void TLogForm::PinButtonClick() {
    // The press has already flipped the checkable button; flipping the field keeps both in step
    // because FormCreate set them equal. setChecked does not emit clicked, so this slot is not run
    // again.
    stay_on_top_ = !stay_on_top_;
    pin_button_->setChecked(stay_on_top_);
    WriteMainIniBool("log", "stayOnTop", stay_on_top_);
    ApplyStayOnTop();
}

void TLogForm::ApplyStayOnTop() {
    // Read before the flag changes, since afterwards it would be false. The show below passes
    // through showEvent again, and so through the placing too.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, stay_on_top_);
    if (visible) show();  // changing the flags hides a shown window
}
