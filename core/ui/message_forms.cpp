// message_forms.cpp — see message_forms.h.
#include "core/ui/message_forms.h"

#include "core/ui/desktop_open.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kClientWidth = 360;   // the least width of a box
constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 10;
constexpr int kTextSpare = 2 * kMargin + 24;   // the client width around the message
constexpr int kScreenSpare = 40;               // the screen's width beside a widest box (its frame)

// The widest message a box may show: the box grows up to the screen's width.
int MaxTextWidth() {
    const QScreen* screen = nullptr;
    if (const QWidget* active = QApplication::activeWindow()) screen = active->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() - kScreenSpare - kTextSpare : 0;
    return std::max(kClientWidth - kTextSpare, room);
}

// A run without a break point wider than the room (a long file name) is
// let break anywhere, so that the whole of it is read rather than its middle.
QString BreakableAnywhere(const QString& text, const QFontMetrics& metrics, int room) {
    static const QChar kBreak(0x200B);   // zero width space: a break point that shows nothing
    QString out;
    QString run;
    const auto flush = [&] {
        if (metrics.horizontalAdvance(run) > room)
            for (qsizetype i = 0; i < run.size(); ++i) {
                out += run[i];
                if (i + 1 < run.size() && !run[i].isHighSurrogate()) out += kBreak;
            }
        else
            out += run;
        run.clear();
    };
    for (const QChar ch : text) {
        if (ch.isSpace()) {
            flush();
            out += ch;
        } else {
            run += ch;
        }
    }
    flush();
    return out;
}

// The arrow cursor while a box is up; the cursor before it comes back even
// when an exception passes through.
class TArrowCursor {
public:
    TArrowCursor() {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        QCoreApplication::processEvents();
    }
    ~TArrowCursor() {
        QGuiApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }
    TArrowCursor(const TArrowCursor&) = delete;
    TArrowCursor& operator=(const TArrowCursor&) = delete;
};

// Window flags of a plain box: a title and no system menu, minimize or
// maximize button. A window manager offers a close box all the same (told
// nothing, it offers every button), so the box asks for one and gives it
// the safe answer.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QLabel* MakeMessageLabel(const QString& message, QWidget* parent) {
    // Message texts break lines with a line feed and a carriage return; the
    // label needs only the line feed.
    QString text = message;
    text.replace("\n\r", "\n").remove('\r');
    auto* label = new QLabel(parent);
    label->setObjectName("MessageLabel");
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: navy;");
    label->setTextFormat(Qt::PlainText);
    // As wide as its longest line (a wrapping label's own hint is narrower
    // and would leave a lone word on a line of its own), at most the
    // screen's room; the box widens with it.
    const QFontMetrics metrics = label->fontMetrics();
    const int room = MaxTextWidth();
    int natural = 0;
    for (const QString& line : text.split('\n')) natural = std::max(natural, metrics.horizontalAdvance(line));
    const int width = std::min(natural + 4, room);
    label->setText(natural + 4 > room ? BreakableAnywhere(text, metrics, room - 4) : text);
    label->resize(width, label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height());
    return label;
}

// The client width of a box: 360 pixels, wider for a wider message.
int ClientWidthFor(const QLabel* label) { return std::max(kClientWidth, label->width() + kTextSpare); }

QFrame* MakeBevel(QWidget* parent, const QLabel* label, int extra_height) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(kMargin, kMargin, ClientWidthFor(label) - 2 * kMargin,
                       std::max(64, label->height() + 24 + extra_height));
    bevel->lower();
    return bevel;
}

// The message label centred inside the bevel, halves truncated toward zero.
void CentreInBevel(QLabel* label, const QFrame* bevel) {
    label->move(bevel->x() + (bevel->width() - label->width()) / 2,
                bevel->y() + (bevel->height() - label->height()) / 2);
}

// Centred on the program's active window when there is one.
void CentreOnActiveWindow(QWidget* box) {
    QWidget* main = QApplication::activeWindow();
    if (main && main != box) box->move(main->frameGeometry().center() - box->rect().center());
}

