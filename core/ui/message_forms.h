// message_forms.h — the program's own modal message box (caption "Ostrand",
// a message, an optional link, "Ok") and its question dialog (caption
// "Quovane", up to four buttons Ok, Yes, No, Cancel in one centred row), both
// 360 pixels wide or wider for a longer message, up to the screen's width, and
// the prompt that puts model code's messages and questions on them.
#pragma once
#include "core/prompt.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TQVMessageBox : public QDialog {
    Q_OBJECT
public:
    TQVMessageBox(const QString& message, const QString& link, QWidget* parent = nullptr);

    // Shows the box modally with the arrow cursor and puts the previous cursor back.
    static void Execute(const QString& message, const QString& link);

    QFrame* Bevel1;
    QLabel* MessageLabel;
    QLabel* URLLabel;
    QPushButton* cmdOK;

public slots:
    void URLLabelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;  // Escape closes the box as Ok does
    void changeEvent(QEvent* event) override;  // minimized, it comes back
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TQVMessageDialogForm : public QDialog {
    Q_OBJECT
public:
    // Shows the buttons of the set (kBtnYes | kBtnNo | kBtnOk | kBtnCancel); a
    // set with none of them shows Ok, so the dialog can always be closed.
    TQVMessageDialogForm(const QString& message, uint16_t buttons, QWidget* parent = nullptr);

    // Shows the dialog modally with the arrow cursor; the modal result of the
    // button pressed (kMrOk, kMrCancel, kMrYes, kMrNo).
    static int Execute(const QString& message, uint16_t buttons);

    QFrame* Bevel1;
    QLabel* MessageLabel;
    QPushButton* OKButton;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape answers as the close box does: Cancel, else No, else Ok; nothing when no button is shown.
    void reject() override;
    void changeEvent(QEvent* event) override;  // minimized, it comes back
    // The window's close box gives the safe answer, the one that changes
    // nothing: Cancel, else No, else Ok.
    void closeEvent(QCloseEvent* event) override;
    // Y, N and C press Yes, No and Cancel while they are shown; Return
    // presses the default button: Yes for kBtnYesByDefault, else the button
    // of the safe answer.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int SafeAnswer() const;  // 0 when no button is shown
};

// Opens a web address or a document with the desktop's default program. A
// failure is told in the message box "Unabled to launch browser. Error code #n",
// when the desktop answers, which may be after this returns.
void OpenUrl(const QString& target);

// The prompt of the programs: messages in TQVMessageBox, questions in
// TQVMessageDialogForm. Installed for the life of the object.
class TQtPrompt final : public TPrompt {
public:
    TQtPrompt() : previous_(SetPrompt(this)) {}
    ~TQtPrompt() override { SetPrompt(previous_); }
    TQtPrompt(const TQtPrompt&) = delete;
    TQtPrompt& operator=(const TQtPrompt&) = delete;

    void ShowMessage(const std::string& text, const std::string& link) override;
    int AskButtons(const std::string& text, uint16_t buttons) override;

private:
    TPrompt* previous_;
};
