#pragma once
// The records the account server sends, as the application reads them. JSON keys are the field names as the
// server writes them (`athleteName`, `workoutId`); the fields here carry the same names in the core's style.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace account {

struct APIUser {
    struct Strava {
        bool connected = false;
        std::optional<std::string> athlete_name;
        std::optional<bool> full;
        std::optional<bool> waitlisted;
        bool operator==(const Strava&) const = default;
    };
    struct Webhook {
        bool configured = false;
        bool operator==(const Webhook&) const = default;
    };
    struct Ftp {
        std::int64_t watts = 0;
        std::string test;  // "ramp" or "twentyMinute" as the application sends them; other texts taken as they are
        bool operator==(const Ftp&) const = default;
    };

    std::string id;
    Strava strava;
    std::optional<Webhook> webhook;
    std::optional<Ftp> ftp;
    bool operator==(const APIUser&) const = default;
};

struct APIJob {
    std::string id;
    std::string workout_id;
    std::string status;
    std::string error;
    std::optional<std::string> strava_activity_url;
    bool operator==(const APIJob&) const = default;

    // "approved" and "processing", exactly: the upload is under way.
    bool is_uploading() const;
};

struct EquipmentReportSummary {
    struct Device {
        std::string name;
        std::optional<std::string> manufacturer;
        std::optional<std::string> firmware;
        std::vector<std::string> roles;
        std::int64_t drops = 0;
        std::optional<bool> worked;
        std::optional<std::string> note;
        bool operator==(const Device&) const = default;
    };

    std::string workout_id;
    std::string workout_kind;
    std::int64_t workout_seconds = 0;
    std::string app_version;
    std::string os;
    std::vector<Device> devices;
    std::string created_at;
    bool operator==(const EquipmentReportSummary&) const = default;
};

// A territory answer: the saved board as base64 text, or none.
struct TerritoryEnvelope {
    std::optional<std::string> board;
    bool operator==(const TerritoryEnvelope&) const = default;
};

// Why an answer could not be read: the place in the answer and what is wrong there, for example
// "user.strava.connected is missing" or "job.error is not a text".
struct RecordError {
    std::string description;
};

// Each reads one whole answer body (the top-level object with its one field). Keys the record does not name
// are ignored; an optional field may be missing or null; anything else out of place fails the whole answer.
Result<APIUser, RecordError> read_user_envelope(std::string_view body);
Result<APIJob, RecordError> read_job_envelope(std::string_view body);
// A job poll's answer: the literal null gives none.
Result<std::optional<APIJob>, RecordError> read_job_poll(std::string_view body);
// The connect page's absolute web address ("url").
Result<std::string, RecordError> read_connect_envelope(std::string_view body);
Result<TerritoryEnvelope, RecordError> read_territory_envelope(std::string_view body);
Result<std::vector<EquipmentReportSummary>, RecordError> read_equipment_reports_envelope(std::string_view body);

// The text "message" of an error answer, or none when the body is not an object with a text "message".
std::optional<std::string> read_error_message(std::string_view body);

}  // namespace account
