/*
 * Supplies fixed wording for the sign-in, loading and saving states, the steering help, the
 * player's name and the error prefixes, each as a literal whose characters are laid down at
 * compile time.
 */
#pragma once
#include <QString>

// The territory panel's texts, shared by the panel and its tests.
namespace territorytext {

inline QString signedOut() { return QStringLiteral("SIGN IN TO KEEP YOUR GROUND"); }
inline QString loading() { return QStringLiteral("LOADING YOUR BOARD…"); }
inline QString saving() { return QStringLiteral("SAVING…"); }
inline QString saved() { return QStringLiteral("SAVED TO YOUR ACCOUNT"); }
inline QString offline() { return QStringLiteral("OFFLINE · NOT SAVING"); }

inline QString helpAutopilot() { return QStringLiteral("AUTOPILOT · A/D OR RIDE TAKES OVER · RIDE Y OFF"); }
inline QString helpManual() { return QStringLiteral("A/D OR ZWIFT RIDE STEER · W PEDAL · S COAST · RIDE Y AUTO"); }

inline QString you() { return QStringLiteral("You"); }
// Ends in a colon and a space, as `saveFailed` does, so a reason can be appended directly.
inline QString loadFailed() { return QStringLiteral("Couldn't load the board: "); }
inline QString saveFailed() { return QStringLiteral("Couldn't save the board: "); }

}  // namespace territorytext
