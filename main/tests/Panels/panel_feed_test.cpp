// The panels fed from the sensor store on the simulated trainer: the ERG panel's chips and keys act on the
// store, the gear readout follows virtual gearing, a plan's ERG detail names the plan, and a new plan never
// starts with its clock peeked.
#include "SensorStore/store_fixture.hpp"

#include "Panels/PanelsModel.hpp"
#include "Window/PanelFeed.hpp"
#include "plan/workout_plan.hpp"

namespace {

// The feed is declared after the model and so is destroyed first, while the model it was built
// with still exists.
class PanelFeedTest : public StoreTest {
protected:
    void SetUp() override {
        launch();
        settle();
        connectAndSettle(simcatalog::trainer());
        ASSERT_TRUE(store->ergAvailable());
        feed = std::make_unique<PanelFeed>(*store, *settings, model);
    }
    // Asks the model on each call, so an expectation after an action sees the content of that
    // moment.
    const std::optional<PanelContent>& erg() const { return model.content(PanelID::erg); }
    // The model's actions take a row number, which is the numeric value of the PanelID.
    static int row(PanelID id) { return static_cast<int>(id); }

    PanelsModel model;
    std::unique_ptr<PanelFeed> feed;
};

TEST_F(PanelFeedTest, TheGearReadoutShiftsTheStoreAndTheRideOffersErg) {
    ASSERT_TRUE(store->gearingActive());
    ASSERT_TRUE(erg());
    EXPECT_EQ(erg()->title, QStringLiteral("Erg off \u00B7 gear"));
    const int gear = store->gear();
    model.nudge(row(PanelID::erg), +1);
    EXPECT_EQ(store->gear(), gear + 1);
    EXPECT_EQ(erg()->value, QString::number(gear + 1));

    store->startWorkout(recording::WorkoutMode::Biking);
    ASSERT_TRUE(erg() && erg()->toggle);
    model.toggle(row(PanelID::erg));
    EXPECT_TRUE(store->ergEngaged());
    EXPECT_EQ(erg()->title, QStringLiteral("Erg"));
    EXPECT_EQ(erg()->detail, QString()) << "no plan: manual ERG";
    // The same nudge that shifted one gear now moves the target by 5 W, because ERG is engaged.
    // The target is read first since its starting value is not fixed here.
    const int target = store->ergTargetWatts();
    model.nudge(row(PanelID::erg), +1);
    EXPECT_EQ(store->ergTargetWatts(), target + 5);
}

TEST_F(PanelFeedTest, APlansErgNamesThePlanAndANewPlanStartsUnpeeked) {
    auto plan = plan::WorkoutPlan::from_json(
        R"({"version": 1, "sport": "bike", "hideClock": true, "steps": [{"seconds": 600, "watts": 200}]})", "Hidden");
    ASSERT_TRUE(plan.ok());
    store->startWorkout(plan.value());
    settle(2.0);
    ASSERT_TRUE(erg());
    // The plan may have engaged ERG already, and a toggle would then switch it off.
    if (!store->ergEngaged()) model.toggle(row(PanelID::erg));
    EXPECT_EQ(erg()->detail, QStringLiteral("plan"));

    const auto& planPanel = model.content(PanelID::plan);
    ASSERT_TRUE(planPanel && planPanel->peek);
    // The hideClock of the plan is what gives its panel a peek to hold.
    model.peekHold(row(PanelID::plan), true);
    EXPECT_TRUE(model.content(PanelID::plan)->peek->held);
    // The peek is never released here, so only the change of plan can clear it before the same
    // plan starts again.
    store->endPlan();
    store->startWorkout(plan.value());
    settle(1.0);
    ASSERT_TRUE(model.content(PanelID::plan) && model.content(PanelID::plan)->peek);
    EXPECT_FALSE(model.content(PanelID::plan)->peek->held) << "the peek ends with its plan";
}

}  // namespace
