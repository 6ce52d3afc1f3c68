// scripted_prompt.h — a prompt for tests: it records every message and
// question and answers questions from a script, so model code that asks the
// user can be driven headless. Installed for the life of the object.
#pragma once
#include "core/prompt.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class TScriptedPrompt final : public TPrompt {
public:
    struct Question { std::string text; uint16_t buttons; };

    TScriptedPrompt() : previous_(SetPrompt(this)) {}
    ~TScriptedPrompt() override { SetPrompt(previous_); }
    TScriptedPrompt(const TScriptedPrompt&) = delete;
    TScriptedPrompt& operator=(const TScriptedPrompt&) = delete;

    // Queues the answer to the next question.
    void Answer(int modal_result) { answers_.push_back(modal_result); }
    // Answers every question of this text so, before any queued answer.
    void AnswerEach(const std::string& text, int modal_result) { standing_[text] = modal_result; }

    void ShowMessage(const std::string& text, const std::string& link) override {
        messages.push_back(text);
        links.push_back(link);
    }
    // An unscripted question is answered Cancel, which changes nothing.
    int AskButtons(const std::string& text, uint16_t buttons) override {
        questions.push_back({text, buttons});
        if (const auto standing = standing_.find(text); standing != standing_.end()) return standing->second;
        if (answers_.empty()) return kMrCancel;
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    }

    std::vector<std::string> messages, links;
    std::vector<Question> questions;

private:
    TPrompt* previous_;
    std::deque<int> answers_;
    std::map<std::string, int> standing_;
};
