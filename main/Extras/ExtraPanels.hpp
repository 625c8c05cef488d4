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

class Clock;
class Scheduler;
class Settings;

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
    ExtraPanels(Settings& settings, const Clock& clock, Scheduler& scheduler, QObject* parent = nullptr);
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

private:
    const Clock& clock_;
    Scheduler& scheduler_;
    std::unique_ptr<RaceCountdownStore> countdown_;
    std::unique_ptr<WebPageStore> webPage_;
    std::unique_ptr<LandscapeStore> landscape_;
    std::unique_ptr<TerritoryStore> territory_;
};
