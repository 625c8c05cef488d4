/*
 * Writes usage counts and their context as one JSON object, in the member names and shapes that
 * read_batch expects. write_batch drives a single json::Writer from start to end; the helpers add
 * one array or object each to that writer, so each must close what it opens. The counts are
 * written as they stand, with no caps or checks applied here.
 */
#include "json/writer.hpp"
#include "usage/batch_json.hpp"
#include "usage/clean_text.hpp"

namespace usage {
namespace {

template <typename V>
void write_map(json::Writer& out, const KeyedCounts<V>& map) {
    out.begin_object();
    // Iterates in key order, so equal maps give equal text.
    for (const auto& [key, value] : map) out.member(key, value);
    out.end_object();
}

void write_workouts(json::Writer& out, const std::vector<WorkoutEntry>& workouts) {
    out.begin_array();
    // read_workout requires each of these members, so dropping or renaming one would make stored
    // batches unreadable.
    for (const auto& w : workouts) {
        out.begin_object()
            .member("kind", w.kind)
            .member("plan", w.plan)
            .member("erg", w.erg)
            .member("gearing", w.gearing)
            .member("overlay", w.overlay)
            .member("stepChime", w.step_chime)
            .member("minutes", w.minutes)
            .member("outcome", w.outcome)
            .end_object();
    }
    out.end_array();
}

void write_pushes(json::Writer& out, const std::vector<PushEntry>& pushes) {
    out.begin_array();
    for (const auto& p : pushes) {
        // seconds is an optional, and read_push accepts both a null and a missing member for an
        // empty one.
        out.begin_object().member("ok", p.ok).member("code", p.code).member("seconds", p.seconds).end_object();
    }
    out.end_array();
}

void write_updates(json::Writer& out, const std::vector<UpdateEntry>& updates) {
    out.begin_array();
    for (const auto& u : updates) {
        out.begin_object().member("from", u.from).member("to", u.to).member("ok", u.ok).end_object();
    }
    out.end_array();
}

}  // namespace

std::string write_batch(const Counts& counts, const UsageContext& context) {
    // The argument grows with the number of list entries: two workouts and one push give 512 + 160
    // * 3 = 992.
    json::Writer out(512 + 160 * (counts.workouts.size() + counts.pushes.size() + counts.updates.size()));
    // Only the context passes through text() here; labels and keys inside the counts must have
    // been cleaned before they were counted.
    out.begin_object()
        .member("installId", text(context.install_id))
        .member("appVersion", text(context.app_version))
        .member("os", text(context.os))
        .member("cpu", text(context.cpu))
        .member("launches", counts.launches);
    // key() names the member whose value the next call writes, so each pair must stay together and
    // in this order.
    out.key("panels");
    write_map(out, counts.panels);
    out.key("workouts");
    write_workouts(out, counts.workouts);
    out.key("pushes");
    write_pushes(out, counts.pushes);
    out.key("updates");
    write_updates(out, counts.updates);
    out.key("problems");
    write_map(out, counts.problems);
    const auto& landscape = counts.landscape;
    out.key("landscape")
        .begin_object()
        .member("minutes", landscape.minutes)
        .member("frames", landscape.frames)
        .member("framesOver20ms", landscape.frames_over_20ms)
        .member("framesOver33ms", landscape.frames_over_33ms)
        .end_object();
    out.key("onboarding").begin_object().key("furthest");
    write_map(out, counts.onboarding.furthest);
    out.member("finished", counts.onboarding.finished).end_object();
    out.end_object();
    // take() is called on an rvalue and ends the use of the writer, so it must come after the last
    // end_object.
    return std::move(out).take();
}

}  // namespace usage
