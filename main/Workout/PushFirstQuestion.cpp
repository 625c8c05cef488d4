/*
 * Runs one question at a time, from ask through choose or withdraw back to the idle wording. A
 * choice closes the question first, then runs the prompt's own step, and answers last.
 */
#include "Workout/PushFirstQuestion.hpp"

#include "Support/AppLog.hpp"
#include "Workout/PushFirstTexts.hpp"

PushFirstQuestion::PushFirstQuestion(Wording idle, QObject* parent) : QObject(parent), idle_(std::move(idle)) {}

void PushFirstQuestion::ask(Prompt prompt, Answer answer) {
    answer_ = std::move(answer);
    // The replaced answer is dropped without being called.
    if (asking_) return;
    prompt_ = std::move(prompt);
    asking_ = true;
    emit questionChanged();
}

void PushFirstQuestion::choose(int button) {
    if (!asking_) return;
    // Both are moved out before anything is emitted, so a listener or callback that asks again
    // cannot have its new question overwritten here.
    const Prompt prompt = std::exchange(prompt_, {});
    Answer answer = std::exchange(answer_, nullptr);
    close();
    bool goOn = false;
    if (button == 0) {
        if (prompt.beforePush) prompt.beforePush();
        emit pushRequested();
    } else if (button == 1) {
        appInfo(prompt.logTarget, prompt.goOnLine);
        if (prompt.beforeGoOn) prompt.beforeGoOn();
        goOn = true;
    }
    if (answer) answer(goOn);
}

void PushFirstQuestion::withdraw() {
    answer_ = nullptr;
    prompt_ = {};
    close();
}

void PushFirstQuestion::close() {
    if (!asking_) return;
    asking_ = false;
    emit questionChanged();
}

QString PushFirstQuestion::thirdButton() const { return PushFirstTexts::cancel; }
