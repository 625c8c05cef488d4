#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "Account/AccountError.hpp"
#include "account/api_records.hpp"

// What other features keep at the account server, each one request through the account store. These calls
// leave the account's status line and busy flag alone and hand every failure back to the caller (the texts
// of the account's requests: "Not configured", the server's message or "PedalWick answered N", the sign-in
// texts, the network's description), except `sendEquipmentReport`, which only logs. Main thread; a callback
// runs once, on the main thread, unless the account store is gone by then.
class AccountEndpoints {
public:
    template <typename T>
    using Done = std::function<void(AccountResult<T>)>;

    // The saved territory board: none when none is saved; "The saved board is unreadable" when the saved
    // text is not base64.
    virtual void loadTerritory(Done<std::optional<QByteArray>> done) = 0;
    virtual void saveTerritory(const QByteArray& board, Done<Unit> done) = 0;
    // One usage batch (its JSON). Sent without a sign-in, so it works signed out and never ends a session.
    virtual void sendUsage(const QByteArray& body, Done<Unit> done) = 0;
    // One device report (its JSON), sent while the caller goes on; the outcome goes to the session log only.
    virtual void sendEquipmentReport(const QString& json) = 0;
    // The user's equipment reports in the server's order.
    virtual void equipmentReports(Done<std::vector<account::EquipmentReportSummary>> done) = 0;
    // One crash report (its JSON); it carries the sign-in exactly when the user is signed in as it leaves.
    virtual void sendCrashReport(const QByteArray& body, Done<Unit> done) = 0;

protected:
    ~AccountEndpoints() = default;
};
