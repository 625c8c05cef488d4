#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Account/AccountStore.hpp"

// The account popover of the toolbar's Account key: which body shows (no configuration, the keyring being
// checked, signed out, signed in), the rows of the signed-in box, the status line in capitals, and the question before the account is
// deleted. Everything follows the account store; the keys call its operations.
class AccountPopover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool configured READ configured CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // Until the keychain answers, "CHECKING THE KEYRING…" stands in place of the body.
    Q_PROPERTY(bool checkingKeyring READ checkingKeyring NOTIFY changed)
    Q_PROPERTY(QString signedInRow READ signedInRow NOTIFY changed)
    Q_PROPERTY(QString stravaRow READ stravaRow NOTIFY changed)
    Q_PROPERTY(QString ftpRow READ ftpRow NOTIFY changed)
    Q_PROPERTY(bool stravaConnected READ stravaConnected NOTIFY changed)
    // Signed in, and the user has not loaded yet: the Strava and FTP rows say so, and no Strava key shows.
    Q_PROPERTY(bool loadingUser READ loadingUser NOTIFY changed)
    // For the Strava key, which calls the store itself.
    Q_PROPERTY(AccountStore* account READ account CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool askingDelete READ askingDelete NOTIFY askingDeleteChanged)
public:
    explicit AccountPopover(AccountStore& account, QObject* parent = nullptr);

    bool configured() const;
    bool signedIn() const;
    bool checkingKeyring() const { return account_.checkingKeyring(); }
    // "SIGNED IN": the e-mail address, or "yes" when none is known.
    QString signedInRow() const;
    // "STRAVA": the athlete's name, "connected" without one, "not connected", or "loading…".
    QString stravaRow() const;
    // "FTP": "250 W · ramp test", "250 W · 20-min test" for any other test, "no test yet", or "loading…".
    QString ftpRow() const;
    bool stravaConnected() const;
    bool loadingUser() const;
    AccountStore* account() const { return &account_; }
    // The store's status in capitals; empty shows no line.
    QString statusLine() const;
    bool askingDelete() const { return askingDelete_; }

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openLoginSettings();
    Q_INVOKABLE void disconnectStrava();
    // "Delete account" asks first; only the answer "Delete Account" deletes.
    Q_INVOKABLE void askDelete();
    Q_INVOKABLE void answerDelete(bool confirmed);

signals:
    void changed();
    void askingDeleteChanged();

private:
    AccountStore& account_;
    bool askingDelete_ = false;
};
