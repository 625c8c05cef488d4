#include "Extras/ExtraPanels.hpp"

#include <QQmlEngine>


namespace {

// Owned by its parent item, never by the script engine's garbage collector.
template <typename T>
T* ownedBy(T* made) {
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    return made;
}

}  // namespace

ExtraPanels::ExtraPanels(Settings& settings, const Clock& clock, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      clock_(clock),
      scheduler_(scheduler),
      countdown_(std::make_unique<RaceCountdownStore>(settings)),
      webPage_(std::make_unique<WebPageStore>(settings)),
      landscape_(std::make_unique<LandscapeStore>(settings)),
      territory_(std::make_unique<TerritoryStore>(settings)) {}

ExtraPanels::~ExtraPanels() = default;

PanelGeometryStore* ExtraPanels::landscapeGeometry() const { return landscape_.get(); }
PanelGeometryStore* ExtraPanels::territoryGeometry() const { return territory_.get(); }

Stopwatch* ExtraPanels::makeStopwatch(QObject* owner) {
    return ownedBy(new Stopwatch(clock_, scheduler_, owner));
}

RaceCountdownEditor* ExtraPanels::makeCountdownEditor(QObject* owner) {
    return ownedBy(new RaceCountdownEditor(*countdown_, clock_, scheduler_, owner));
}

WebPageController* ExtraPanels::makeWebPageController(QObject* owner) {
    return ownedBy(new WebPageController(scheduler_, owner));
}