// A box the window manager minimizes comes straight back: hidden, it would
// leave the program waiting for an answer behind a window the user cannot
// see. Some window managers put a minimize button on every dialog.
void ComeBackWhenMinimized(QDialog* box, QEvent* event) {
    if (event->type() != QEvent::WindowStateChange || !(box->windowState() & Qt::WindowMinimized)) return;
    QTimer::singleShot(0, box, [box] {
        if (!box->isVisible()) return;
        box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
        box->show();
        box->raise();
        box->activateWindow();
    });
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const char* colour) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setStyleSheet(QString("color: %1;").arg(colour));
    b->resize(kButtonWidth, kButtonHeight);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- message box ----

TQVMessageBox::TQVMessageBox(const QString& message, const QString& link, QWidget* parent)
    : QDialog(parent, kBoxFlags) {
    setWindowTitle("Ostrand");
    MessageLabel = MakeMessageLabel(message, this);
    URLLabel = new QLabel(link, this);
    URLLabel->setObjectName("URLLabel");
    URLLabel->setTextFormat(Qt::PlainText);
    URLLabel->setStyleSheet("color: navy; text-decoration: underline;");
    URLLabel->setCursor(Qt::PointingHandCursor);
    URLLabel->setAlignment(Qt::AlignCenter);
    URLLabel->setVisible(!link.isEmpty());
    URLLabel->installEventFilter(this);
    Bevel1 = MakeBevel(this, MessageLabel, 0);
    const int client_width = ClientWidthFor(MessageLabel);
    int y = Bevel1->geometry().bottom() + 1 + kMargin;
    if (!link.isEmpty()) {
        URLLabel->setGeometry(kMargin, y, client_width - 2 * kMargin, URLLabel->sizeHint().height());
        y += URLLabel->height() + kMargin;
    }
    cmdOK = MakeButton(this, "cmdOK", "Ok", "black");
    cmdOK->setDefault(true);
    cmdOK->move((client_width - kButtonWidth) / 2, y);
    connect(cmdOK, &QPushButton::clicked, this, [this] { done(kMrOk); });
    setFixedSize(client_width, y + kButtonHeight + kMargin);
}

void TQVMessageBox::showEvent(QShowEvent* event) {
    CentreInBevel(MessageLabel, Bevel1);
    QDialog::showEvent(event);
}

void TQVMessageBox::reject() { done(kMrOk); }

void TQVMessageBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    ComeBackWhenMinimized(this, event);
}

bool TQVMessageBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == URLLabel && event->type() == QEvent::MouseButtonRelease) URLLabelClick();
    return QDialog::eventFilter(watched, event);
}

void TQVMessageBox::URLLabelClick() { OpenUrl(URLLabel->text()); }

void TQVMessageBox::Execute(const QString& message, const QString& link) {
    TArrowCursor arrow;
    TQVMessageBox box(message, link);
    CentreOnActiveWindow(&box);
    box.exec();
}

// ---- question dialog ----

