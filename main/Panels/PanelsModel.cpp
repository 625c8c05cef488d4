/*
 * Presents the panels to QML as a list in which the row number is the numeric value of the
 * `PanelID`. `update` builds new content for each panel, and `setContent` compares it with the
 * old, stores it and announces the roles that differ, after which views fetch them through `data`.
 * A panel with nothing to show keeps its row with an empty slot, so row numbers stay stable. Input
 * goes the other way: the control methods run callbacks held in the row's content.
 */
#include "Panels/PanelsModel.hpp"

#include <QVariantMap>

#include "Panels/PanelContentBuilder.hpp"
#include "Panels/PanelKind.hpp"

namespace {

QString stateName(PanelSectionRow::State state) {
    switch (state) {
    case PanelSectionRow::State::plain: return QStringLiteral("plain");
    case PanelSectionRow::State::done: return QStringLiteral("done");
    case PanelSectionRow::State::current: return QStringLiteral("current");
    }
    return {};
}

// The roles whose look differs between two contents of one row; the callbacks are not compared (they are
// rebuilt on every run). A row that appears or goes changes every role: the empty list says so.
std::optional<QList<int>> changedRoles(const std::optional<PanelContent>& a, const std::optional<PanelContent>& b) {
    if (a.has_value() != b.has_value()) return QList<int>();
    // Both sides empty means nothing changed. The result has three meanings: no value for no
    // change, an empty list for all roles, and a filled list for just those roles.
    if (!a) return std::nullopt;
    // These helpers reduce each control to the parts that are shown. They keep the optional around
    // them, so a control that appears or goes also counts as a change.
    const auto clocks = [](const std::optional<PanelClock>& c) {
        return c ? std::optional<std::pair<QString, QString>>({c->label, c->value}) : std::nullopt;
    };
    const auto toggles = [](const std::optional<PanelToggle>& t) { return t ? std::optional<bool>(t->isOn) : std::nullopt; };
    const auto segments = [](const std::optional<PanelSegments>& s) {
        return s ? std::optional<std::pair<QStringList, int>>({s->labels, s->selected}) : std::nullopt;
    };
    const auto peeks = [](const std::optional<ClockPeek>& p) { return p ? std::optional<bool>(p->held) : std::nullopt; };
    QList<int> roles;
    const auto note = [&roles](bool same, int role) {
        if (!same) roles.push_back(role);
    };
    note(a->title == b->title, PanelsModel::TitleRole);
    note(a->value == b->value, PanelsModel::ValueRole);
    note(a->unit == b->unit, PanelsModel::UnitRole);
    note(a->detail == b->detail, PanelsModel::DetailRole);
    note(a->detailAlert == b->detailAlert, PanelsModel::DetailAlertRole);
    note(a->progress == b->progress, PanelsModel::ProgressRole);
    note(clocks(a->clock) == clocks(b->clock), PanelsModel::ClockRole);
    note(toggles(a->toggle) == toggles(b->toggle), PanelsModel::ToggleRole);
    // Views learn only whether the buttons exist, so presence is all that is compared.
    note(a->nudge.has_value() == b->nudge.has_value(), PanelsModel::HasNudgeRole);
    note(segments(a->segments) == segments(b->segments), PanelsModel::SegmentsRole);
    note(peeks(a->peek) == peeks(b->peek), PanelsModel::PeekRole);
    note(a->sections == b->sections, PanelsModel::SectionsRole);
    // This must not return the empty list, because `dataChanged` takes an empty role list to mean
    // that every role changed.
    if (roles.isEmpty()) return std::nullopt;
    return roles;
}

}  // namespace

PanelsModel::PanelsModel(QObject* parent) : QAbstractListModel(parent) {}

