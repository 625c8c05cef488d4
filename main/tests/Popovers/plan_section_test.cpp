// The workout and stop popovers with their plan section, over a temporary plan folder and a stand-in workout.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/PlanSection.hpp"
#include "Popovers/StopPopover.hpp"
#include "Popovers/WorkoutPopover.hpp"
#include "Support/Settings.hpp"
#include "Workout/StartConfirmation.hpp"
#include "popover_fakes.hpp"
#include "support/log_capture.hpp"

namespace {

using recording::WorkoutMode;

// Neither plan has a name, so the tests see them under their file names, as in "plan Ride".
const QByteArray ridePlan =
    R"({"version": 1, "sport": "bike", "erg": true, "steps": [{"seconds": 60, "watts": 150}]})";
const QByteArray runPlan = R"({"version": 1, "sport": "run", "steps": [{"seconds": 60, "pace": "10:00"}]})";

// Both popovers share one plan section, one confirmation and one set of fake controls, as the
// tests rely on: an action on the section closes or reopens whichever popover is open, and a
// change in the controls reaches all of them.
class PopoverTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(folder_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Collects one role over all file rows as text, so flags come out as "true" or "false" and a
    // whole column can be compared at once.
    QStringList rows(int role) {
        QStringList out;
        for (int row = 0; row < section_.files()->rowCount(); ++row)
            out << section_.files()->data(section_.files()->index(row), role).toString();
        return out;
    }

    QTemporaryDir folder_;
    QTemporaryDir settingsDir_;
    // The order of the members from here on matters: each is built from ones declared above it,
    // and they are destroyed in reverse, so the popovers go before the section and controls they
    // were given.
    Settings settings_{settingsDir_.filePath(QStringLiteral("settings.ini"))};
    FakeControls controls_;
    StartConfirmation confirmation_{controls_, nullptr};
    QStringList trashed_;
    // While this holds a text, the fake trash fails with it and leaves the file alone; empty means
    // that deleting works.
    std::optional<QString> trashFailure_;
    // The two callbacks replace the real plan folder and the real trash. The second returns the
    // failure text, or nothing on success, and then really removes the file so that the next
    // reading of the folder misses it.
    PlanSection section_{{controls_, confirmation_, settings_, [this] { return folder_.path(); },
                          [this](const QString& path) -> std::optional<QString> {
                              if (trashFailure_) return trashFailure_;
                              trashed_ << path;
                              QFile::remove(path);
                              return std::nullopt;
                          }}};
    WorkoutPopover workout_{controls_, confirmation_, section_};
    StopPopover stop_{controls_, section_};
};

TEST_F(PopoverTest, TheKeyReadsThePlanFilesOncePerPress) {
    workout_.open();
    EXPECT_TRUE(workout_.shown());
    EXPECT_FALSE(section_.hasFiles());
    // The hint names the user's usual folder even though the section reads the temporary one here.
    EXPECT_EQ(section_.emptyText(), QStringLiteral("NO .JSON OR .ZWO FILES IN ~/.config/pedalwick/workouts"));

    write(QStringLiteral("b.zwo"), "<workout_file/>");
    write(QStringLiteral("a.json"), ridePlan);
    EXPECT_FALSE(section_.hasFiles());  // not watched while open
    // Opening again reads the folder again, even though the popover is still shown.
    workout_.open();
    // Titles drop the suffix, and the order is by name although b.zwo was written first.
    EXPECT_EQ(rows(PlanFilesModel::TitleRole), (QStringList{"a", "b"}));
    EXPECT_EQ(rows(PlanFilesModel::EditableRole), (QStringList{"true", "false"}));  // a Zwift file is not edited
    EXPECT_EQ(rows(PlanFilesModel::DeletableRole), (QStringList{"true", "true"}));
    EXPECT_EQ(section_.folder(), QUrl::fromLocalFile(folder_.path()));
}

TEST_F(PopoverTest, FreeWorkoutsStartAndClose) {
    struct Case {
        // A pointer to the key's method lets one loop press all three keys.
        void (WorkoutPopover::*key)();
        WorkoutMode mode;
    };
    const Case cases[] = {{&WorkoutPopover::startRun, WorkoutMode::Running},
                          {&WorkoutPopover::startRide, WorkoutMode::Biking},
                          {&WorkoutPopover::startMockSwim, WorkoutMode::MockSwim}};
    for (const Case& c : cases) {
        // The previous round left a workout running in the controls; clearing it lets the popover
        // open as it does with no workout.
        controls_.mode.reset();
        workout_.open();
        (workout_.*c.key)();
        EXPECT_FALSE(workout_.shown());
        EXPECT_EQ(controls_.mode, c.mode);
    }
    // One call per key, in the order pressed: closing the popover adds none.
    EXPECT_EQ(controls_.calls, (QStringList{"start 0", "start 1", "start 2"}));
}

TEST_F(PopoverTest, AFinishedWorkoutWaitingUnpushedIsAskedAboutBeforeAnyStart) {
    write(QStringLiteral("Ride.json"), ridePlan);
    // The three ways to start something, a free ride, a built-in test and a plan file, must all
    // pass through the same question.
    for (int key = 0; key < 3; ++key) {
        SCOPED_TRACE(key);
        // Set again for each key, so that every round meets a waiting workout whatever the last
        // answer did with it.
        controls_.pending = QStringLiteral("w-0");
        controls_.calls.clear();
        workout_.open();
        if (key == 0) workout_.startRide();
        if (key == 1) section_.startBuiltin(0);
        if (key == 2) section_.startFile(folder_.filePath(QStringLiteral("Ride.json")));
        EXPECT_FALSE(workout_.shown());
        EXPECT_TRUE(confirmation_.asking());
        EXPECT_TRUE(controls_.calls.isEmpty());  // nothing dropped yet
        confirmation_.choose(key == 0 ? 2 : 1);  // cancel the ride, start the plans
        // Cancelling leaves the controls untouched, while going ahead makes exactly one call.
        EXPECT_EQ(controls_.calls.size(), key == 0 ? 0 : 1);
        // Ends what this round started, so the next one begins without a workout. After the
        // cancelled ride there is nothing to stop.
        if (controls_.mode) controls_.stopWorkout();
    }
}

TEST_F(PopoverTest, BuiltinTestsFitTheRunningWorkout) {
    struct Case {
        std::optional<WorkoutMode> mode;
        QStringList fits;
    };
    // Both built-in tests are rides, so they fit a ride or no workout at all (the empty mode), but
    // not a run or a swim.
    const Case cases[] = {{std::nullopt, {"true", "true"}},
                          {WorkoutMode::Biking, {"true", "true"}},
                          {WorkoutMode::Running, {"false", "false"}},
                          {WorkoutMode::MockSwim, {"false", "false"}}};
    BuiltinPlansModel& builtins = *section_.builtins();
    ASSERT_EQ(builtins.rowCount(), 2);
    EXPECT_EQ(builtins.data(builtins.index(0), BuiltinPlansModel::NameRole).toString(), QStringLiteral("FTP ramp test"));
    for (const Case& c : cases) {
        controls_.mode = c.mode;
        // Setting the mode directly does not announce it, so the spy is in place before the signal
        // below. One dataChanged has to serve both rows.
        QSignalSpy updated(&builtins, &QAbstractItemModel::dataChanged);
        emit controls_.changed();
        EXPECT_EQ(updated.count(), 1);
        QStringList fits;
        for (int row = 0; row < 2; ++row) fits << builtins.data(builtins.index(row), BuiltinPlansModel::FitsRole).toString();
        EXPECT_EQ(fits, c.fits);
    }
}

TEST_F(PopoverTest, ABuiltinTestStartsARideAndClosesBothPopovers) {
    workout_.open();
    // The index is the row in the built-in list; row 0 is the FTP ramp test.
    section_.startBuiltin(0);
    EXPECT_EQ(controls_.calls, QStringList{QStringLiteral("plan FTP ramp test")});
    EXPECT_EQ(controls_.mode, WorkoutMode::Biking);
    EXPECT_FALSE(workout_.shown());
    EXPECT_TRUE(section_.error().isEmpty());
}

TEST_F(PopoverTest, DuringARideThePlanSectionRefusesARunPlanAndOffersNoEditOrDelete) {
    write(QStringLiteral("Run.json"), runPlan);
    write(QStringLiteral("Ride.json"), ridePlan);
    // The ride has to run before the stop popover opens: the same two files would be editable and
    // deletable with no workout.
    controls_.startWorkout(WorkoutMode::Biking);
    stop_.open();
    EXPECT_EQ(rows(PlanFilesModel::EditableRole), (QStringList{"false", "false"}));
    EXPECT_EQ(rows(PlanFilesModel::DeletableRole), (QStringList{"false", "false"}));

    section_.startFile(folder_.filePath(QStringLiteral("Run.json")));
    EXPECT_EQ(section_.error(), QStringLiteral("THAT PLAN IS FOR A RUN"));
    // A refused plan leaves the popover open, so the error can be read and another plan chosen.
    EXPECT_TRUE(stop_.shown());

    section_.startFile(folder_.filePath(QStringLiteral("Ride.json")));  // switches within the ride
    // A successful start also clears the error that the run plan left behind.
    EXPECT_TRUE(section_.error().isEmpty());
    EXPECT_FALSE(stop_.shown());
    EXPECT_EQ(controls_.calls.last(), QStringLiteral("plan Ride"));
}

TEST_F(PopoverTest, LoadProblemsShowUpperCasedUntilTheNextOpening) {
    // The JSON breaks off after the colon, so this file can be read but not parsed; x.json below
    // does not exist and fails earlier.
    const QString bad = write(QStringLiteral("bad.json"), "{\"version\":");
    section_.startFile(folder_.filePath(QStringLiteral("x.json")));
    EXPECT_EQ(section_.error(), QStringLiteral("CANNOT READ X.JSON"));
    section_.startFile(bad);
    const auto direct = plan::WorkoutPlan::parse("{\"version\":", "bad");
    ASSERT_FALSE(direct.ok());
    // errorMessage keeps the reader's own wording, while error is the upper-cased form for
    // display.
    EXPECT_EQ(section_.errorMessage(), QString::fromStdString(direct.error().message()));
    EXPECT_TRUE(controls_.calls.isEmpty());
    workout_.open();
    EXPECT_TRUE(section_.error().isEmpty());

    // Written after the popover read the folder, so it is not among the listed rows; opening by
    // URL does not depend on the list.
    section_.openFile(QUrl::fromLocalFile(write(QStringLiteral("Elsewhere.json"), ridePlan)));
    EXPECT_EQ(controls_.calls, QStringList{QStringLiteral("plan Elsewhere")});
}

TEST_F(PopoverTest, DeletingAsksThenMovesToTheTrashAndShowsThePopoverAgain) {
    const QString path = write(QStringLiteral("Intervals.json"), ridePlan);
    workout_.open();
    // Started after the opening, so that only lines from the two deletion rounds are counted.
    testing_support::LogCapture capture;

    section_.askDelete(path);
    // Asking closes the popover, which would otherwise lie over the question.
    EXPECT_FALSE(workout_.shown());
    EXPECT_EQ(section_.deleteQuestion(), QStringLiteral("Delete Intervals?"));
    EXPECT_EQ(section_.deleteInformative(), QStringLiteral("The plan moves to the Trash."));
    // The first round answers no: the question goes, the file stays, and the popover remains
    // closed.
    section_.answerDelete(false);
    EXPECT_TRUE(section_.deleteQuestion().isEmpty());
    EXPECT_FALSE(workout_.shown());
    EXPECT_TRUE(QFile::exists(path));

    section_.askDelete(path);
    section_.answerDelete(true);
    EXPECT_EQ(trashed_, QStringList{path});
    // The section has read the folder again by itself, without a new opening.
    EXPECT_FALSE(section_.hasFiles());
    EXPECT_TRUE(workout_.shown());
    // A single line for both rounds, so the declined one logged nothing.
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].level, logging::LogLevel::Info);
    EXPECT_EQ(capture.records()[0].message, "Deleted " + path.toStdString());
}

