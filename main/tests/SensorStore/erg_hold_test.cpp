// A target counts as held only once the trainer took it. On a strict trainer: a target that failed, went
// unanswered or was answered late ends up held, the ERG panel says "not applied" only while it is not, and a
// failure is written again after a growing pause until the trainer takes it or the step changes (within its
// step: no new step is logged); a target the trainer cannot take is written again only when it changes; a trainer
// that keeps taking control away is left to the athlete, with the panel saying so; a grade in simulation mode is
// written again like a target.
#include "store_fixture.hpp"

#include "Panels/PanelsModel.hpp"
#include "Window/PanelFeed.hpp"
#include "plan/workout_plan.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::trainer;

constexpr double kStrictAnswerDelay = 0.1;

std::shared_ptr<plan::WorkoutPlan> planOf(const char* json) {
    auto plan = plan::WorkoutPlan::parse(json, std::nullopt);
    EXPECT_TRUE(plan.ok());
    return std::move(plan).value();
}

const char* kSteady = R"({"version":1,"name":"Steady","sport":"bike","steps":[{"seconds":1200,"watts":200}]})";

class ErgHoldTest : public StoreTest {
protected:
    // The trainer (strict, answering after `answerDelay`) and the heart strap connected, the ERG panel fed.
    void connectTrainer(double answerDelay = kStrictAnswerDelay, bool streaming = false) {
        feed.reset();
        launch();
        central->setStreaming(streaming);
        simTrainer().setStrict(true, answerDelay);
        settle();
        connectAndSettle(trainer());
        connectAndSettle(heartStrap());
        ASSERT_TRUE(store->ergAvailable());
        feed = std::make_unique<PanelFeed>(*store, *settings, panels);
        central->clearJournal();
        logs.clear();
    }
    SimTrainer& simTrainer() { return *central->deviceAs<SimTrainer>(trainer()); }

    QString ergDetail() const {
        const std::optional<PanelContent>& erg = panels.content(PanelID::erg);
        return erg ? erg->detail : QStringLiteral("(no panel)");
    }
    bool notAppliedShown() const { return ergDetail() == QStringLiteral("not applied"); }
    QList<SimCall> controlCalls(std::optional<char> op = std::nullopt) const {
        QList<SimCall> out;
        for (const SimCall& c : central->calls(SimCall::Kind::Write)) {
            if (c.characteristic == BleUuid::fromShort(0x2AD9) && (!op || c.value.startsWith(*op))) out << c;
        }
        return out;
    }
    QStringList writes(std::optional<char> op = std::nullopt) const {
        QStringList out;
        for (const SimCall& c : controlCalls(op)) out << QString::fromLatin1(c.value.toHex(' '));
        return out;
    }
    int refused() const {
        int n = 0;
        for (const SimCall& c : controlCalls()) n += c.refused ? 1 : 0;
        return n;
    }
    QStringList warnings() const { return loggedAt(logging::LogLevel::Warn, "erg"); }

    PanelsModel panels;
    std::unique_ptr<PanelFeed> feed;
};

// How the trainer answers the plan's first target.
struct Answering {
    const char* name;
    double answerDelay;
    std::optional<SimControlReply> once;  // the answer to the first target, then normal answers
    std::vector<const char*> warnings;    // Warn "erg", in order
};

void PrintTo(const Answering& a, std::ostream* os) { *os << a.name; }

class ErgHoldOnAStrictTrainer : public ErgHoldTest, public testing::WithParamInterface<Answering> {};

}  // namespace

