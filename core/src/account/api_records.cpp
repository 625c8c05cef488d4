/*
 * Turns answer bodies into account records. Each reader ends up in read_answer, which parses the
 * JSON, demands an object at the top and runs a callback over a Fields reader. Nested Fields write
 * to one shared fault string, so the first failure at any depth turns the later reads into no-ops
 * and becomes the error of the whole answer. A partly filled record is therefore dropped, not
 * returned.
 */
#include "account/api_records.hpp"

#include <utility>

#include "json/strict_reader.hpp"

namespace account {
namespace {

using strict_json::Kind;
using strict_json::Value;

// Reads the members of one object, remembering the first fault with its place ("user.strava.connected").
class Fields {
public:
    // Holds the object and the fault string by reference, so both must outlive the reader.
    Fields(const Value& object, std::string place, std::string& fault)
        : object_(object), place_(std::move(place)), fault_(fault) {}

    bool ok() const { return fault_.empty(); }

    void text(std::string_view key, std::string& out) {
        if (const Value* v = required(key)) read_text(key, *v, out);
    }
    // emplace() runs before the kind is checked, so a wrong kind leaves an empty text in `out`;
    // the fault recorded at the same time makes read_answer discard the record.
    void text(std::string_view key, std::optional<std::string>& out) {
        if (const Value* v = optional(key)) read_text(key, *v, out.emplace());
    }
    void flag(std::string_view key, bool& out) {
        if (const Value* v = required(key)) read_flag(key, *v, out);
    }
    void flag(std::string_view key, std::optional<bool>& out) {
        if (const Value* v = optional(key)) read_flag(key, *v, out.emplace());
    }
    void whole(std::string_view key, std::int64_t& out) {
        const Value* v = required(key);
        if (v == nullptr) return;
        // The kind alone is not enough: an integer that carries no 64-bit value is refused here,
        // before the dereference below.
        if (v->kind != Kind::Integer || !v->int64) return fail(key, "is not a whole number");
        out = *v->int64;
    }
    void texts(std::string_view key, std::vector<std::string>& out) {
        const Value* v = required(key);
        if (v == nullptr) return;
        if (v->kind != Kind::Array) return fail(key, "is not a list");
        for (const Value& item : v->items) {
            // Texts added before the bad item stay in `out`, which does no harm because the fault
            // fails the whole answer.
            if (item.kind != Kind::String) return fail(key, "holds something other than text");
            out.push_back(item.string);
        }
    }
    // A nested record: `read` is called with the member's object and its place.
    template <typename Read>
    void record(std::string_view key, Read&& read) {
        if (const Value* v = required(key)) nested(key, *v, read);
    }
    template <typename T, typename Read>
    void record(std::string_view key, std::optional<T>& out, Read&& read) {
        const Value* v = optional(key);
        if (v == nullptr) return;
        // Filled as a local and moved in afterwards, so an absent or null member leaves `out`
        // empty, while a present object must satisfy the required members of its own record.
        T value;
        nested(key, *v, [&](Fields& f) { read(f, value); });
        out = std::move(value);
    }
    template <typename T, typename Read>
    void records(std::string_view key, std::vector<T>& out, Read&& read) {
        const Value* v = required(key);
        if (v == nullptr) return;
        if (v->kind != Kind::Array) return fail(key, "is not a list");
        // ok() ends the loop at the first faulty element. The index becomes part of the key, so a
        // nameless first device in the first report gives "reports[0].devices[0].name is missing".
        for (std::size_t i = 0; i < v->items.size() && ok(); ++i) {
            // The new element is added inside the callback, so an item that is not an object fails
            // before anything is appended.
            nested(std::string(key) + "[" + std::to_string(i) + "]", v->items[i],
                   [&](Fields& f) { read(f, out.emplace_back()); });
        }
    }

private:
    // Looks up a member that must be there. JSON null counts as missing, and after an earlier
    // fault the result is null without a search, which is why callers simply return on null.
    const Value* required(std::string_view key) {
        if (!ok()) return nullptr;
        const Value* v = object_.find(key);
        if (v == nullptr || v->is_null()) {
            fail(key, "is missing");
            return nullptr;
        }
        return v;
    }
    // Absent and null both give a null pointer without a fault; the kind is left for the caller to
    // check.
    const Value* optional(std::string_view key) {
        if (!ok()) return nullptr;
        const Value* v = object_.find(key);
        return v == nullptr || v->is_null() ? nullptr : v;
    }
    void read_text(std::string_view key, const Value& v, std::string& out) {
        if (v.kind != Kind::String) return fail(key, "is not a text");
        out = v.string;
    }
    void read_flag(std::string_view key, const Value& v, bool& out) {
        if (v.kind != Kind::Boolean) return fail(key, "is not true or false");
        out = v.boolean;
    }
    template <typename Read>
    void nested(std::string_view key, const Value& v, Read&& read) {
        if (v.kind != Kind::Object) return fail(key, "is not an object");
        // The inner reader extends the place and shares the fault string, so a failure inside it
        // also stops the outer reader.
        Fields inner(v, where(key), fault_);
        read(inner);
    }
    std::string where(std::string_view key) const {
        // The top-level place is empty, and joining it like the others would put a dot in front:
        // ".user" instead of "user".
        return place_.empty() ? std::string(key) : place_ + "." + std::string(key);
    }
    void fail(std::string_view key, std::string_view what) {
        // Writes only when no fault is held, so the message names the first problem. The text is
        // never empty, which lets ok() use emptiness as its test.
        if (ok()) fault_ = where(key) + " " + std::string(what);
    }

