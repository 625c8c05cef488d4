/*
 * Adapts the account store to the callbacks the support services use, turning its results and
 * error objects into plain values and texts.
 */
#include "SupportServices/SupportAccount.hpp"

#include "Account/AccountStore.hpp"

SupportAccount supportAccount(AccountStore& account) {
    SupportAccount support;
    // The callbacks hold the store by reference, so it must outlive them.
    support.signedIn = [&account] { return account.signedIn(); };
    support.sendCrashReport = [&account](const QByteArray& body, CrashReporter::Done done) {
        account.sendCrashReport(body, [done](AccountResult<Unit> sent) {
            // The meaning turns round: success becomes an empty optional, failure its description.
            done(sent ? std::nullopt : std::optional<QString>(sent.error().description()));
        });
    };
    support.equipmentReports = [&account](std::function<void(EquipmentReports::Listing)> done) {
        account.equipmentReports([done](AccountResult<std::vector<EquipmentReports::Summary>> listed) {
            if (!listed) return done(Err{listed.error().description()});
            done(std::move(listed).value());
        });
    };
    return support;
}
