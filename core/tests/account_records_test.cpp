/*
 * Feeds literal JSON answers to the account readers and compares the decoded records, or the exact
 * fault text, with what a caller is to receive. The envelope and poll readers return a result that
 * holds either a value or an error whose description gives the path of the offending field. The
 * readers of an error message and of the config file return a plain optional, so a refusal there
 * carries no reason. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "account/api_records.hpp"
#include "account/config_file.hpp"

namespace {

using account::APIJob;
using account::APIUser;

struct UserCase {
    const char* body;
    bool decodes;
    const char* fault;  // the error's description when it does not
};

// A null is treated like an absent key: for the optional webhook and ftp it decodes, for the
// required strava.connected it is reported as missing. Unknown keys such as "extra" and "more" are
// skipped. A fractional 250.5 for watts is refused, not rounded. The fault gives the dotted path
// down to the field, so renaming a JSON key or changing the wording breaks these rows.
TEST(AccountRecords, UserAnswersDecodeOrNameTheirFault) {
    const UserCase cases[] = {
        {R"({"user":{"id":"u1","strava":{"connected":false}}})", true, ""},
        {R"({"user":{"id":"u1","strava":{"connected":true,"athleteName":"Ana","full":false,"waitlisted":true},)"
         R"("webhook":{"configured":true},"ftp":{"watts":250,"test":"ramp"},"extra":[1,2]},"more":0})",
         true, ""},
        {R"({"user":{"id":"u1","strava":{"connected":false},"webhook":null,"ftp":null}})", true, ""},
        {R"({"user":{"id":"u1"}})", false, "user.strava is missing"},
        {R"({"user":{"id":"u1","strava":{"connected":null}}})", false, "user.strava.connected is missing"},
        {R"({"user":{"id":"u1","strava":{"connected":false},"webhook":{}}})", false,
         "user.webhook.configured is missing"},
        {R"({"user":{"id":"u1","strava":{"connected":false},"ftp":{"watts":250.5,"test":"ramp"}}})", false,
         "user.ftp.watts is not a whole number"},
        {R"({"user":{"id":"u1","strava":{"connected":false,"athleteName":7}}})", false,
         "user.strava.athleteName is not a text"},
        {R"({"user":{"id":7,"strava":{"connected":false}}})", false, "user.id is not a text"},
        {R"({"users":{}})", false, "user is missing"},
        {R"([1])", false, "the answer is not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto user = account::read_user_envelope(c.body);
        // A fatal check, because the description may only be read once the result is known to hold
        // an error. A mismatch ends the whole test, so the rows after it do not run.
        ASSERT_EQ(user.ok(), c.decodes);
        if (!c.decodes) {
            EXPECT_EQ(user.error().description, c.fault);
        }
    }
    // Only the start of the text is compared, which leaves the decoder free to add detail after
    // it.
    EXPECT_TRUE(account::read_user_envelope("<html>").error().description.starts_with("the answer is not JSON"));
}

TEST(AccountRecords, AFullUserKeepsEveryField) {
    const auto user = account::read_user_envelope(
        R"({"user":{"id":"u1","strava":{"connected":true,"athleteName":"Ana","full":false,"waitlisted":true},)"
        R"("webhook":{"configured":true},"ftp":{"watts":250,"test":"twentyMinute"}}})");
    ASSERT_TRUE(user);
    // The values go in by position: for strava that is connected, athleteName, full, waitlisted.
    // Giving full and waitlisted different values makes a swap of the two visible.
    const APIUser expected{"u1", {true, "Ana", false, true}, APIUser::Webhook{true}, APIUser::Ftp{250, "twentyMinute"}};
    EXPECT_EQ(*user, expected);
    const auto bare = account::read_user_envelope(R"({"user":{"id":"u1","strava":{"connected":false}}})");
    ASSERT_TRUE(bare);
    // Each {} is a default value, which is what a key absent from the answer has to leave behind.
    EXPECT_EQ(*bare, (APIUser{"u1", {false, {}, {}, {}}, {}, {}}));
}

// The error text may be empty but its key must be there: the first body has "error":"" and
// decodes, the second omits the key and fails. A null stravaActivityUrl is accepted.
TEST(AccountRecords, JobsNeedTheirErrorTextAndTellWhetherTheyUpload) {
    const auto job = account::read_job_envelope(
        R"({"job":{"id":"j/1","workoutId":"w1","status":"processing","error":"","stravaActivityUrl":null}})");
    ASSERT_TRUE(job);
    EXPECT_EQ(*job, (APIJob{"j/1", "w1", "processing", "", {}}));
    EXPECT_EQ(account::read_job_envelope(R"({"job":{"id":"j","workoutId":"w","status":"complete"}})")
                  .error()
                  .description,
              "job.error is missing");

    // Only the exact lower-case words "approved" and "processing" count as uploading. "Approved",
    // an empty status and an unknown word such as "queued" all give false.
    const struct {
        const char* status;
        bool uploading;
    } statuses[] = {{"approved", true}, {"processing", true}, {"complete", false}, {"failed", false},
                    {"", false},        {"Approved", false},  {"queued", false}};
    for (const auto& s : statuses) {
        SCOPED_TRACE(s.status);
        EXPECT_EQ((APIJob{"j", "w", s.status, "", {}}).is_uploading(), s.uploading);
    }
}

// The answer has two layers: the result says whether the body decoded, and the optional inside it
// says whether there is a job. A bare null, even with spaces around it, is a success without a
// job.
TEST(AccountRecords, AJobPollMayAnswerNull) {
    const auto none = account::read_job_poll(" null ");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    const auto some = account::read_job_poll(R"({"job":{"id":"j","workoutId":"w","status":"failed","error":"dup"}})");
    ASSERT_TRUE(some);
    // The star opens the result and the arrow opens the optional inside it.
    EXPECT_EQ((*some)->error, "dup");
    // An object without "job" is a failure, not another way to say that there is no job.
    EXPECT_FALSE(account::read_job_poll("{}"));
}

TEST(AccountRecords, SmallEnvelopes) {
    EXPECT_EQ(*account::read_connect_envelope(R"({"url":"https://example.com/connect"})"),
              "https://example.com/connect");
    // A null url is refused, unlike a null board below, which equals a default envelope just as an
    // absent one does.
    EXPECT_FALSE(account::read_connect_envelope(R"({"url":null})"));
    EXPECT_EQ(*account::read_territory_envelope(R"({"board":null})"), account::TerritoryEnvelope{});
    EXPECT_EQ(*account::read_territory_envelope(R"({})"), account::TerritoryEnvelope{});
    // The board stays base64 text at this level; the envelope reader does not turn it into bytes.
    EXPECT_EQ(account::read_territory_envelope(R"({"board":"UFdUMQ=="})")->board, "UFdUMQ==");

    EXPECT_EQ(account::read_error_message(R"({"message":"No such job"})"), "No such job");
    // A message of the wrong type, an HTML page and an empty body all end as nullopt, so a caller
    // needs no separate error path for them.
    EXPECT_EQ(account::read_error_message(R"({"message":42})"), std::nullopt);
    EXPECT_EQ(account::read_error_message("<html>Oops</html>"), std::nullopt);
    EXPECT_EQ(account::read_error_message(""), std::nullopt);
}

// The two devices leave out different keys, which shows that manufacturer, firmware, worked and
// note may be absent. The drops count may not: a single device without it makes the whole listing
// fail, and no partial list is returned.
TEST(AccountRecords, EquipmentReportListingsDecodeWholeOrNotAtAll) {
    const auto reports = account::read_equipment_reports_envelope(
        R"({"reports":[{"workoutId":"w1","workoutKind":"Biking","workoutSeconds":3600,"appVersion":"1.2",)"
        R"("os":"Linux","createdAt":"2026-01-02T03:04:05Z","devices":[{"name":"KICKR","roles":["Power","Erg"],)"
        R"("drops":2,"worked":false,"note":"drops out"},{"name":"HRM","manufacturer":"Polar","firmware":"1.0",)"
        R"("roles":[],"drops":0}]}]})");
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), 1u);
    const auto& report = reports->front();
    EXPECT_EQ(report.workout_seconds, 3600);
    ASSERT_EQ(report.devices.size(), 2u);
    EXPECT_EQ(report.devices[0].roles, (std::vector<std::string>{"Power", "Erg"}));
    // An optional without a value does not equal false, so this also proves that "worked" was
    // present. For the second device it stays nullopt, which keeps "not said" apart from "did not
    // work".
    EXPECT_EQ(report.devices[0].worked, false);
    EXPECT_EQ(report.devices[1].manufacturer, "Polar");
    EXPECT_EQ(report.devices[1].worked, std::nullopt);

    const auto broken = account::read_equipment_reports_envelope(
        R"({"reports":[{"workoutId":"w1","workoutKind":"Biking","workoutSeconds":1,"appVersion":"1","os":"L",)"
        R"("createdAt":"t","devices":[{"name":"A","roles":["Power"]}]}]})");
    ASSERT_FALSE(broken);
    // Array positions in the path count from zero.
    EXPECT_EQ(broken.error().description, "reports[0].devices[0].drops is missing");
}

// The expected fields are in the order authgearEndpoint, clientId, apiUrl. A null clientId reads
// as absent and the rest is kept, but a numeric clientId refuses the file although its apiUrl is
// good. Text that is not a JSON object, the empty text included, gives nullopt as well.
TEST(AccountConfigFile, TakesTextValuesAndRefusesTheWholeFileOtherwise) {
    const struct {
        const char* text;
        std::optional<account::ConfigFile> file;
    } cases[] = {
        {R"({"apiUrl":"https://api.example"})", account::ConfigFile{{}, {}, "https://api.example"}},
        {R"({"authgearEndpoint":"https://id.example","clientId":"abc","apiUrl":"https://api.example","x":1})",
         account::ConfigFile{"https://id.example", "abc", "https://api.example"}},
        {R"({"clientId":null,"apiUrl":"https://api.example"})", account::ConfigFile{{}, {}, "https://api.example"}},
        {R"({"clientId":1234,"apiUrl":"https://api.example"})", std::nullopt},
        {R"(["apiUrl"])", std::nullopt},
        {"apiUrl=https://api.example", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(account::read_config_file(c.text), c.file);
    }
}

}  // namespace
