/*
 * Builds the whole XML document in one string, from top to bottom. The sport is settled first
 * because it decides where cadence goes, and distances are integrated up front so that the lap
 * total, written before the track, is already known. Each sample then becomes a trackpoint stamped
 * with the start time plus its own offset. The helpers append to the shared string, so the order
 * of the calls is the order of the elements.
 */
#include "tcx/tcx_writer.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "recording/clock_text.hpp"
#include "util/rounding.hpp"
#include "util/saturating.hpp"

namespace tcx {

namespace {

enum class Sport { Running, Biking, Other };

// The match is exact and case-sensitive; an empty or unlisted type becomes Other, for which no
// cadence is written at all.
Sport sport_of(std::string_view sport_type) {
    if (sport_type == "Run" || sport_type == "VirtualRun") return Sport::Running;
    if (sport_type == "Ride" || sport_type == "VirtualRide") return Sport::Biking;
    return Sport::Other;
}

std::string_view sport_attribute(Sport sport) {
    switch (sport) {
        case Sport::Running: return "Running";
        case Sport::Biking: return "Biking";
        case Sport::Other: break;
    }
    return "Other";
}

// Two decimals; a value that is not finite takes the schema's own spelling (NaN, INF, -INF) so the document
// stays valid.
void append_distance(std::string& out, double meters) {
    if (std::isnan(meters)) {
        out += "NaN";
    } else if (std::isinf(meters)) {
        out += meters > 0 ? "INF" : "-INF";
    } else {
        fmt::format_to(std::back_inserter(out), "{:.2f}", meters);
    }
}

// The trailing Z marks the time as UTC, so the seconds passed in must be Unix time without a zone
// offset.
void append_time(std::string& out, std::int64_t seconds) {
    out += recording::civil_datetime(seconds);
    out += 'Z';
}

// The schema's heart rate is a byte from 1 up; any reading above 0 is kept inside that range.
std::int64_t heart_rate_value(double bpm) { return std::clamp<std::int64_t>(rounding::to_int<std::int64_t>(bpm), 1, 255); }

// The schema fixes the order of a trackpoint's children: time, distance, heart rate, cadence,
// extensions. Moving one of these blocks would make the document invalid. A metric that is 0 or
// below is left out rather than written as 0.
void append_trackpoint(std::string& out, const recording::WorkoutSample& sample, double distance, Sport sport,
                       std::int64_t start) {
    const auto line = [&out](std::string_view indent_and_text) {
        out += indent_and_text;
        out += '\n';
    };
    // Run cadence belongs in the extension block, while bike cadence has a plain element of its
    // own, so a sample never carries both.
    const bool run_cadence = sport == Sport::Running && sample.cadence_rpm > 0;
    const bool power = sample.power_watts > 0;

    line("      <Trackpoint>");
    out += "        <Time>";
    // The saturating addition keeps an extreme start or offset from overflowing a signed integer,
    // which would be undefined behaviour.
    append_time(out, saturating::add(start, sample.t));
    line("</Time>");
    out += "        <DistanceMeters>";
    append_distance(out, distance);
    line("</DistanceMeters>");
    if (sample.heart_rate_bpm > 0) {
        fmt::format_to(std::back_inserter(out), "        <HeartRateBpm><Value>{}</Value></HeartRateBpm>\n",
                       heart_rate_value(sample.heart_rate_bpm));
    }
    if (sport == Sport::Biking && sample.cadence_rpm > 0) {
        // The cap is applied before the conversion to an integer, so a reading of 300 is written
        // as 254.
        fmt::format_to(std::back_inserter(out), "        <Cadence>{}</Cadence>\n",
                       rounding::to_int<std::int64_t>(std::min(sample.cadence_rpm, 254.0)));
    }
    // The block is opened only when it will hold something; a biking second with cadence but no
    // power gets no extensions.
    if (power || run_cadence) {
        line("        <Extensions>");
        line("          <TPX xmlns=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">");
        if (power) {
            fmt::format_to(std::back_inserter(out), "            <Watts>{}</Watts>\n",
                           rounding::to_int<std::int64_t>(sample.power_watts));
        }
        if (run_cadence) {
            fmt::format_to(std::back_inserter(out), "            <RunCadence>{}</RunCadence>\n",
                           rounding::to_int<std::int64_t>(sample.cadence_rpm));
        }
        line("          </TPX>");
        line("        </Extensions>");
    }
    line("      </Trackpoint>");
}

}  // namespace

std::vector<double> cumulative_distance(const std::vector<recording::WorkoutSample>& samples) {
    std::vector<double> distances;
    distances.reserve(samples.size());
    double total = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The later sample's speed covers the whole gap before it, and the first sample adds
        // nothing. Times 0, 1, 3 with speeds 2, 3, 4 give 0, then 3, then 3 + 2 * 4 = 11.
        if (i > 0) total += saturating::difference(samples[i].t, samples[i - 1].t) * samples[i].speed_mps;
        distances.push_back(total);
    }
    return distances;
}

std::string encode(const recording::WorkoutPushPayload& payload, std::int64_t start) {
    const auto& samples = payload.samples;
    const Sport sport = sport_of(payload.sport_type);
    const std::vector<double> distances = cumulative_distance(samples);
    // A positive elapsed time from the payload wins. Otherwise the last sample's offset stands in,
    // or 0 when there are no samples.
    const std::int64_t total_seconds =
        payload.elapsed_time > 0 ? payload.elapsed_time : (samples.empty() ? 0 : samples.back().t);
    // Taken from the last trackpoint so that the lap and its track end on the same distance.
    const double lap_distance = distances.empty() ? 0.0 : distances.back();

    constexpr std::size_t bytes_per_trackpoint = 400;  // a trackpoint with every element
    std::string out;
    out.reserve(1024 + samples.size() * bytes_per_trackpoint);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n";
    out += "  <Activities>\n";
    fmt::format_to(std::back_inserter(out), "    <Activity Sport=\"{}\">\n", sport_attribute(sport));
    out += "      <Id>";
    append_time(out, start);
    out += "</Id>\n";
    out += "      <Lap StartTime=\"";
    append_time(out, start);
    out += "\">\n";
    fmt::format_to(std::back_inserter(out), "        <TotalTimeSeconds>{}</TotalTimeSeconds>\n", total_seconds);
    out += "        <DistanceMeters>";
    append_distance(out, lap_distance);
    out += "</DistanceMeters>\n";
    out += "        <Calories>0</Calories>\n";
    out += "        <Intensity>Active</Intensity>\n";
    out += "        <TriggerMethod>Manual</TriggerMethod>\n";
    out += "        <Track>\n";
    // One index serves both vectors because cumulative_distance returns exactly one entry per
    // sample.
    for (std::size_t i = 0; i < samples.size(); ++i) append_trackpoint(out, samples[i], distances[i], sport, start);
    out += "        </Track>\n";
    out += "      </Lap>\n";
    out += "    </Activity>\n";
    out += "  </Activities>\n";
    out += "</TrainingCenterDatabase>\n";
    return out;
}

}  // namespace tcx