// The popover comes back only once the alert is answered, so that it never covers the alert.
TEST_F(PopoverTest, AFailedDeletionIsLoggedAndAlertedBeforeThePopoverReturns) {
    const QString path = write(QStringLiteral("Intervals.json"), ridePlan);
    // From here on the fake trash refuses, and the file stays where it is.
    trashFailure_ = QStringLiteral("No trash here");
    testing_support::LogCapture capture;
    workout_.open();
    section_.askDelete(path);
    section_.answerDelete(true);
    EXPECT_EQ(section_.alert(), QStringLiteral("No trash here"));
    EXPECT_FALSE(workout_.shown());
    // The plan is still listed, since nothing was moved.
    EXPECT_TRUE(section_.hasFiles());
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].level, logging::LogLevel::Error);
    EXPECT_EQ(capture.records()[0].target, "plan");
    EXPECT_EQ(capture.records()[0].message, "Cannot delete " + path.toStdString() + ": No trash here");
    // Dismissing the alert is what brings the popover back, not the answer to the question.
    section_.dismissAlert();
    EXPECT_TRUE(section_.alert().isEmpty());
    EXPECT_TRUE(workout_.shown());
}

TEST_F(PopoverTest, EditAndCreateCloseThePopoverAndAskForTheCreator) {
    QSignalSpy edits(&section_, &PlanSection::editRequested);
    QSignalSpy creates(&workout_, &WorkoutPopover::createRequested);
    workout_.open();
    // The path need not exist: the section only hands it on with the signal and does not open the
    // file.
    section_.edit(QStringLiteral("/w/Intervals.json"));
    EXPECT_FALSE(workout_.shown());
    // Stops the test on a wrong count, because the next line reads the first argument of the first
    // signal.
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toString(), QStringLiteral("/w/Intervals.json"));
    workout_.open();
    workout_.create();
    EXPECT_FALSE(workout_.shown());
    EXPECT_EQ(creates.count(), 1);
}

