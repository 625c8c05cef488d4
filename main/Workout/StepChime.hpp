#pragma once
#include <QObject>
#include <QUrl>

class QSoundEffect;

// The short chime that marks a new plan step: a sound shipped with the application. On a computer without an
// audio output it stays silent and says so once ("step chime" Warn line), never at every step.
class StepChime : public QObject {
public:
    explicit StepChime(QObject* parent = nullptr);

    // The shipped chime.
    static QUrl source();

    void play();
    // Whether the last play found an audio output.
    bool audible() const { return audible_; }

private:
    QSoundEffect* effect_ = nullptr;
    bool audible_ = false;
    bool warned_ = false;
};
