#pragma once
#include <QString>

// The account's texts the user sees, in one place for the store, its views and the tests.
namespace AccountTexts {

inline const QString notConfigured = QStringLiteral("Not configured");
inline const QString signInNeeded = QStringLiteral("Sign in to PedalWick");
inline const QString signInExpired = QStringLiteral("Your sign-in expired; sign in again");
// A refresh of the sign-in that did not get through (no network, the provider down, an unreadable answer).
inline const QString stillSignedIn = QStringLiteral("Can't reach PedalWick; you're still signed in");
inline const QString tokenRefused = QStringLiteral("Authgear refused the sign-in");
// What the identity provider answered to a refresh that neither renewed nor refused the sign-in, for the log:
// "Authgear answered 503".
inline QString providerAnswered(int status) { return QStringLiteral("Authgear answered %1").arg(status); }
inline const QString providerAnswerUnreadable = QStringLiteral("Authgear's answer could not be read");
inline const QString signingIn = QStringLiteral("Signing in…");
inline const QString signedIn = QStringLiteral("Signed in");
inline const QString signedOut = QStringLiteral("Signed out");
inline const QString signInMismatch = QStringLiteral("Sign-in answer did not match the request");
inline const QString signInNotCompleted = QStringLiteral("Sign-in was not completed");
inline const QString signInWindowFailed = QStringLiteral("Could not open the sign-in window");
inline const QString noSecureRandom = QStringLiteral("Secure random numbers are not available; sign-in stopped");
inline const QString badSignInAddress = QStringLiteral("The sign-in address could not be built from the configuration");
inline const QString deleting = QStringLiteral("Deleting account…");
inline const QString deleted = QStringLiteral("Account deleted. Signing in again starts a new, empty one");
inline const QString joiningWaitlist = QStringLiteral("Joining the waitlist…");
inline const QString waitlistJoined = QStringLiteral("You're on the Strava waitlist; we'll email you when a spot opens");
inline const QString openingStrava = QStringLiteral("Opening Strava…");
inline const QString badConnectUrl = QStringLiteral("Bad connect URL");
inline const QString disconnectingStrava = QStringLiteral("Disconnecting Strava…");
inline const QString stravaDisconnected = QStringLiteral("Strava disconnected");
// "FTP 247 W saved to your account"
inline QString ftpSaved(int watts) { return QStringLiteral("FTP %1 W saved to your account").arg(watts); }
// What the Strava connect page's status word means; any word but these (exactly) reads as a failure.
inline QString stravaOutcome(const QString& word) {
    if (word == u"connected") return QStringLiteral("Strava connected");
    if (word == u"denied") return QStringLiteral("Strava access was declined");
    if (word == u"missing_scope") return QStringLiteral("Allow \"upload activities\" on Strava's page to connect");
    if (word == u"athlete_in_use") return QStringLiteral("That Strava account is linked to another PedalWick account");
    if (word == u"expired") return QStringLiteral("The Strava page timed out; try again");
    return QStringLiteral("Strava could not be connected");
}

inline const QString boardUnreadable = QStringLiteral("The saved board is unreadable");
inline const QString equipmentReportSent = QStringLiteral("Sent the equipment report");
inline QString equipmentReportNotSent(const QString& reason) {
    return QStringLiteral("Couldn't send the equipment report: ") + reason;
}
inline const QString uploading = QStringLiteral("Uploading to Strava…");
inline const QString sent = QStringLiteral("Sent");
inline const QString onStrava = QStringLiteral("On Strava");
// The upload job was polled for as long as the store follows one, and Strava had not finished it.
inline const QString stillProcessing = QStringLiteral("Strava is still processing this ride; check Strava later");

// "Sending 1200 samples…": a workout push on its way.
inline QString sendingSamples(qsizetype samples) { return QStringLiteral("Sending %1 samples…").arg(samples); }
// The upload job ended "failed": "Strava refused it: " and the server's reason (possibly empty).
inline QString stravaRefused(const QString& error) { return QStringLiteral("Strava refused it: ") + error; }

// "PedalWick answered 500": an error answer without a readable "message".
inline QString serverAnswered(int status) { return QStringLiteral("PedalWick answered %1").arg(status); }
// An answer that came but could not be read as the record asked for.
inline QString unreadableAnswer(const QString& fault) {
    return QStringLiteral("PedalWick's answer could not be read (%1)").arg(fault);
}
// "Keychain write failed (5)": the refresh token could not be kept in the keychain.
inline QString keychainWriteFailed(int error) { return QStringLiteral("Keychain write failed (%1)").arg(error); }

}  // namespace AccountTexts
