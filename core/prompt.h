// prompt.h — how model code tells the user something or asks a question
// without opening a window itself. The windows install their implementation
// at start-up; tests install a scripted one. Until one is installed a console
// stand-in writes to the error stream and gives the answer that changes nothing
// (Cancel, else No, else OK).
#pragma once
#include <cstdint>
#include <string>

// Modal results of the program's dialogs.
enum : int { kMrNone = 0, kMrOk = 1, kMrCancel = 2, kMrYes = 6, kMrNo = 7 };

// The buttons of a question, a 16-bit set: higher bits show nothing.
enum : uint16_t { kBtnYes = 1u << 0, kBtnNo = 1u << 1, kBtnOk = 1u << 2, kBtnCancel = 1u << 3 };
// Beside the buttons: Return and the keyboard's first place go to Yes, for a
// question whose No throws away what the user has just made. (Otherwise they
// go to the answer that changes nothing.) Esc and the close box still give
// that answer.
enum : uint16_t { kBtnYesByDefault = 1u << 8 };

class TPrompt {
public:
    virtual ~TPrompt() = default;
    // A message closed with OK; a non-empty link is shown under it and can be opened.
    virtual void ShowMessage(const std::string& text, const std::string& link) = 0;
    // A question with the buttons of the set; returns the modal result of the one pressed.
    virtual int AskButtons(const std::string& text, uint16_t buttons) = 0;
};

// The prompt in use.
TPrompt& CurrentPrompt();
// Installs a prompt (nullptr: the console stand-in) and returns the previous one
// (nullptr when that was the stand-in). The caller keeps ownership.
TPrompt* SetPrompt(TPrompt* prompt);
