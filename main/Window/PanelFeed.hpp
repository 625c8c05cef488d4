#pragma once
#include <QObject>

class PanelsModel;
class SensorStore;
class Settings;

// Keeps the built-in panels' contents in step with the sensor store: every change of the readings, the ERG
// state, the step chime or the distance unit runs the content builder again. Main thread only.
class PanelFeed : public QObject {
    Q_OBJECT
public:
    static const QString distanceUnitKey;  // "distanceUnitKm"

    PanelFeed(SensorStore& sensors, Settings& settings, PanelsModel& panels, QObject* parent = nullptr);

private:
    void update();

    SensorStore& sensors_;
    Settings& settings_;
    PanelsModel& panels_;
    bool peekHeld_ = false;
};
