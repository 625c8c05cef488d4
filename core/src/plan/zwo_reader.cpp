/*
 * Pulls XML events one at a time and builds a raw bike plan from them. decode tracks whether it is
 * inside the workout element and which header text it awaits; elements inside, other than text
 * events, go to read_block, which picks a builder by element name. The builder draws its numbers
 * through a BlockReader that notes the first fault and answers 0 from then on, and read_block then
 * discards the half-built step. That first fault ends the decoding, so the order of reads decides
 * which message the caller gets.
 */
#include "plan/zwo_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "text/ascii_case.hpp"
#include "text/characters.hpp"
#include "text/parse_decimal.hpp"
#include "text/utf8.hpp"
#include "util/rounding.hpp"
#include "xml/pull_reader.hpp"

namespace plan::zwo {
namespace {

using Fault = Err<std::string>;

// Text of a name or sport type: references expanded (text that cannot be expanded counts as empty), trimmed.
std::string text_value(std::string_view raw) {
    const auto expanded = xml::expand_references(text::decode_utf8_lossy(raw));
    return expanded ? text::trim_white_space(*expanded) : std::string();
}

// The attributes one block reads, in the order it reads them. The first problem is kept and ends the
// reading: every later read does nothing and gives 0.
class BlockReader {
public:
    BlockReader(const Block& block, std::size_t n, std::optional<double> ftp) : block_(block), n_(n), ftp_(ftp) {}

    // A required attribute; with a fallback, the fallback is read when the first is absent, and a missing
    // pair is reported by the fallback's name.
    double required(std::string_view name, std::optional<std::string_view> fallback = {}) {
        if (fault_) return 0;
        // The fallback covers an absent attribute, not a malformed one: Power="abc" is a fault
        // even when PowerLow is good.
        auto value = block_.number(name);
        if (!value.ok()) {
            fault_ = std::move(value).error();
            return 0;
        }
        if (value.value()) return *value.value();
        if (fallback) return required(*fallback);
        fault_ = fmt::format("Step {}: needs {}", n_, name);
        return 0;
    }

    // The point where a power-bearing block needs a usable FTP.
    double ftp() {
        if (fault_) return 0;
        // A NaN fails this comparison too, so it gets the same message as a missing or zero FTP.
        if (ftp_ && *ftp_ > 0) return *ftp_;
        fault_ = "Set your FTP in the Workout menu to ride a .zwo plan";
        return 0;
    }