TEST_F(PopoverTest, TheFtpFieldStoresWhatIsTyped) {
    struct Case {
        const char* typed;
        qint64 stored;
        const char* shown;
    };
    // The rows build on each other, since the setting carries over. Blanks around a number are
    // ignored, and an empty field stores 0. A negative number is stored but shown as empty, and
    // "abc" is refused, so the -5 from the row before remains.
    const Case cases[] = {{"250", 250, "250"}, {"", 0, ""},     {" 300 ", 300, "300"},
                          {"-5", -5, ""},      {"abc", -5, ""}, {"1", 1, "1"}};
    // With no FTP stored the field is empty, not "0".
    EXPECT_EQ(section_.ftpText(), QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QSignalSpy changed(&section_, &PlanSection::ftpChanged);
        section_.commitFtp(QString::fromUtf8(c.typed));
        EXPECT_EQ(settings_.value(PlanLibrary::ftpKey), c.stored);
        EXPECT_EQ(section_.ftpText(), QString::fromUtf8(c.shown));
        EXPECT_GE(changed.count(), 1);  // also a refused text puts the stored value back
    }
    QSignalSpy changed(&section_, &PlanSection::ftpChanged);
    // Written past the section, straight into the settings; the section must notice this and
    // announce it once, so that the field follows.
    settings_.set(PlanLibrary::ftpKey, qint64(231));  // an FTP test's result
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(section_.ftpText(), QStringLiteral("231"));
}

