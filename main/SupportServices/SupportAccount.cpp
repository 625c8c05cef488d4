#include "SupportServices/SupportAccount.hpp"

#include "Account/AccountStore.hpp"

SupportAccount supportAccount(AccountStore& account) {
    SupportAccount support;
    support.signedIn = [&account] { return account.signedIn(); };
    support.sendCrashReport = [&account](const QByteArray& body, CrashReporter::Done done) {
        account.send("POST", QStringLiteral("api/crash-reports"), body, account.signedIn(),
                     [done](AccountResult<QByteArray> answer) {
                         done(answer.ok() ? std::nullopt : std::optional<QString>(answer.error().description()));
                     });
    };
    support.equipmentReports = [&account](std::function<void(EquipmentReports::Listing)> done) {
        account.send("GET", QStringLiteral("api/equipment-reports"), std::nullopt, true,
                     [done](AccountResult<QByteArray> answer) {
                         if (!answer.ok()) return done(Err{answer.error().description()});
                         const QByteArray& body = answer.value();
                         auto read = account::read_equipment_reports_envelope(std::string_view(body.constData(), body.size()));
                         if (!read.ok()) return done(Err{QString::fromStdString(read.error().description)});
                         done(std::move(read).value());
                     });
    };
    return support;
}
