#pragma once
// The questions, alerts and open panel of the workout creator. The window shows them as its own dialogs;
// tests answer them from a script. Answers come through the callbacks, at once or later.
#include <QString>
#include <functional>

class CreatorDialogs {
public:
    struct Question {
        QString message;
        QString information;
        QString confirm;  // the first key; the second is "Cancel"
        bool destructive = false;
    };

    virtual ~CreatorDialogs() = default;
    // `answer(true)` only when the user chose the confirming key.
    virtual void ask(const Question& question, std::function<void(bool confirmed)> answer) = 0;
    virtual void alert(const QString& message) = 0;
    // The open panel for plan JSON files, starting in `folder`; `chosen` gets the file, or nothing is called.
    virtual void chooseFile(const QString& folder, std::function<void(const QString& path)> chosen) = 0;
};