    void fail(std::string message) {
        if (!fault_) fault_ = std::move(message);
    }
    const std::optional<std::string>& fault() const { return fault_; }
    std::size_t n() const { return n_; }

private:
    // Borrowed, so the block must outlive the reader; decode's temporary Block lasts until
    // read_block returns.
    const Block& block_;
    std::size_t n_;
    std::optional<double> ftp_;
    std::optional<std::string> fault_;
};

// A fraction of FTP in whole watts, halves away from zero. It stays a double so that the plan's own checks
// see a value that is not a number or out of range.
double watts(double fraction, double ftp) { return std::round(fraction * ftp); }

// The power is read before the FTP is asked for, so a block with no power reports that first, and
// a missing FTP comes before a missing Duration.
RawStep steady(BlockReader& in) {
    const double power = in.required("Power", "PowerLow");
    const double ftp = in.ftp();
    RawStep step;
    step.seconds = in.required("Duration");
    step.watts = watts(power, ftp);
    return step;
}

// PowerLow is where the step starts and PowerHigh where it ends, for a cool-down as well; the two
// are not sorted. With an FTP of 200, 0.5 and 0.75 give 100 W to 150 W.
RawStep ramp(BlockReader& in, const char* name) {
    const double low = in.required("PowerLow");
    const double ftp = in.ftp();
    const double high = in.required("PowerHigh");
    RawStep step;
    step.name = name;
    step.seconds = in.required("Duration");
    step.watts = watts(low, ftp);
    step.to_watts = watts(high, ftp);
    return step;
}

// Builds one repeat block with two children and leaves the unrolling to from_raw. Repeat 5 with
// OnPower 1.2 and OffPower 0.5 at an FTP of 250 gives 300 W and 125 W, ten steps once flattened.
RawStep intervals(BlockReader& in) {
    const double repeat = in.required("Repeat");
    const double on_power = in.required("OnPower", "PowerOnLow");
    const double off_power = in.required("OffPower", "PowerOffLow");
    const double on_duration = in.required("OnDuration");
    const double ftp = in.ftp();
    const double off_duration = in.required("OffDuration");
    // Infinity equals its own truncation, so it needs the separate finite test; 2.5 differs from 2
    // and is refused. After an earlier fault repeat may be 0, which passes, and fail would keep
    // the earlier message anyway.
    if (!std::isfinite(repeat) || repeat != std::trunc(repeat)) {
        in.fail(fmt::format("Step {}: Repeat must be a whole number", in.n()));
    }
    RawStep on;
    on.name = "On";
    on.seconds = on_duration;
    on.watts = watts(on_power, ftp);
    RawStep off;
    off.name = "Off";
    off.seconds = off_duration;
    off.watts = watts(off_power, ftp);
    RawStep block;
    block.repeat = rounding::to_int<std::int64_t>(repeat);  // a huge count saturates; the plan's step cap ends it
    block.steps = std::vector<RawStep>{std::move(on), std::move(off)};
    return block;
}

// Asks for no FTP, so a file made up of such blocks decodes without one. With no target set, erg
// is switched off explicitly for the step.
RawStep open_step(BlockReader& in, const char* name) {
    RawStep step;
    step.name = name;
    step.seconds = in.required("Duration");
    step.erg = false;
    return step;
}

bool is_text_event(std::string_view element) {
    return text::equals_ignoring_ascii_case(element, "textevent") ||
           text::equals_ignoring_ascii_case(element, "textevents");
}

// Element names must match in exact letter case, unlike attribute names.
Result<RawStep, std::string> read_block(std::string_view element, const Block& block, std::size_t n,
                                        std::optional<double> ftp) {
    BlockReader in(block, n, ftp);
    RawStep step;
    if (element == "SteadyState" || element == "SolidState") step = steady(in);
    else if (element == "Warmup") step = ramp(in, "Warm-up");
    else if (element == "Ramp") step = ramp(in, "Ramp");
    else if (element == "Cooldown") step = ramp(in, "Cool-down");
    else if (element == "IntervalsT") step = intervals(in);
    else if (element == "FreeRide") step = open_step(in, "Free ride");
    else if (element == "MaxEffort") step = open_step(in, "Max effort");
    else in.fail(fmt::format("Step {}: <{}> isn't supported in .zwo files", n, element));
    // Checked once, after the builder has run to its end; until here a faulty step may hold zeros
    // that must not reach the plan.
    if (in.fault()) return Fault{*in.fault()};
    return step;
}

enum class Pending { None, Name, SportType };

}  // namespace

Result<std::optional<double>, std::string> Block::number(std::string_view name) const {
    xml::Attributes attributes(attributes_);
    while (const auto attribute = attributes.next()) {
        // The prefix is dropped and letter case ignored, so "power" answers a request for "Power".
        // The first match settles the result, and a later duplicate is not looked at.
        if (!text::equals_ignoring_ascii_case(xml::local_name(attribute->name), name)) continue;
        const std::string value = text::decode_utf8_lossy(attribute->raw_value);
        const auto number = text::parse_decimal(text::trim_white_space(value));
        // Quotes the name that was asked for, not the file's spelling, and the value before
        // trimming.
        if (!number) return Fault{fmt::format("Step {}: {}=\"{}\" is not a number", number_, name, value)};
        return std::optional<double>(*number);
    }
    return std::optional<double>();
}

Result<RawPlan, std::string> decode(std::string_view xml, std::optional<double> ftp_watts) {
    RawPlan plan;
    // Set up front, so a file without a sportType counts as a bike workout.
    plan.sport = "bike";
    std::vector<RawStep> blocks;
    bool inside_workout = false;
    Pending pending = Pending::None;

    xml::PullReader reader(xml);
    while (true) {
        auto event = reader.next();
        if (!event.ok()) return Fault{"Not a Zwift workout file: " + event.error().description};
        const xml::Event& e = event.value();
        if (e.kind == xml::EventKind::Eof) break;
        const std::string_view element = xml::local_name(e.name);
        switch (e.kind) {
            case xml::EventKind::Start:
            case xml::EventKind::Empty:
                if (inside_workout) {
                    // Leaves the switch, not the loop. Text events use up no step number, so the
                    // block after one is numbered as if it were not there.
                    if (is_text_event(element)) break;
                    const std::size_t n = blocks.size() + 1;
                    auto step = read_block(element, Block(e.attributes, n), n, ftp_watts);
                    if (!step.ok()) return Fault{std::move(step).error()};
                    blocks.push_back(std::move(step).value());
                } else if (e.kind == xml::EventKind::Start) {
                    // Only a start tag gets here. An empty <name/> has no text or end tag to clear
                    // the pending state, and an empty <workout/> would leave the reader inside the
                    // workout.
                    if (element == "name") pending = Pending::Name;
                    else if (element == "sportType") pending = Pending::SportType;
                    else if (element == "workout") inside_workout = true;
                }
                break;
            case xml::EventKind::End:
                // The blocks are kept, so a second workout element adds its steps to the same
                // list.
                if (element == "workout") inside_workout = false;
                // Without this, an empty <name></name> would take the next text outside the
                // workout, even the white space between elements, as its own.
                pending = Pending::None;
                break;
            case xml::EventKind::Text:
                if (inside_workout) {
                    // text inside the workout is never a name or a sport type
                } else if (pending == Pending::Name) {
                    std::string name = text_value(e.text);
                    // A blank name stays absent, so from_raw can use the fallback name.
                    if (!name.empty()) plan.name = std::move(name);
                } else if (pending == Pending::SportType) {
                    // Blank text is refused too, since it does not equal "bike".
                    if (!text::equals_ignoring_ascii_case(text_value(e.text), "bike")) {
                        return Fault{std::string("Only bike .zwo files are supported")};
                    }
                }
                // One piece of text answers the pending element: in "Foo<!-- x -->Bar" the name is
                // Foo.
                pending = Pending::None;
                break;
            default:
                break;  // comments, CDATA, declarations, instructions, document types
        }
    }
    // Also reached when the workout holds nothing but text events.
    if (blocks.empty()) return Fault{std::string("The .zwo file has no workout steps")};
    plan.steps = std::move(blocks);
    return plan;
}

}  // namespace plan::zwo
