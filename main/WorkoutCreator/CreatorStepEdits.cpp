// The step list's keys and fields, turned from the rows' id texts into edits of the draft.
#include "WorkoutCreator/CreatorModel.hpp"
#include "WorkoutCreator/StepListEditing.hpp"

namespace {

// The id whose text is `text` among the draft's entries and steps; an unknown text gives an id no entry has.
DraftId idOf(const DraftPlan& draft, const QString& text) {
    // Entries and their steps are searched together, each entry before its own steps, and the
    // first equal text wins. The comparison is exact, and DraftId::text() writes lower-case hex
    // with hyphens, so another spelling of the same id finds nothing.
    const std::string wanted = text.toStdString();
    for (const DraftEntry& entry : draft.entries) {
        if (entry.id.text() == wanted) return entry.id;
        for (const DraftStep& step : entry.steps) {
            if (step.id.text() == wanted) return step.id;
        }
    }
    return DraftId{};
}

std::optional<step_list::Field> fieldNamed(const QString& name) {
    using step_list::Field;
    // These are the names accepted from the step rows, case included: "toWatts" gives
    // Field::ToWatts, while "ToWatts" gives no field. A name changed here has to change where the
    // rows send it as well.
    static const std::pair<const char*, Field> fields[] = {{"name", Field::Name},     {"duration", Field::Duration},
                                                           {"watts", Field::Watts},   {"toWatts", Field::ToWatts},
                                                           {"pace", Field::Pace},     {"toPace", Field::ToPace}};
    for (const auto& [text, field] : fields) {
        if (name == QLatin1String(text)) return field;
    }
    return std::nullopt;
}

}  // namespace

void CreatorModel::setStepField(const QString& entry, const QString& step, const QString& field, const QString& text) {
    const std::optional<step_list::Field> which = fieldNamed(field);
    // An unknown field name stops before edit, so the draft is not checked again and no signal
    // goes out.
    if (!which) return;
    // The ids are looked up inside the change, in the very draft being edited. Capturing by
    // reference is sound because edit runs the change before it returns.
    edit([&](DraftPlan& d) { step_list::setField(d, idOf(d, entry), idOf(d, step), *which, text.toStdString()); });
}

void CreatorModel::toggleRamp(const QString& entry, const QString& step) {
    edit([&](DraftPlan& d) { step_list::toggleRamp(d, idOf(d, entry), idOf(d, step)); });
}

void CreatorModel::toggleErg(const QString& entry, const QString& step) {
    edit([&](DraftPlan& d) { step_list::toggleErg(d, idOf(d, entry), idOf(d, step)); });
}

void CreatorModel::toggleMiles(const QString& entry, const QString& step) {
    edit([&](DraftPlan& d) { step_list::toggleMiles(d, idOf(d, entry), idOf(d, step)); });
}

void CreatorModel::setRepeatCount(const QString& block, const QString& text) {
    // The text goes on as typed; turning it into a count is left to step_list.
    edit([&](DraftPlan& d) { step_list::setRepeatCount(d, idOf(d, block), text.toStdString()); });
}

void CreatorModel::moveEntry(const QString& entry, int offset) {
    edit([&](DraftPlan& d) { step_list::move(d, idOf(d, entry), offset); });
}

void CreatorModel::duplicateEntry(const QString& entry) {
    edit([&](DraftPlan& d) { step_list::duplicate(d, idOf(d, entry)); });
}

void CreatorModel::removeEntry(const QString& entry) {
    edit([&](DraftPlan& d) { step_list::removeEntry(d, idOf(d, entry)); });
}

void CreatorModel::removeStep(const QString& block, const QString& step) {
    edit([&](DraftPlan& d) { step_list::removeStep(d, idOf(d, block), idOf(d, step)); });
}

void CreatorModel::addBlockStep(const QString& block) {
    edit([&](DraftPlan& d) { step_list::addBlockStep(d, idOf(d, block)); });
}

// step_list::addStep already takes just the draft, so it serves as the change itself, with no id
// to look up.
void CreatorModel::addStep() { edit(step_list::addStep); }

void CreatorModel::addBlock() { edit(step_list::addBlock); }