    const Value& object_;
    std::string place_;
    // Shared with the readers of all nested objects, and owned by read_answer.
    std::string& fault_;
};

// "strava" and its "connected" are required. "webhook" and "ftp" may be absent, but once present
// they need their own members: an "ftp" without "watts" fails the whole user.
void read_user(Fields& f, APIUser& u) {
    f.text("id", u.id);
    f.record("strava", [&](Fields& s) {
        s.flag("connected", u.strava.connected);
        s.text("athleteName", u.strava.athlete_name);
        s.flag("full", u.strava.full);
        s.flag("waitlisted", u.strava.waitlisted);
    });
    f.record("webhook", u.webhook, [](Fields& w, APIUser::Webhook& out) { w.flag("configured", out.configured); });
    f.record("ftp", u.ftp, [](Fields& p, APIUser::Ftp& out) {
        p.whole("watts", out.watts);
        p.text("test", out.test);
    });
}

// Only the activity address is optional; a null "error" is a fault, since the reader treats null
// as missing.
void read_job(Fields& f, APIJob& j) {
    f.text("id", j.id);
    f.text("workoutId", j.workout_id);
    f.text("status", j.status);
    f.text("error", j.error);
    f.text("stravaActivityUrl", j.strava_activity_url);
}

// "devices" and each device's "roles" must be present as lists, though either list may be empty.
void read_report(Fields& f, EquipmentReportSummary& r) {
    f.text("workoutId", r.workout_id);
    f.text("workoutKind", r.workout_kind);
    f.whole("workoutSeconds", r.workout_seconds);
    f.text("appVersion", r.app_version);
    f.text("os", r.os);
    f.records("devices", r.devices, [](Fields& d, EquipmentReportSummary::Device& out) {
        d.text("name", out.name);
        d.text("manufacturer", out.manufacturer);
        d.text("firmware", out.firmware);
        d.texts("roles", out.roles);
        d.whole("drops", out.drops);
        d.flag("worked", out.worked);
        d.text("note", out.note);
    });
    f.text("createdAt", r.created_at);
}

// Reads `body` as one JSON object and hands it to `read`; the first fault ends the reading.
template <typename T, typename Read>
Result<T, RecordError> read_answer(std::string_view body, Read&& read) {
    auto parsed = strict_json::read(body);
    if (!parsed) return Err{RecordError{"the answer is not JSON: " + parsed.error().description}};
    if (parsed->kind != Kind::Object) return Err{RecordError{"the answer is not a JSON object"}};
    std::string fault;
    // Value-initialised, so optional members that the answer leaves out keep their defaults.
    T out{};
    Fields fields(*parsed, "", fault);
    read(fields, out);
    // Fields reports through this string and not through return values, so it has to be checked
    // before `out` is released.
    if (!fault.empty()) return Err{RecordError{fault}};
    return out;
}

}  // namespace

bool APIJob::is_uploading() const { return status == "approved" || status == "processing"; }

Result<APIUser, RecordError> read_user_envelope(std::string_view body) {
    return read_answer<APIUser>(body, [](Fields& f, APIUser& u) { f.record("user", [&](Fields& g) { read_user(g, u); }); });
}

Result<APIJob, RecordError> read_job_envelope(std::string_view body) {
    return read_answer<APIJob>(body, [](Fields& f, APIJob& j) { f.record("job", [&](Fields& g) { read_job(g, j); }); });
}

// Parses the body once only to recognise a bare null, then hands it to read_job_envelope, which
// parses it again and supplies the error text, also for a body that is not JSON.
Result<std::optional<APIJob>, RecordError> read_job_poll(std::string_view body) {
    const auto parsed = strict_json::read(body);
    if (parsed && parsed->is_null()) return std::optional<APIJob>{};
    auto job = read_job_envelope(body);
    if (!job) return Err{std::move(job).error()};
    return std::optional<APIJob>{std::move(job).value()};
}

Result<std::string, RecordError> read_connect_envelope(std::string_view body) {
    return read_answer<std::string>(body, [](Fields& f, std::string& url) { f.text("url", url); });
}

Result<TerritoryEnvelope, RecordError> read_territory_envelope(std::string_view body) {
    return read_answer<TerritoryEnvelope>(body, [](Fields& f, TerritoryEnvelope& t) { f.text("board", t.board); });
}

// read_report serves as the callback for each list element, and the vector itself is the record
// being filled.
Result<std::vector<EquipmentReportSummary>, RecordError> read_equipment_reports_envelope(std::string_view body) {
    return read_answer<std::vector<EquipmentReportSummary>>(
        body, [](Fields& f, std::vector<EquipmentReportSummary>& reports) { f.records("reports", reports, read_report); });
}

// Drops the reason for a failure, so a body that is not JSON and one without "message" look the
// same to the caller.
std::optional<std::string> read_error_message(std::string_view body) {
    auto message = read_answer<std::string>(body, [](Fields& f, std::string& text) { f.text("message", text); });
    if (!message) return std::nullopt;
    return std::move(message).value();
}

}  // namespace account
