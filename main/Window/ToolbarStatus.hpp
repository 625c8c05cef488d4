#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AccountStatus;
class SensorStore;

// What the toolbar's keys show of the stores: the Devices key's title and tint, whether the Push key is there,
// the Account key's title and tint. Without a sensor store nothing is listed or pending; without an account
// the account counts as not configured.
class ToolbarStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString devicesTitle READ devicesTitle NOTIFY changed)
    Q_PROPERTY(bool anyConnected READ anyConnected NOTIFY changed)
    Q_PROPERTY(bool pushPending READ pushPending NOTIFY changed)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
public:
    ToolbarStatus(const SensorStore* sensors, const AccountStatus* account, QObject* parent = nullptr);

    QString devicesTitle() const;
    bool anyConnected() const;
    bool pushPending() const;
    QString accountTitle() const;
    bool signedIn() const;

signals:
    void changed();

private:
    const SensorStore* sensors_;
    const AccountStatus* account_;
};
