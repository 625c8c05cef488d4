/*
 * Holds one question, one alert and one file request with their callbacks, and signals the window
 * to show them. A callback is taken out before it runs, so it is called once at most.
 */
#include "WorkoutCreator/CreatorAlerts.hpp"

void CreatorAlerts::ask(const Question& question, std::function<void(bool)> answer) {
    if (answer_) std::exchange(answer_, nullptr)(false);  // a question still open counts as cancelled
    question_ = question;
    answer_ = std::move(answer);
    emit changed();
}

void CreatorAlerts::answer(bool confirmed) {
    if (!answer_) return;
    // Emptied before the call, so the callback may ask the next question without it being
    // cancelled or cleared here.
    const auto waiting = std::exchange(answer_, nullptr);
    question_ = {};
    emit changed();
    waiting(confirmed);
}

void CreatorAlerts::alert(const QString& message) {
    alert_ = message;
    emit changed();
}

void CreatorAlerts::dismissAlert() {
    alert_.clear();
    emit changed();
}

void CreatorAlerts::chooseFile(const QString& folder, std::function<void(const QString&)> chosen) {
    folder_ = folder;
    chosen_ = std::move(chosen);
    emit changed();
    emit openPanelRequested();
}

void CreatorAlerts::fileChosen(const QUrl& file) {
    const auto waiting = std::exchange(chosen_, nullptr);
    // A cancelled panel's empty address is not a local file: the request ends without a call.
    if (waiting && file.isLocalFile()) waiting(file.toLocalFile());
}