int PanelsModel::rowCount(const QModelIndex& parent) const {
    // Rows of a flat list have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// There are two kinds of absence: a null pointer for a row outside the list, and a pointer to an
// empty optional for a panel that is not shown. Callers have to test both before reading content.
const std::optional<PanelContent>* PanelsModel::at(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

// Unlike `at`, this does not check the range, so `id` must be one that has a row.
const std::optional<PanelContent>& PanelsModel::content(PanelID id) const {
    return rows_[static_cast<std::size_t>(id)];
}

// Turns the sections into nested lists of maps, with each row's state as text, so that QML can
// read them without knowing the C++ types.
QVariant PanelsModel::sectionsValue(const std::vector<PanelSection>& sections) {
    QVariantList list;
    for (const PanelSection& section : sections) {
        QVariantList rows;
        for (const PanelSectionRow& row : section.rows) {
            rows.push_back(QVariantMap{{"id", row.id}, {"label", row.label}, {"value", row.value},
                                       {"state", stateName(row.state)}});
        }
        list.push_back(QVariantMap{
            {"id", section.id}, {"title", section.title}, {"summary", section.summary}, {"rows", rows}});
    }
    return list;
}

QVariant PanelsModel::data(const QModelIndex& index, int role) const {
    const auto* row = at(index.row());
    if (!row || !index.isValid()) return {};
    const auto id = static_cast<PanelID>(index.row());
    const std::optional<PanelContent>& c = *row;
    // These roles depend on the id alone or on whether content exists, so they are answered before
    // the check for empty content. A hidden panel can still give its name and tint.
    switch (role) {
    case PanelIdRole: return panelRawValue(id);
    case NameRole: return panelName(id);
    case GlyphRole: return panelGlyph(id);
    case TintRole: return panelTint(id);
    case ShownRole: return c.has_value();
    default: break;
    }
    // Everything below dereferences the content, so a hidden panel must leave here.
    if (!c) return {};
    switch (role) {
    case TitleRole: return c->title;
    case ValueRole: return c->value;
    case UnitRole: return c->unit;
    case DetailRole: return c->detail;
    case DetailAlertRole: return c->detailAlert;
    // A missing optional becomes an invalid variant, undefined in QML, which keeps "no progress"
    // apart from a progress of 0. The optional controls below follow the same rule.
    case ProgressRole: return c->progress ? QVariant(*c->progress) : QVariant();
    case ClockRole: return c->clock ? QVariant(QVariantMap{{"label", c->clock->label}, {"value", c->clock->value}}) : QVariant();
    case ToggleRole: return c->toggle ? QVariant(QVariantMap{{"isOn", c->toggle->isOn}}) : QVariant();
    case HasNudgeRole: return c->nudge.has_value();
    case SegmentsRole:
        return c->segments ? QVariant(QVariantMap{{"labels", c->segments->labels}, {"selected", c->segments->selected}})
                           : QVariant();
    case PeekRole: return c->peek ? QVariant(QVariantMap{{"held", c->peek->held}}) : QVariant();
    case SectionsRole: return sectionsValue(c->sections);
    default: return {};
    }
}

// QML delegates reach a role through its name here, so a new role needs an entry as well as a case
// in `data`.
QHash<int, QByteArray> PanelsModel::roleNames() const {
    return {{PanelIdRole, "panelId"},   {NameRole, "name"},         {GlyphRole, "glyph"},       {TintRole, "tint"},
            {ShownRole, "shown"},       {TitleRole, "title"},       {ValueRole, "value"},       {UnitRole, "unit"},
            {DetailRole, "detail"},     {ProgressRole, "progress"}, {ClockRole, "clock"},       {ToggleRole, "toggle"},
            {HasNudgeRole, "hasNudge"}, {SegmentsRole, "segments"}, {PeekRole, "peek"},         {SectionsRole, "sections"},
            {DetailAlertRole, "detailAlert"}};
}

void PanelsModel::update(const SensorSnapshot& snapshot, const ErgReadout& erg, const DistanceUnits& units,
                         const StepSound& sound, const ClockPeek& peek) {
    for (PanelID id : allPanelIDs()) setContent(id, panelContent(id, snapshot, erg, units, sound, peek));
}

void PanelsModel::setContent(PanelID id, std::optional<PanelContent> content) {
    auto& slot = rows_[static_cast<std::size_t>(id)];
    // The comparison has to come before the move, while the slot still holds the old content.
    const std::optional<QList<int>> changed = changedRoles(slot, content);
    // The slot is replaced even when no role changed, so that the controls run the newest
    // callbacks.
    slot = std::move(content);
    // Only the roles that changed, so that views rebind (and redraw) only what shows something new.
    if (changed) {
        const QModelIndex i = index(static_cast<int>(id));
        // The signal comes after the slot is filled, because a view may call `data` while it is
        // being emitted.
        emit dataChanged(i, i, *changed);
    }
}

// Each control runs a copy of its callback: the callback may bring new readings that replace the row.
void PanelsModel::toggle(int row) {
    const auto* c = at(row);
    if (!c || !*c || !(*c)->toggle) return;
    // An empty callback is allowed and does nothing. The row is not altered here; a new switch
    // position shows once new content arrives through `setContent`.
    const auto action = (*c)->toggle->action;
    if (action) action();
}

void PanelsModel::nudge(int row, int direction) {
    const auto* c = at(row);
    if (!c || !*c || !(*c)->nudge) return;
    // Only the sign of `direction` counts: -1 and -5 both make one decrement, and 0 counts as an
    // increment.
    const auto action = direction < 0 ? (*c)->nudge->decrement : (*c)->nudge->increment;
    if (action) action();
}

void PanelsModel::selectSegment(int row, int index) {
    const auto* c = at(row);
    if (!c || !*c || !(*c)->segments) return;
    const auto select = (*c)->segments->select;
    // The index is passed on as it came, and the highlighted segment changes only when new content
    // carries another `selected`.
    if (select) select(index);
}

// Called for both press and release, with `held` telling them apart. If the content loses its peek
// in between, the release is dropped.
void PanelsModel::peekHold(int row, bool held) {
    const auto* c = at(row);
    if (!c || !*c || !(*c)->peek) return;
    const auto hold = (*c)->peek->hold;
    if (hold) hold(held);
}
