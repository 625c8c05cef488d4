#pragma once
// Why a plan was refused: one case, Invalid, whose message is the whole text shown to the athlete.
#include <string>

namespace plan {

class PlanError {
public:
    enum class Kind { Invalid };

    static PlanError invalid(std::string message) { return PlanError(Kind::Invalid, std::move(message)); }

    Kind kind() const { return kind_; }
    // The display form: the message alone.
    const std::string& message() const { return message_; }
    // The debug form: "Invalid(<message>)".
    std::string debug_text() const { return "Invalid(" + message_ + ")"; }

    bool operator==(const PlanError&) const = default;

private:
    PlanError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

}  // namespace plan
