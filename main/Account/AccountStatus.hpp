#pragma once
#include <QObject>
#include <QString>

#include "Support/QuitSeams.hpp"

// How far the account is set up: no usable account configuration, signed out, or signed in (a refresh token
// is stored).
enum class AccountState { notConfigured, signedOut, signedIn };

// What the main window reads of the account store: its state and e-mail for the toolbar's Account key, and
// the quit road's side. The account store implements it; tests replace it. Without one the window counts the
// account as not configured.
class AccountStatus : public QObject, public AccountQuitState {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AccountState state() const = 0;
    // The signed-in user's e-mail address; empty when unknown.
    virtual QString email() const = 0;
    bool signedIn() const override { return state() == AccountState::signedIn; }

signals:
    // The state or the e-mail changed.
    void statusChanged();
};
