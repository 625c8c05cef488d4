/*
 * Plays one sound through an effect made at the first play that finds an audio output, and kept
 * for the later ones.
 */
#include "Workout/StepChime.hpp"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

#include "Support/AppLog.hpp"

StepChime::StepChime(QObject* parent) : QObject(parent) {}

QUrl StepChime::source() { return QUrl(QStringLiteral("qrc:/sounds/step-chime.wav")); }

void StepChime::play() {
    // Looked up at each play, so an output connected later ends the silence.
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    audible_ = !output.isNull();
    if (!audible_) {
        if (!warned_) appWarn("plan", QStringLiteral("No audio output: the step chime stays silent"));
        warned_ = true;
        return;
    }
    if (effect_ == nullptr) {
        // Owned through its parent, this object.
        effect_ = new QSoundEffect(output, this);
        effect_->setSource(source());
    }
    effect_->play();
}
