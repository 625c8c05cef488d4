#pragma once
// The account server's endpoints that other features use (the territory board, usage batches, equipment
// reports and crash reports), each one request through the account's request layer. Keeps no state.
#include "Account/AccountEndpoints.hpp"

class AccountRequests;
class AccountTokens;

class FeatureEndpoints final : public AccountEndpoints {
public:
    FeatureEndpoints(AccountRequests& requests, AccountTokens& tokens) : requests_(requests), tokens_(tokens) {}

    void loadTerritory(Done<std::optional<QByteArray>> done) override;
    void saveTerritory(const QByteArray& board, Done<Unit> done) override;
    void sendUsage(const QByteArray& body, Done<Unit> done) override;
    void sendEquipmentReport(const QString& json) override;
    void equipmentReports(Done<std::vector<account::EquipmentReportSummary>> done) override;
    void sendCrashReport(const QByteArray& body, Done<Unit> done) override;

private:
    AccountRequests& requests_;
    AccountTokens& tokens_;
};