TEST_F(PopoverTest, TheStopPopoverFollowsTheWorkout) {
    struct Case {
        WorkoutMode mode;
        bool plan;
        bool endPlan;
        QString endTitle;
        bool section;
        QString heading;
    };
    // One built-in ride serves as the followed plan for a run as well. The titles depend on the
    // workout's mode and on whether there is a plan, not on the plan's sport.
    const auto ride = BuiltinPlansModel::plans()[0];
    const Case cases[] = {
        {WorkoutMode::Running, true, true, "End plan · Free run", true, "SWITCH PLAN"},
        {WorkoutMode::Running, false, false, "End plan · Free run", true, "START A PLAN"},
        {WorkoutMode::Biking, true, true, "End plan · Free ride", true, "SWITCH PLAN"},
        {WorkoutMode::Biking, false, false, "End plan · Free ride", true, "START A PLAN"},
        {WorkoutMode::MockSwim, false, false, "End plan · Free ride", false, "START A PLAN"},
    };
    for (const Case& c : cases) {
        controls_.mode = c.mode;
        // A null plan means a free workout, which has no plan to end.
        controls_.followed = c.plan ? ride : nullptr;
        QSignalSpy changed(&stop_, &StopPopover::workoutChanged);
        emit controls_.changed();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(stop_.showEndPlan(), c.endPlan);
        // The title is compared only where its key shows; in the other rows endTitle plays no
        // part.
        if (c.endPlan) {
            EXPECT_EQ(stop_.endPlanTitle(), c.endTitle);
        }
        // A swim gets no plan section at all; its heading is still checked but would not be seen.
        EXPECT_EQ(stop_.showPlanSection(), c.section);
        EXPECT_EQ(stop_.sectionHeading(), c.heading);
    }
}

TEST_F(PopoverTest, EndPlanAndFinishCloseTheStopPopover) {
    controls_.startWorkout(BuiltinPlansModel::plans()[0]);
    stop_.open();
    // Ends only the plan: the workout goes on as a free ride, so the heading changes from
    // switching to starting a plan.
    stop_.endPlan();
    EXPECT_FALSE(stop_.shown());
    EXPECT_TRUE(controls_.workoutActive());
    EXPECT_EQ(stop_.sectionHeading(), QStringLiteral("START A PLAN"));

    stop_.open();
    // Unlike ending the plan, this stops the workout itself.
    stop_.finish();
    EXPECT_FALSE(stop_.shown());
    EXPECT_EQ(controls_.calls.last(), QStringLiteral("stop"));
}

TEST_F(PopoverTest, APopoverWhoseKeyGoesCloses) {
    workout_.open();
    // The start comes from outside the popover, so it has to close on the controls' change and not
    // through one of its own keys. The stop popover below does the same when the workout ends.
    controls_.startWorkout(WorkoutMode::Biking);  // e.g. from the FTP sheet's or a creator's start
    EXPECT_FALSE(workout_.shown());
    stop_.open();
    controls_.stopWorkout();
    EXPECT_FALSE(stop_.shown());
}

}  // namespace