TEST_P(ErgHoldOnAStrictTrainer, ThePlansTargetIsHeldWithinTenSecondsAndThePanelSaysNotAppliedOnlyWhileItIsNot) {
    const Answering& a = GetParam();
    connectTrainer(a.answerDelay);
    if (a.once) simTrainer().setControlReply(*a.once);
    store->startWorkout(planOf(kSteady));
    std::optional<double> heldSince;  // the trainer holds the plan's 200 W since then
    bool shown = false;
    for (int i = 0; i < 200; ++i) {
        settle(0.05);
        const double now = clock.monotonicSeconds();
        if (central->world().ergTarget() != 200.0) heldSince.reset();
        else if (!heldSince) heldSince = now;
        if (!notAppliedShown()) continue;
        shown = true;
        // The answer of a write the trainer took may still be on its way.
        EXPECT_TRUE(!heldSince || now - *heldSince <= a.answerDelay + 1e-6)
            << "\"not applied\" while the trainer holds the target, at " << now;
    }
    EXPECT_EQ(central->world().ergTarget(), 200.0) << "held within 10 s";
    EXPECT_TRUE(store->ergEngaged());
    EXPECT_EQ(ergDetail(), QStringLiteral("plan"));
    EXPECT_LE(refused(), 1) << "no refused write after the first: " << writes().join(u" | ").toStdString();
    EXPECT_EQ(shown, a.once.has_value()) << "a target not taken says so; one answered late is taken";
    QStringList expected;
    for (const char* w : a.warnings) expected << QString::fromUtf8(w);
    EXPECT_EQ(warnings(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ErgHoldOnAStrictTrainer,
    testing::Values(Answering{"OneFailedAnswer", kStrictAnswerDelay,
                              SimControlReply{SimControlReply::Kind::Refuse, 0x04, 0x05, 1},
                              {"Target 200 W not applied: Operation failed"}},
                    Answering{"OneSilentAnswer", kStrictAnswerDelay,
                              SimControlReply{SimControlReply::Kind::Silent, 0x02, 0x05, 1},
                              {"No answer to control point request 05",
                               "Target 200 W not applied: No answer from the trainer"}},
                    Answering{"AnswersTwoAndAHalfSecondsLate", 2.5, std::nullopt,
                              {"No answer to control point request 00", "No answer to control point request 05"}}),
    [](const testing::TestParamInfo<Answering>& info) { return std::string(info.param.name); });

TEST_F(ErgHoldTest, AFailingTargetIsWrittenAgainAfterAGrowingPauseUntilTheStepChanges) {
    connectTrainer(kStrictAnswerDelay, true);
    simTrainer().setControlReply({SimControlReply::Kind::Refuse, 0x04, 0x05, -1});
    store->startWorkout(planOf(
        R"({"version":1,"name":"Two","sport":"bike","steps":[{"seconds":60,"watts":200},{"seconds":600,"watts":250}]})"));
    settle(50.0);
    const QList<SimCall> failing = controlCalls(0x05);
    ASSERT_GE(failing.size(), 6);
    const double pauses[] = {1, 2, 4, 8, 8};
    for (int i = 0; i < 5; ++i) {
        const double gap = failing[i + 1].at - failing[i].at;
        // After the answer, the pause, then the next tick.
        EXPECT_GE(gap, pauses[i] + kStrictAnswerDelay - 1e-6) << "write " << i + 1;
        EXPECT_LT(gap, pauses[i] + kStrictAnswerDelay + 0.5 + 1e-6) << "write " << i + 1;
    }
    EXPECT_TRUE(notAppliedShown());
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Operation failed"));
    EXPECT_EQ(warnings().size(), failing.size()) << "one warning per failure";
    EXPECT_EQ(refused(), 0);

    // The next step's target goes at once, and is held once the trainer takes targets again.
    for (int i = 0; i < 100 && store->snapshot().planStepIndex == 0; ++i) {
        central->clearJournal();
        settle(0.5);
    }
    ASSERT_EQ(store->snapshot().planStepIndex, 1);
    EXPECT_EQ(writes(0x05), QStringList{"05 fa 00"}) << "written at the step change";
    simTrainer().setControlReply({});
    settle(2.0);
    EXPECT_EQ(central->world().ergTarget(), 250.0);
    EXPECT_EQ(ergDetail(), QStringLiteral("plan"));
}

// Writing a refused target again goes on within its step: the log names each step once, while every failure
// still has its warning and every write its status line.
TEST_F(ErgHoldTest, ATargetWrittenAgainAfterRefusalsStartsNoNewStep) {
    const struct {
        const char* answer;
        SimControlReply refusing;
        int writesPerFailure;  // a refusal for want of control is retried once, with control asked for first
    } spells[] = {
        {"Operation failed", {SimControlReply::Kind::Refuse, 0x04, 0x05, -1}, 1},
        {"Control not permitted — request control first", {SimControlReply::Kind::Refuse, 0x05, 0x05, -1}, 2},
        {"No answer from the trainer", {SimControlReply::Kind::Silent, 0x02, 0x05, -1}, 1},
    };
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell.answer);
        connectTrainer(kStrictAnswerDelay, true);
        simTrainer().setControlReply(spell.refusing);
        store->startWorkout(planOf(
            R"({"version":1,"name":"Two","sport":"bike","steps":[{"seconds":60,"watts":200},{"seconds":600,"watts":250}]})"));
        settle(20.0);
        const qsizetype written = controlCalls(0x05).size();
        ASSERT_GE(written, 3 * spell.writesPerFailure) << writes().join(u" | ").toStdString();
        const QStringList failures = warnings().filter(QStringLiteral("not applied"));
        EXPECT_EQ(failures.size(), written / spell.writesPerFailure) << "one warning per failure";
        EXPECT_EQ(failures.size(), failures.count(QStringLiteral("Target 200 W not applied: ") + spell.answer));
        EXPECT_TRUE(logged("erg").contains(QStringLiteral("Setting target to 200 W…")));

        // The trainer takes targets again: the same step goes on, and the next one is logged.
        simTrainer().setControlReply({});
        for (int i = 0; i < 120 && central->world().ergTarget() != 250.0; ++i) settle(0.5);
        EXPECT_EQ(central->world().ergTarget(), 250.0);
        QStringList steps;
        for (const QString& line : logged("plan")) {
            if (line.startsWith(QStringLiteral("Plan step"))) steps << line;
        }
        EXPECT_EQ(steps, (QStringList{"Plan step 1/2: ERG target 200 W", "Plan step 2/2: ERG target 250 W"}));
        store->stopWorkout();
    }
}

