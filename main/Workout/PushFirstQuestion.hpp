#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// A question the window's alert puts before a step that would lose a workout, with three keys: push it first,
// go on without pushing, or cancel. The quit and start questions differ only in their words, in what pushing
// first does beside asking for the push, and in what going on means.
class PushFirstQuestion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool asking READ asking NOTIFY questionChanged)
    Q_PROPERTY(QString message READ message NOTIFY questionChanged)
    Q_PROPERTY(QString informativeText READ informativeText NOTIFY questionChanged)
    Q_PROPERTY(QString firstButton READ firstButton NOTIFY questionChanged)
    Q_PROPERTY(QString secondButton READ secondButton NOTIFY questionChanged)
    Q_PROPERTY(QString thirdButton READ thirdButton CONSTANT)
public:
    struct Wording {
        QString message;
        QString informativeText;
        QString pushButton;
        QString goOnButton;
    };
    struct Prompt {
        Wording wording;
        // The line logged under `logTarget` when the user goes on without pushing.
        const char* logTarget = "app";
        QString goOnLine;
        // Runs before the push is requested when the user pushes first.
        std::function<void()> beforePush;
        // Runs before the answer when the user goes on without pushing.
        std::function<void()> beforeGoOn;
    };
    // `answer(true)` when the user goes on, `answer(false)` when they push first or cancel.
    using Answer = std::function<void(bool goOn)>;

    // The user's choice in the alert: 0 push first, 1 go on without pushing, anything else cancel.
    Q_INVOKABLE void choose(int button);
    // Withdraws an open question without an answer.
    void withdraw();

    bool asking() const { return asking_; }
    QString message() const { return shown().message; }
    QString informativeText() const { return shown().informativeText; }
    QString firstButton() const { return shown().pushButton; }
    QString secondButton() const { return shown().goOnButton; }
    QString thirdButton() const;

signals:
    void questionChanged();
    // Pushing first was chosen: the window opens the push popover.
    void pushRequested();

protected:
    // `idle` is what the properties read while nothing is asked.
    explicit PushFirstQuestion(Wording idle, QObject* parent = nullptr);

    // Opens `prompt`; while a question is open, it stays and `answer` replaces the answer waiting.
    void ask(Prompt prompt, Answer answer);

private:
    const Wording& shown() const { return asking_ ? prompt_.wording : idle_; }
    void close();

    Wording idle_;
    Prompt prompt_;
    Answer answer_;
    bool asking_ = false;
};
