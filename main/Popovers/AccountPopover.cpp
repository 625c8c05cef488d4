/*
 * Presents the account store to the popover's view. The getters work out their answers from the
 * store at each read, and three store signals are merged into one that makes the view read them
 * again. The only state held here is whether the delete question is open; the other actions go
 * straight to the store.
 */
#include "Popovers/AccountPopover.hpp"

#include "Account/AccountStore.hpp"
#include "Popovers/PopoverTexts.hpp"

AccountPopover::AccountPopover(AccountStore& account, QObject* parent) : QObject(parent), account_(account) {
    connect(&account_, &AccountStatus::statusChanged, this, &AccountPopover::changed);
    connect(&account_, &AccountStore::userChanged, this, &AccountPopover::changed);
    connect(&account_, &AccountStore::statusTextChanged, this, &AccountPopover::changed);
}

bool AccountPopover::configured() const { return account_.configured(); }
bool AccountPopover::signedIn() const { return account_.signedIn(); }

QString AccountPopover::signedInRow() const {
    return account_.email().isEmpty() ? QStringLiteral("yes") : account_.email();
}

QString AccountPopover::stravaRow() const {
    // Checked first, since before the user has loaded "not connected" would be a claim nobody can
    // back yet.
    if (loadingUser()) return PopoverTexts::loadingUser;
    if (!account_.stravaConnected()) return QStringLiteral("not connected");
    const auto& name = account_.user()->strava.athlete_name;
    return name ? QString::fromStdString(*name) : QStringLiteral("connected");
}

QString AccountPopover::ftpRow() const {
    if (loadingUser()) return PopoverTexts::loadingUser;
    const auto& user = account_.user();
    // Signed out, loadingUser is false although there may be no user, so the user is tested before
    // its FTP.
    if (!user || !user->ftp) return QStringLiteral("no test yet");
    const QString test = user->ftp->test == "ramp" ? QStringLiteral("ramp test") : QStringLiteral("20-min test");
    return QString::number(user->ftp->watts) + QStringLiteral(" W · ") + test;
}

bool AccountPopover::stravaConnected() const { return account_.stravaConnected(); }
// Until then nothing is known of the account's Strava link: the rider is not sent through Strava's page again.
bool AccountPopover::loadingUser() const { return account_.signedIn() && !account_.hasUser(); }

QString AccountPopover::statusLine() const { return account_.status().toUpper(); }

void AccountPopover::signIn() { account_.signIn(); }
void AccountPopover::signOut() { account_.signOut(); }
void AccountPopover::openLoginSettings() { account_.openLoginSettings(); }
void AccountPopover::disconnectStrava() { account_.disconnectStrava(); }

void AccountPopover::askDelete() {
    if (askingDelete_) return;
    askingDelete_ = true;
    emit askingDeleteChanged();
}

void AccountPopover::answerDelete(bool confirmed) {
    if (!askingDelete_) return;
    // The question is closed and announced before the store is called. A second answer then finds
    // no open question and returns, so one question leads to one deletion at most.
    askingDelete_ = false;
    emit askingDeleteChanged();
    if (confirmed) account_.deleteAccount();
}
