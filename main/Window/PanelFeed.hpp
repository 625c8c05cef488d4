#pragma once
#include <QObject>

class PanelsModel;
class SensorStore;
class Settings;

// Keeps the built-in panels' contents in step with the sensor store: every change of the readings, the ERG
// state, the gear, the plan, the step chime or the distance unit runs the content builder again; the ERG,
// gear and chime controls act on the store when they run. Main thread only.
class PanelFeed : public QObject {
    Q_OBJECT
public:
    PanelFeed(SensorStore& sensors, Settings& settings, PanelsModel& panels, QObject* parent = nullptr);

private:
    void update();

    SensorStore& sensors_;
    Settings& settings_;
    PanelsModel& panels_;
    bool peekHeld_ = false;
    bool planRunning_ = false;  // the snapshot follows a plan that is not finished
};
