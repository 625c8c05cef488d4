#include "Results/WorkoutPushError.hpp"

#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

namespace {
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;
}  // namespace

QString WorkoutPushError::description() const {
    return std::visit(
        Overloaded{
            [](const Rejected& r) { return QStringLiteral("Webhook refused it (%1): %2").arg(r.status).arg(r.message); },
            [](const NotConfigured&) { return QStringLiteral("No push config — write ~/.config/pedalwick/push.json"); },
            [](const Transport& t) { return t.description; },
        },
        kind);
}

void logPushFailure(const WorkoutPushError& error) {
    appError("push", QStringLiteral("Push failed: ") + cleanOutsideText(error.description()));
}
