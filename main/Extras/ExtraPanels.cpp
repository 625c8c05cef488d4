/*
 * Builds the stores that last as long as this object and, on request, the state behind a shown
 * panel. The stopwatch, countdown editor, web page and landscape objects are children of the item
 * that asks and go with it. The territory controller is a child of this object instead and learns
 * through a signal that its panel has gone.
 */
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

// The references and the pointers inside sources are kept, so what they refer to must outlive this
// object. The stores read their saved values while they are being made, so settings must be ready
// by then.
ExtraPanels::ExtraPanels(Settings& settings, const Clock& clock, Scheduler& scheduler, ExtraPanelSources sources,
                         QObject* parent)
    : QObject(parent),
      clock_(clock),
      settings_(settings),
      scheduler_(scheduler),
      sources_(sources),
      countdown_(std::make_unique<RaceCountdownStore>(settings)),
      webPage_(std::make_unique<WebPageStore>(settings)),
      landscape_(std::make_unique<LandscapeStore>(settings)),
      territory_(std::make_unique<TerritoryStore>(settings)) {}

// The controllers still saving go first, while the account they save to is certainly there.
ExtraPanels::~ExtraPanels() { qDeleteAll(findChildren<TerritoryController*>(Qt::FindDirectChildrenOnly)); }

// LandscapeStore has no Q_OBJECT of its own, so QML reaches it through the base type, which
// carries the geometry property.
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

TerritoryController* ExtraPanels::makeTerritoryController(QObject* owner) {
    // Not the panel's child: it outlives the panel until its last save has ended.
    auto* controller = ownedBy(new TerritoryController(settings_, clock_, this));
    controller->startTicking(scheduler_, sources_.sensors);
    controller->start(sources_.territoryAccount);
    // As the controller is not a child of the owner, this signal is what ties it to the panel.
    // With the controller as receiver, the connection ends by itself if the controller is deleted
    // first.
    connect(owner, &QObject::destroyed, controller, &TerritoryController::close);
    return controller;
}

LandscapeController* ExtraPanels::makeLandscapeController(QObject* owner) {
    auto* controller = ownedBy(new LandscapeController(clock_, scheduler_, sources_.landscapeUsage,
                                                       QStringLiteral(":/landscape"), owner));
    controller->follow(sources_.sensors, settings_);
    return controller;
}
