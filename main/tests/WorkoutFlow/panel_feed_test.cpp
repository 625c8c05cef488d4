// The panels shown over the sensor store: during a ride the ERG panel's keys engage the trainer and move its
// target.
#include "SensorStore/store_fixture.hpp"

#include "Layout/PanelID.hpp"
#include "Panels/PanelsModel.hpp"
#include "Window/PanelFeed.hpp"

class PanelFeedFlow : public StoreTest {
protected:
    void SetUp() override {
        launchWithTrainer();
        settle(2.0);
        feed = std::make_unique<PanelFeed>(*store, *settings, panels);
    }
    void TearDown() override { feed.reset(); }
    static int ergRow() { return static_cast<int>(PanelID::erg); }

    PanelsModel panels;
    std::unique_ptr<PanelFeed> feed;
};

TEST_F(PanelFeedFlow, DuringARideTheErgPanelEngagesAndNudgesTheTarget) {
    store->startWorkout(recording::WorkoutMode::Biking);
    settle(1.0);
    panels.toggle(ergRow());
    settle(1.0);
    ASSERT_TRUE(store->ergEngaged());
    const int target = store->ergTargetWatts();
    panels.nudge(ergRow(), 1);
    settle(1.0);
    EXPECT_EQ(store->ergTargetWatts(), target + 5);
    EXPECT_EQ(panels.content(PanelID::erg)->value, QString::number(target + 5));
    panels.toggle(ergRow());
    settle(1.0);
    EXPECT_FALSE(store->ergEngaged());
}
