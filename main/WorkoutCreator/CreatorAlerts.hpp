#pragma once
// The creator's questions and alerts as the creator window shows them: one question or alert at a time, held
// until the user answers it in the window; the open panel is asked for by a signal.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "WorkoutCreator/CreatorDialogs.hpp"

class CreatorAlerts : public QObject, public CreatorDialogs {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the creator window")
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString information READ information NOTIFY changed)
    Q_PROPERTY(QString confirm READ confirm NOTIFY changed)
    Q_PROPERTY(bool destructive READ destructive NOTIFY changed)
    Q_PROPERTY(QString alert READ alertText NOTIFY changed)
    Q_PROPERTY(QUrl folder READ folder NOTIFY changed)
public:
    using QObject::QObject;

    void ask(const Question& question, std::function<void(bool)> answer) override;
    void alert(const QString& message) override;
    void chooseFile(const QString& folder, std::function<void(const QString&)> chosen) override;

    QString question() const { return question_.message; }
    QString information() const { return question_.information; }
    QString confirm() const { return question_.confirm; }
    bool destructive() const { return question_.destructive; }
    QString alertText() const { return alert_; }
    QUrl folder() const { return QUrl::fromLocalFile(folder_); }

    Q_INVOKABLE void answer(bool confirmed);
    Q_INVOKABLE void dismissAlert();
    // The open panel's outcome; an empty address when it was cancelled.
    Q_INVOKABLE void fileChosen(const QUrl& file);

signals:
    void changed();
    void openPanelRequested();

private:
    Question question_;
    std::function<void(bool)> answer_;
    QString alert_;
    QString folder_;
    std::function<void(const QString&)> chosen_;
};
