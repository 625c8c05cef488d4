/*
 * Turns each feature call into one request and hands the outcome to the caller's `done`. A failed
 * request passes its error on unchanged; a body that matters goes through the core's readers,
 * whose faults become an AccountError. Calls that need only success or failure share one reply
 * adapter. The equipment report has no caller to tell, so its outcome ends in the log.
 */
#include "Account/FeatureEndpoints.hpp"

#include "Account/AccountRequests.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AccountTokens.hpp"
#include "Account/AnswerReading.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"
#include "account/territory_board.hpp"

namespace {

// A request whose answer is not read: success or its failure.
AccountRequests::Reply unitReply(AccountEndpoints::Done<Unit> done) {
    return [done = std::move(done)](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        done(Unit{});
    };
}

}  // namespace

void FeatureEndpoints::loadTerritory(Done<std::optional<QByteArray>> done) {
    requests_.send("GET", QStringLiteral("api/territory"), std::nullopt, true, [done](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        auto board = account::read_territory_board(answerBytes(*answer));
        if (!board) {
            // A fault of the board itself gets its own fixed text; any other fault counts as an
            // unreadable answer and carries the reader's description.
            if (board.error().kind == account::TerritoryBoardError::Kind::Board) {
                return done(Err{AccountError::message(AccountTexts::boardUnreadable)});
            }
            return done(Err{unreadableAnswer(board.error().description)});
        }
        // The read result wraps an optional: an answer without a board is a success that holds
        // nullopt, not an error.
        if (!*board) return done(std::optional<QByteArray>{});
        done(std::optional<QByteArray>{QByteArray::fromStdString(**board)});
    });
}

void FeatureEndpoints::saveTerritory(const QByteArray& board, Done<Unit> done) {
    requests_.send("PUT", QStringLiteral("api/territory"),
                   QByteArray::fromStdString(account::territory_board_body(answerBytes(board))), true,
                   unitReply(std::move(done)));
}

void FeatureEndpoints::sendUsage(const QByteArray& body, Done<Unit> done) {
    requests_.send("POST", QStringLiteral("api/usage"), body, false, unitReply(std::move(done)));
}

void FeatureEndpoints::sendEquipmentReport(const QString& json) {
    requests_.send("POST", QStringLiteral("api/device-reports"), json.toUtf8(), true, [](AccountResult<QByteArray> answer) {
        if (answer) return appInfo("equipment", AccountTexts::equipmentReportSent);
        // The description passes through cleanOutsideText before it is logged.
        appWarn("equipment", AccountTexts::equipmentReportNotSent(cleanOutsideText(answer.error().description())));
    });
}

void FeatureEndpoints::equipmentReports(Done<std::vector<account::EquipmentReportSummary>> done) {
    requests_.send("GET", QStringLiteral("api/device-reports"), std::nullopt, true, [done](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        auto reports = account::read_equipment_reports_envelope(answerBytes(*answer));
        if (!reports) return done(Err{unreadableAnswer(reports.error().description)});
        done(std::move(reports).value());
    });
}

void FeatureEndpoints::sendCrashReport(const QByteArray& body, Done<Unit> done) {
    // Signed in or not is known once the keychain answered.
    tokens_.whenReady([this, body, done = std::move(done)] {
        // The sign-in state is read when this callback runs, not when the report was handed in.
        // `body` and `done` are captured by value because the callback may run after the method
        // has returned.
        requests_.send("POST", QStringLiteral("api/crash-reports"), body, tokens_.state() == AccountState::signedIn,
                       unitReply(done));
    });
}