TQVMessageDialogForm::TQVMessageDialogForm(const QString& message, uint16_t buttons, QWidget* parent)
    : QDialog(parent, kBoxFlags) {
    setWindowTitle("Quovane");
    MessageLabel = MakeMessageLabel(message, this);
    Bevel1 = MakeBevel(this, MessageLabel, 0);
    const int y = Bevel1->geometry().bottom() + 1 + kMargin;
    OKButton = MakeButton(this, "OKButton", "Ok", "#008000");
    YesButton = MakeButton(this, "YesButton", "&Yes", "#008000");
    NoButton = MakeButton(this, "NoButton", "&No", "black");
    CancelButton = MakeButton(this, "CancelButton", "&Cancel", "#800000");
    const struct { QPushButton* button; uint16_t bit; int result; } all[] = {
        {OKButton, kBtnOk, kMrOk}, {YesButton, kBtnYes, kMrYes}, {NoButton, kBtnNo, kMrNo},
        {CancelButton, kBtnCancel, kMrCancel}};
    const bool none = (buttons & (kBtnOk | kBtnYes | kBtnNo | kBtnCancel)) == 0;
    for (const auto& b : all) {
        b.button->move(b.button->x(), y);
        b.button->setVisible((buttons & b.bit) != 0 || (none && b.bit == kBtnOk));
        const int result = b.result;
        connect(b.button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    // Return gives the safe answer, the one that changes nothing, and the
    // keyboard starts on it; unless No would throw away what was just made.
    const int first = (buttons & kBtnYesByDefault) && (buttons & kBtnYes) ? kMrYes : SafeAnswer();
    for (const auto& b : all)
        if (b.result == first) {
            b.button->setDefault(true);
            b.button->setFocus(Qt::OtherFocusReason);
        }
    setFixedSize(ClientWidthFor(MessageLabel), y + kButtonHeight + kMargin);
}

void TQVMessageDialogForm::showEvent(QShowEvent* event) {
    CentreInBevel(MessageLabel, Bevel1);
    // The shown buttons in one row in creation order, as wide as OKButton and
    // 10 pixels apart, the row centred (halves truncated toward zero).
    QPushButton* order[] = {OKButton, YesButton, NoButton, CancelButton};
    int n = 0;
    for (auto* b : order) n += b->isVisibleTo(this) ? 1 : 0;
    const int w = OKButton->width();
    int left = (width() + kButtonGap - n * w - n * kButtonGap) / 2;
    for (auto* b : order) {
        if (!b->isVisibleTo(this)) continue;
        b->setGeometry(left, b->y(), w, b->height());
        left += w + kButtonGap;
    }
    QDialog::showEvent(event);
}

void TQVMessageDialogForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    ComeBackWhenMinimized(this, event);
}

void TQVMessageDialogForm::reject() {
    if (const int answer = SafeAnswer()) done(answer);
}

int TQVMessageDialogForm::SafeAnswer() const {
    if (CancelButton->isVisibleTo(this)) return kMrCancel;
    if (NoButton->isVisibleTo(this)) return kMrNo;
    if (OKButton->isVisibleTo(this)) return kMrOk;
    return 0;
}

void TQVMessageDialogForm::closeEvent(QCloseEvent* event) {
    const int answer = SafeAnswer();
    if (answer == 0 || !isVisible()) {
        event->ignore();
        return;
    }
    done(answer);
}

void TQVMessageDialogForm::keyPressEvent(QKeyEvent* event) {
    // The underlined letters answer without Alt too.
    const struct { int key; QPushButton* button; } letters[] = {
        {Qt::Key_Y, YesButton}, {Qt::Key_N, NoButton}, {Qt::Key_C, CancelButton}};
    if ((event->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == Qt::NoModifier)
        for (const auto& l : letters)
            if (event->key() == l.key && l.button->isVisibleTo(this)) {
                l.button->click();
                return;
            }
    QDialog::keyPressEvent(event);
}

int TQVMessageDialogForm::Execute(const QString& message, uint16_t buttons) {
    TArrowCursor arrow;
    TQVMessageDialogForm dialog(message, buttons);
    CentreOnActiveWindow(&dialog);
    return dialog.exec();
}

// ---- links and the prompt ----

void OpenUrl(const QString& target) {
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    const auto tell = [](int error) {
        TQVMessageBox::Execute(QString("Unabled to launch browser. Error code #%1").arg(error), QString());
    };
    if (!url.isValid() || target.trimmed().isEmpty() || (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))) {
        tell(2);  // nothing to open: the file is not found
        return;
    }
    // No program is associated with it, or none could open it: told when
    // the desktop answers, which may be after this returns.
    OpenWithDesktop(url, [tell](const std::string&) { tell(31); });
}

void TQtPrompt::ShowMessage(const std::string& text, const std::string& link) {
    TQVMessageBox::Execute(QString::fromStdString(text), QString::fromStdString(link));
}

int TQtPrompt::AskButtons(const std::string& text, uint16_t buttons) {
    return TQVMessageDialogForm::Execute(QString::fromStdString(text), buttons);
}