TEST_F(ErgHoldTest, AManualTargetTheTrainerDidNotTakeIsWrittenAgain) {
    connectTrainer();
    store->startWorkout(recording::WorkoutMode::Biking);
    simTrainer().setControlReply({SimControlReply::Kind::Refuse, 0x04, 0x05, 1});
    store->toggleErgEngaged();
    settle(0.5);
    EXPECT_TRUE(notAppliedShown());
    EXPECT_FALSE(central->world().ergTarget());
    settle(2.0);
    EXPECT_EQ(writes(0x05), (QStringList{"05 96 00", "05 96 00"}));
    EXPECT_EQ(central->world().ergTarget(), 150.0);
    EXPECT_EQ(ergDetail(), QString()) << "manual ERG: no detail once the target is held";
}

TEST_F(ErgHoldTest, ATargetTheTrainerCannotTakeIsWrittenAgainOnlyWhenItChanges) {
    for (const std::uint8_t refusal : {std::uint8_t{0x02}, std::uint8_t{0x03}}) {
        connectTrainer(kStrictAnswerDelay, true);  // pedalling: the engine runs, so the offset is written at once
        simTrainer().setControlReply({SimControlReply::Kind::Refuse, refusal, 0x05, -1});
        store->startWorkout(planOf(kSteady));
        settle(30.0);
        EXPECT_EQ(writes(0x05), QStringList{"05 c8 00"}) << int(refusal);
        EXPECT_TRUE(notAppliedShown());
        EXPECT_EQ(warnings(), QStringList{QStringLiteral("Target 200 W not applied: ") +
                                          (refusal == 0x02 ? QStringLiteral("Command not supported")
                                                           : QStringLiteral("Invalid parameter"))});
        store->adjustErgTarget(+5);
        settle(20.0);
        EXPECT_EQ(writes(0x05), (QStringList{"05 c8 00", "05 cd 00"})) << "the changed target, once";
        EXPECT_TRUE(notAppliedShown());
        store->stopWorkout();
    }
}

TEST_F(ErgHoldTest, ASecondControlWithdrawalWithinThirtySecondsLeavesThePanelSayingNotApplied) {
    connectTrainer();
    store->startWorkout(planOf(kSteady));
    settle(2.0);
    ASSERT_EQ(central->world().ergTarget(), 200.0);
    central->clearJournal();
    central->send(trainer(), simTrainer().withdrawControl());
    settle(1.0);
    EXPECT_EQ(writes(), (QStringList{"00", "05 c8 00"}));
    EXPECT_EQ(ergDetail(), QStringLiteral("plan")) << "control and the target are back";

    central->clearJournal();
    central->send(trainer(), simTrainer().withdrawControl());
    settle(20.0);
    EXPECT_TRUE(writes().isEmpty()) << "left to the athlete";
    EXPECT_TRUE(notAppliedShown());
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Control not permitted — request control first"));
    EXPECT_EQ(warnings(), QStringList{"Target 200 W not applied: Control not permitted — request control first"});

    // The athlete pauses and resumes ERG: control is asked for and the target taken.
    store->toggleErgEngaged();
    store->toggleErgEngaged();
    settle(1.0);
    EXPECT_EQ(central->world().ergTarget(), 200.0);
    EXPECT_EQ(ergDetail(), QStringLiteral("plan"));
}

TEST_F(ErgHoldTest, AGradeTheTrainerDidNotTakeIsWrittenAgain) {
    connectTrainer();
    simTrainer().setControlReply({SimControlReply::Kind::Refuse, 0x04, 0x11, 1});
    simpackets::IndoorBikeFields riding;
    riding.speedKmh = 30.0;
    riding.cadenceRpm = 90;
    riding.watts = 180;
    for (int i = 0; i < 10; ++i) {
        sendPacket(trainer(), 0x1826, 0x2AD2, simpackets::indoorBikeData(riding));
        settle(0.5);
    }
    const QList<SimCall> grades = controlCalls(0x11);
    ASSERT_EQ(grades.size(), 2) << writes().join(u" | ").toStdString();
    EXPECT_EQ(grades[1].value, grades[0].value) << "the same grade";
    EXPECT_GE(grades[1].at - grades[0].at, 1.0 + kStrictAnswerDelay - 1e-6);
    EXPECT_EQ(refused(), 0);
}
