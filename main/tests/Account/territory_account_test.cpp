// The territory game against the account server through the account store: the board a panel saved comes back
// when the next panel loads it, the 20 s rule holds through the real requests, and signed out nothing goes up.
#include "Account/AccountStore.hpp"
#include "SensorStore/SensorSnapshot.hpp"
#include "TerritoryPanel/AccountTerritory.hpp"
#include "TerritoryPanel/TerritoryController.hpp"
#include "account_fixture.hpp"
#include "support/qt_printers.hpp"
#include "territory/territory_game.hpp"

namespace {

using Sync = TerritoryController::Sync;

struct TerritoryAccountTest : AccountFixture {
    std::unique_ptr<TerritoryController> controller = std::make_unique<TerritoryController>(settings, clock);

    const territory::TerritoryFrame& tick(double watts, int rideSteer) {
        SensorSnapshot snapshot;
        snapshot.hasPower = true;
        snapshot.powerWatts = watts;
        clock.advance(TerritoryController::tickSeconds);
        controller->tick(snapshot, rideSteer, 0);
        static const territory::TerritoryFrame none;
        return controller->frame() ? *controller->frame() : none;
    }
    // Waits (polled) until the controller's last request has been answered.
    bool settled() {
        return spinUntil([&] { return controller->sync() != Sync::loading && controller->sync() != Sync::saving; });
    }
    qsizetype territoryRequests(const QString& method) {
        return requestLines().count(method + QStringLiteral(" /api/territory"));
    }
};

TEST_F(TerritoryAccountTest, ASavedBoardComesBackOnTheNextLoadAndSavesKeepTwentySecondsApart) {
    auto store = signedInStore();
    AccountTerritory account(*store, *store);
    ASSERT_TRUE(account.signedIn());

    controller->start(&account);
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller->sync(), Sync::saved) << "the account holds no board yet";
    tick(200, 0);
    EXPECT_EQ(controller->sync(), Sync::saving) << "the fresh board goes up on the first tick";
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller->sync(), Sync::saved);
    EXPECT_EQ(territoryRequests("PUT"), 1);

    // Riding a loop changes the board; with the first save answered, the next one still waits for 20 s after
    // the first began.
    const double firstAt = clock.monotonicSeconds();
    while (controller->sync() != Sync::saving && clock.monotonicSeconds() - firstAt < 60) {
        tick(300, 1);
        QCoreApplication::processEvents();  // a request sent too early would reach the peer
    }
    EXPECT_GE(clock.monotonicSeconds() - firstAt, TerritoryController::saveIntervalSeconds - 1e-9);
    EXPECT_LT(clock.monotonicSeconds() - firstAt,
              TerritoryController::saveIntervalSeconds + TerritoryController::tickSeconds + 1e-9);
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller->sync(), Sync::saved);
    EXPECT_EQ(territoryRequests("PUT"), 2);

    // Some more ground, then the panel goes: the board goes up once more, within 20 s of the last save.
    for (int i = 0; i < 30 * 5; ++i) tick(300, i % 90 < 30 ? 1 : 0);
    const territory::TerritoryFrame last = *controller->frame();
    controller->stop();
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller->sync(), Sync::saved);
    EXPECT_EQ(territoryRequests("PUT"), 3);

    // The next panel restores the board the account kept.
    controller = std::make_unique<TerritoryController>(settings, clock);
    controller->start(&account);
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller->sync(), Sync::saved);
    EXPECT_EQ(territoryRequests("GET"), 2);
    clock.advance(TerritoryController::tickSeconds);
    controller->tick({}, 0, 0);
    ASSERT_TRUE(controller->frame().has_value());
    EXPECT_EQ(controller->frame()->owned_cells, last.owned_cells);
    EXPECT_NEAR(controller->frame()->x, last.x, 0.5);
    EXPECT_NEAR(controller->frame()->y, last.y, 0.5);
    controller->stop();
    ASSERT_TRUE(settled());
}

TEST_F(TerritoryAccountTest, SignedOutTheBoardIsNeitherLoadedNorSaved) {
    auto store = makeStore(peerConfig());
    AccountTerritory account(*store, *store);
    ASSERT_FALSE(account.signedIn());

    controller->start(&account);
    for (int i = 0; i < 30 * 30; ++i) tick(300, i % 90 < 30 ? 1 : 0);
    EXPECT_EQ(controller->sync(), Sync::signedOut);
    controller->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(territoryRequests("GET"), 0);
    EXPECT_EQ(territoryRequests("PUT"), 0);
}

}  // namespace
