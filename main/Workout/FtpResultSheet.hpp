#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "recording/ftp_estimate.hpp"

// The sheet that announces a ramp test's FTP while the sensor store's FTP prompt holds an estimate. It stores
// nothing: "Stop workout" and "Keep riding" are requests for the main window to act on.
class FtpResultSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool shown READ shown NOTIFY estimateChanged)
    Q_PROPERTY(QString ftpText READ ftpText NOTIFY estimateChanged)
    Q_PROPERTY(QString bestText READ bestText NOTIFY estimateChanged)
    Q_PROPERTY(QString adviceText READ adviceText CONSTANT)
public:
    using QObject::QObject;

    // The prompt's estimate; absent closes the sheet.
    void setEstimate(std::optional<recording::FtpEstimate> estimate);
    bool shown() const { return estimate_.has_value(); }
    // The FTP in whole watts ("%d").
    QString ftpText() const;
    // "75% of your best minute, <best, rounded> W. It stays in the FTP panel until you quit PedalWick."
    QString bestText() const;
    QString adviceText() const;

    Q_INVOKABLE void stop() { emit stopRequested(); }
    Q_INVOKABLE void keepRiding() { emit keepRidingRequested(); }

    static QString bestSentence(double bestWatts);

signals:
    void estimateChanged();
    void stopRequested();
    void keepRidingRequested();

private:
    std::optional<recording::FtpEstimate> estimate_;
};
