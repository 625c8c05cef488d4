// The account server's endpoints that other features use: the territory board, usage batches, equipment
// reports and crash reports.
#include "Account/AccountEndpoints.hpp"

#include "Account/AccountStore.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AnswerReading.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"
#include "account/territory_board.hpp"

namespace {

// A request whose answer is not read: success or its failure.
AccountStore::Reply unitReply(AccountEndpoints::Done<Unit> done) {
    // Adapts a caller that wants only the outcome to the Reply that `send` expects; the body is
    // dropped.
    return [done = std::move(done)](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        done(Unit{});
    };
}

}  // namespace

// There are three outcomes: a failure, success without a board, and success with the board's
// bytes.
void AccountStore::loadTerritory(Done<std::optional<QByteArray>> done) {
    send("GET", QStringLiteral("api/territory"), std::nullopt, true, [done](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        auto board = account::read_territory_board(answerBytes(*answer));
        if (!board) {
            // A fault of the saved board itself gets a fixed text; other reading faults are
            // reported with the reader's own description.
            if (board.error().kind == account::TerritoryBoardError::Kind::Board) {
                return done(Err{AccountError::message(AccountTexts::boardUnreadable)});
            }
            return done(Err{unreadableAnswer(board.error().description)});
        }
        if (!*board) return done(std::optional<QByteArray>{});
        // The first star opens the result, the second the optional inside it. The bytes are
        // copied, as `board` ends with this callback.
        done(std::optional<QByteArray>{QByteArray::fromStdString(**board)});
    });
}

void AccountStore::saveTerritory(const QByteArray& board, Done<Unit> done) {
    send("PUT", QStringLiteral("api/territory"), QByteArray::fromStdString(account::territory_board_body(answerBytes(board))),
         true, unitReply(std::move(done)));
}

// With `false` no token is fetched or attached, and a 401 comes back as an ordinary failure
// without touching the stored access token.
void AccountStore::sendUsage(const QByteArray& body, Done<Unit> done) {
    send("POST", QStringLiteral("api/usage"), body, false, unitReply(std::move(done)));
}

// There is no callback to tell, and the reply captures nothing. The failure's text is cleaned
// before logging because it may hold the server's own message.
void AccountStore::sendEquipmentReport(const QString& json) {
    send("POST", QStringLiteral("api/device-reports"), json.toUtf8(), true, [](AccountResult<QByteArray> answer) {
        if (answer) return appInfo("equipment", AccountTexts::equipmentReportSent);
        appWarn("equipment", AccountTexts::equipmentReportNotSent(cleanOutsideText(answer.error().description())));
    });
}

void AccountStore::equipmentReports(Done<std::vector<account::EquipmentReportSummary>> done) {
    send("GET", QStringLiteral("api/device-reports"), std::nullopt, true, [done](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        auto reports = account::read_equipment_reports_envelope(answerBytes(*answer));
        if (!reports) return done(Err{unreadableAnswer(reports.error().description)});
        // The list is moved out of the result, which is not used again.
        done(std::move(reports).value());
    });
}

void AccountStore::sendCrashReport(const QByteArray& body, Done<Unit> done) {
    // Signed in or not is known once the keychain answered.
    whenReady([this, body, done = std::move(done)] {
        // `state_` is read here and not when the report was handed in, since it may change while
        // the call waits. The body and the callback were captured by value for the same reason:
        // the caller's own may be gone by now.
        send("POST", QStringLiteral("api/crash-reports"), body, state_ == State::signedIn, unitReply(done));
    });
}
