#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "Extras/PanelGeometryStore.hpp"
#include "Extras/RaceCountdownEditor.hpp"
#include "Extras/RaceCountdownStore.hpp"
#include "Extras/Stopwatch.hpp"
#include "Extras/WebPageController.hpp"
#include "Extras/WebPageStore.hpp"
#include "LandscapePanel/LandscapeController.hpp"
#include "TerritoryPanel/TerritoryController.hpp"

class Clock;
class Scheduler;
class SensorStore;
class Settings;
class LandscapeUsage;
class TerritoryAccount;

// What the landscape and territory panels read: the live readings and the account; either may be none.
struct ExtraPanelSources {
    const SensorStore* sensors = nullptr;
    TerritoryAccount* territoryAccount = nullptr;
    LandscapeUsage* landscapeUsage = nullptr;
};

// The extra panels' side of the main window: the stores that remember the countdown, web page, landscape and
// territory panels across launches, and the state of a shown panel that lives only as long as the panel —
// made here over the window's clock and scheduler, and owned by the panel's item that asks for it.
class ExtraPanels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(RaceCountdownStore* countdown READ countdown CONSTANT)
    Q_PROPERTY(WebPageStore* webPage READ webPage CONSTANT)
    Q_PROPERTY(PanelGeometryStore* landscape READ landscapeGeometry CONSTANT)
    Q_PROPERTY(PanelGeometryStore* territory READ territoryGeometry CONSTANT)
public:
    ExtraPanels(Settings& settings, const Clock& clock, Scheduler& scheduler, ExtraPanelSources sources = {},
                QObject* parent = nullptr);
    ~ExtraPanels() override;

    RaceCountdownStore* countdown() const { return countdown_.get(); }
    WebPageStore* webPage() const { return webPage_.get(); }
    LandscapeStore* landscape() const { return landscape_.get(); }
    TerritoryStore* territory() const { return territory_.get(); }
    PanelGeometryStore* landscapeGeometry() const;
    PanelGeometryStore* territoryGeometry() const;

    // A shown panel's own state, a child of `owner`: it goes when the panel leaves the canvas.
    Q_INVOKABLE Stopwatch* makeStopwatch(QObject* owner);
    Q_INVOKABLE RaceCountdownEditor* makeCountdownEditor(QObject* owner);
    Q_INVOKABLE WebPageController* makeWebPageController(QObject* owner);
    // The territory game of a shown panel, started and ticking; when `owner` goes, it stops, saves the board
    // once more and goes itself once its saves have ended.
    Q_INVOKABLE TerritoryController* makeTerritoryController(QObject* owner);
    // The landscape scene's controller of a shown panel, following the sensor store.
    Q_INVOKABLE LandscapeController* makeLandscapeController(QObject* owner);

private:
    const Clock& clock_;
    Settings& settings_;
    Scheduler& scheduler_;
    ExtraPanelSources sources_;
    std::unique_ptr<RaceCountdownStore> countdown_;
    std::unique_ptr<WebPageStore> webPage_;
    std::unique_ptr<LandscapeStore> landscape_;
    std::unique_ptr<TerritoryStore> territory_;
};
