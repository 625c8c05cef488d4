// The creator's state without a window: the texts of the header and footer, New, Save & start, and the plan
// files over a temporary workouts folder, with the questions answered from a script.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "Popovers/popover_fakes.hpp"
#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorDialogs.hpp"
#include "WorkoutCreator/CreatorModel.hpp"
#include "support/file_size_limit.hpp"
#include "support/log_capture.hpp"

namespace {

using testing_support::LogCapture;

const QByteArray tempoPlan = R"({"version": 1, "name": "Tempo", "sport": "bike", "erg": true,
  "steps": [{"seconds": 600, "watts": 200}]})";

// Answers the model's questions inside the call that asks them, from a queue the test fills
// beforehand. Questions and alerts are kept in the order they came, so a test can check both their
// words and their number.
class ScriptedDialogs : public CreatorDialogs {
public:
    std::deque<bool> answers;  // the next answers to questions; a question without one is cancelled
    std::vector<Question> questions;
    QStringList alerts;
    QString chosen;

    void ask(const Question& question, std::function<void(bool)> answer) override {
        questions.push_back(question);
        bool yes = false;
        // The answer leaves the queue before the callback runs, so a further question asked from
        // inside that callback would get the next answer and not the same one again.
        if (!answers.empty()) {
            yes = answers.front();
            answers.pop_front();
        }
        answer(yes);
    }
    void alert(const QString& message) override { alerts << message; }
    void chooseFile(const QString&, std::function<void(const QString&)> done) override {
        // An empty path plays the user closing the file dialog: the callback is then not called at
        // all.
        if (!chosen.isEmpty()) done(chosen);
    }
};

class CreatorModelTest : public ::testing::Test {
protected:
    // Only the path: the folder does not exist until write() or a save makes it, which lets a test
    // begin without one.
    QString folder() const { return root_.filePath(QStringLiteral("config/workouts")); }
    QString write(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed when it goes out of scope here, so its bytes are on disk before the
        // caller hands the returned path to the model.
        return file.fileName();
    }
    // QDir leaves dot files out unless asked, so Hidden is needed to see a plan such as
    // .secret.json or a hidden leftover of a failed save. A missing folder gives an empty list.
    QStringList names() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString at(const QString& name) const { return QDir(folder()).filePath(name); }
    void rename(const char* name) { model_.setName(QString::fromUtf8(name)); }
    bool saveNow() {
        // The optional tells a callback that never came from one that said false. The lambda
        // writes to this local, so save() has to answer before it returns.
        std::optional<bool> result;
        model_.save([&](bool written) { result = written; });
        EXPECT_TRUE(result.has_value());
        return result.value_or(false);
    }

    QTemporaryDir root_;
    FakeControls controls_;
    StartConfirmation confirmation_{controls_, nullptr};
    ScriptedDialogs dialogs_;
    QStringList trashed_;
    int closes_ = 0;
    QList<QUrl> browsed_;
    bool desktopOpens_ = true;
    // Declared last because it is handed the members above and lambdas that use them: they are
    // built before it and destroyed after it.
    CreatorModel model_{{controls_, confirmation_, dialogs_, [this] { return folder(); },
                         [this](const QString& path) -> std::optional<QString> {
                             // Deletes for good in place of a trash. A path that is already gone
                             // makes the removal fail, which gives tests the error text; nullopt
                             // means success.
                             if (!QFile::remove(path)) return QStringLiteral("No trash here");
                             trashed_ << path;
                             return std::nullopt;
                         },
                         [this] { ++closes_; },
                         [this](const QUrl& url, Opened done) {
                             browsed_ << url;
                             // Reports the result at once, so a refused opening shows its alert
                             // before openGuide() returns.
                             done(desktopOpens_);
                         }}};
};

TEST_F(CreatorModelTest, TheGuideOpensInTheBrowserOrSaysItCouldNot) {
    model_.openGuide();
    EXPECT_EQ(browsed_, QList<QUrl>{CreatorModel::guide()});
    EXPECT_TRUE(dialogs_.alerts.isEmpty());
    desktopOpens_ = false;
    model_.openGuide();
    EXPECT_EQ(dialogs_.alerts, QStringList{QStringLiteral("Could not open ") + CreatorModel::guide().toString()});
}

TEST_F(CreatorModelTest, ANewCreatorIsReadyWithTheBikeTemplate) {
    EXPECT_EQ(model_.name(), QStringLiteral("New workout"));
    EXPECT_TRUE(model_.bike());
    EXPECT_EQ(model_.summary(), QStringLiteral("35:00  ·  3 STEPS"));
    EXPECT_EQ(model_.message(), QStringLiteral("✓ READY"));
    EXPECT_TRUE(model_.valid());
    EXPECT_TRUE(model_.canSaveAndStart());
    EXPECT_FALSE(model_.hasFile());
    EXPECT_TRUE(model_.library().isEmpty());  // the folder does not exist yet

    // A running workout blocks only the start: the draft stays valid, and the start is possible
    // again once the workout stops.
    controls_.startWorkout(recording::WorkoutMode::Biking);
    EXPECT_TRUE(model_.valid());
    EXPECT_FALSE(model_.canSaveAndStart());
    controls_.stopWorkout();
    EXPECT_TRUE(model_.canSaveAndStart());
}

TEST_F(CreatorModelTest, SummaryCountsFlattenedStepsAndMarksEstimates) {
    struct Case {
        std::vector<DraftEntry> entries;
        plan::PlanSport sport;
        const char* summary;
    };
    // A block counts each round: 3 times two steps makes 6 steps, and 18:00 over 3 rounds is 6:00
    // a round, the typed 1:00 plus the 5:00 of a default step.
    DraftEntry block{.isBlock = true, .repeatCount = "3", .steps = {DraftStep{.duration = "1:00"}, DraftStep{}}};
    // The mile is given as a distance, so its time follows from the pace, 1 mi at 10:00 making
    // 10:00, and the sign in front marks it as an estimate. Times typed as times carry no sign,
    // and an hour or more shows as h:mm:ss.
    const std::vector<Case> cases{
        {DraftPlan::starting(plan::PlanSport::Run), plan::PlanSport::Run, "30:00  ·  2 STEPS"},
        {{block}, plan::PlanSport::Bike, "18:00  ·  6 STEPS"},
        {{DraftEntry{.steps = {DraftStep{.duration = "1 mi", .pace = "10:00"}}}}, plan::PlanSport::Run,
         "≈ 10:00  ·  1 STEPS"},
        {{DraftEntry{.steps = {DraftStep{.duration = "1:02:30"}}}}, plan::PlanSport::Bike, "1:02:30  ·  1 STEPS"},
    };
    for (const Case& c : cases) {
        model_.setDraft(DraftPlan{.sport = c.sport, .entries = c.entries});
        EXPECT_EQ(model_.summary(), QString::fromUtf8(c.summary));
    }
}

TEST_F(CreatorModelTest, AHugeTypedDurationGivesASummaryWithoutOverflow) {
    model_.setDraft(DraftPlan{.entries = {DraftEntry{.steps = {DraftStep{.duration = "99999999999999:00"}}}}});
    // Read as minutes, the text is about 6,000,000,000,000,000 seconds, far more than 32 bits
    // hold. Accepting it and refusing it are both fine here, as long as the text shown fits the
    // choice.
    if (model_.valid()) {
        EXPECT_TRUE(model_.summary().endsWith(QStringLiteral("  ·  1 STEPS")));
    } else {
        EXPECT_TRUE(model_.message().startsWith(QStringLiteral("✕ ")));
    }
}

TEST_F(CreatorModelTest, AnInvalidDraftShowsItsMessageAndCannotBeSaved) {
    DraftPlan draft;
    // The second entry has index 1, while the message counts from one and says STEP 2.
    draft.entries[1].steps[0].watts = "";
    model_.setDraft(draft);
    EXPECT_FALSE(model_.valid());
    EXPECT_TRUE(model_.summary().isEmpty());
    EXPECT_FALSE(model_.canSaveAndStart());
    EXPECT_TRUE(model_.message().startsWith(QStringLiteral("✕ STEP 2")));
    // The save still calls back, with false, and leaves no file behind.
    EXPECT_FALSE(saveNow());
    EXPECT_TRUE(names().isEmpty());

    model_.setDraft(DraftPlan{.entries = {}});  // the core refuses a plan without steps
    EXPECT_FALSE(model_.valid());
    EXPECT_TRUE(model_.message().startsWith(QStringLiteral("✕ ")));
}

TEST_F(CreatorModelTest, FirstSaveCreatesTheFolderAndStatusSurvivesAnInvalidSpell) {
    LogCapture capture;
    rename("Threshold 2/3: hard");
    model_.toggleHideClock();
    EXPECT_TRUE(saveNow());
    // The slash and the colon cannot stay in the file name and become dashes, so 2/3: turns into
    // 2-3-. The status shows the same file name in capitals.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Threshold 2-3- hard.json")});
    EXPECT_EQ(model_.message(), QStringLiteral("SAVED TO THRESHOLD 2-3- HARD.JSON"));
    EXPECT_EQ(model_.library(), QStringList{at(QStringLiteral("Threshold 2-3- hard.json"))});
    EXPECT_EQ(capture.messages().back(), "Saved " + at(QStringLiteral("Threshold 2-3- hard.json")).toStdString());
    QFile written(at(QStringLiteral("Threshold 2-3- hard.json")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file must hold exactly the text the draft gives, byte for byte.
    EXPECT_EQ(written.readAll().toStdString(), model_.draft().json().value());

    const DraftPlan valid = model_.draft();
    DraftPlan broken = valid;
    broken.entries[0].steps[0].duration = "soon";
    model_.setDraft(broken);
    EXPECT_TRUE(model_.message().startsWith(QStringLiteral("✕ ")));
    // An error only covers the saved status; it does not erase it. Putting the valid draft back
    // brings the old text up again, without another save.
    model_.setDraft(valid);
    EXPECT_EQ(model_.message(), QStringLiteral("SAVED TO THRESHOLD 2-3- HARD.JSON"));

    // Starting anew lets go of both the file and its status, so the next save is not taken for a
    // rename of the old plan.
    model_.reset();
    EXPECT_EQ(model_.name(), QStringLiteral("New workout"));
    EXPECT_FALSE(model_.hasFile());
    EXPECT_EQ(model_.message(), QStringLiteral("✓ READY"));
}

TEST_F(CreatorModelTest, NamesAreCleanedIntoFileNames) {
    // White space at the ends goes, wide and no-break spaces included, and a slash, backslash or
    // colon becomes a dash. A name with nothing left falls back to Workout. A leading dot or line
    // break is kept.
    struct Case {
        const char* name;
        const char* file;
    } const cases[] = {{"  Threshold 2/3: hard\t", "Threshold 2-3- hard.json"},
                       {" \t ", "Workout.json"},
                       {"a\\b", "a-b.json"},
                       {"\u2003Wide\u00a0", "Wide.json"},
                       {".hidden", ".hidden.json"},
                       {"\nline", "\nline.json"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CreatorModel::fileNameFor(c.name), QString::fromUtf8(c.file)) << c.name;
    }
}

TEST_F(CreatorModelTest, AHiddenNameIsSavedButNotListed) {
    rename(".secret");
    EXPECT_TRUE(saveNow());
    EXPECT_EQ(names(), QStringList{QStringLiteral(".secret.json")});
    // The leading dot makes the file hidden, so the library leaves it out although names() finds
    // it.
    EXPECT_TRUE(model_.library().isEmpty());
}

TEST_F(CreatorModelTest, ANewDraftNamedLikeAPlanAsksBeforeReplacingIt) {
    const QString tempo = write(QStringLiteral("Tempo.json"), tempoPlan);
    rename("Tempo");
    dialogs_.answers = {false};
    EXPECT_FALSE(saveNow());
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_EQ(dialogs_.questions[0].message, QStringLiteral("Replace Tempo.json?"));
    EXPECT_EQ(dialogs_.questions[0].information, QStringLiteral("A plan with this name is already in your library."));
    EXPECT_EQ(dialogs_.questions[0].confirm, QStringLiteral("Replace"));
    QFile kept(tempo);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), tempoPlan);
    // A declined replacement must not tie the draft to the file, or the next save would overwrite
    // that plan without asking.
    EXPECT_FALSE(model_.hasFile());

    // Save & start declined at the question neither starts nor closes.
    dialogs_.answers = {false};
    model_.saveAndStart();
    EXPECT_TRUE(controls_.calls.isEmpty());
    EXPECT_EQ(closes_, 0);

    dialogs_.answers = {true};
    model_.saveAndStart();
    // No finished workout is pending here, so the start follows the save directly and the creator
    // closes once.
    EXPECT_EQ(controls_.calls, QStringList{QStringLiteral("plan Tempo")});
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(model_.filePath(), tempo);
}

TEST_F(CreatorModelTest, SaveAndStartAsksFirstWhileAFinishedWorkoutWaitsUnpushed) {
    controls_.pending = QStringLiteral("w-1");
    model_.saveAndStart();
    // The plan is saved before the question about the unpushed workout comes up; only the start
    // and the closing wait for its answer.
    EXPECT_EQ(names(), QStringList{QStringLiteral("New workout.json")});
    EXPECT_TRUE(confirmation_.asking());
    EXPECT_TRUE(controls_.calls.isEmpty());
    EXPECT_EQ(closes_, 0);
    // The answer runs the waiting callback, which starts the plan and then counts one closing.
    confirmation_.choose(1);  // start without pushing
    EXPECT_EQ(controls_.calls, QStringList{QStringLiteral("plan New workout")});
    EXPECT_EQ(closes_, 1);
}

TEST_F(CreatorModelTest, OpeningAPlanAndSavingItAgainAsksNothing) {
    const QString tempo = write(QStringLiteral("Tempo.json"), tempoPlan);
    model_.load(tempo);
    EXPECT_EQ(model_.name(), QStringLiteral("Tempo"));
    EXPECT_EQ(model_.message(), QStringLiteral("OPENED TEMPO.JSON"));
    EXPECT_EQ(model_.filePath(), tempo);
    EXPECT_TRUE(saveNow());
    // The target exists, but it is the open file itself, so there is nothing to ask about.
    EXPECT_TRUE(dialogs_.questions.empty());
    EXPECT_EQ(names(), QStringList{QStringLiteral("Tempo.json")});
}

TEST_F(CreatorModelTest, RenamingTheOpenPlanRemovesItsOldFileAfterWritingTheNewOne) {
    LogCapture capture;
    model_.load(write(QStringLiteral("Tempo.json"), tempoPlan));
    // Drops whatever the load logged, so that the comparison below sees the save's lines alone.
    capture.clear();
    rename("Tempo long");
    EXPECT_TRUE(saveNow());
    EXPECT_EQ(names(), QStringList{QStringLiteral("Tempo long.json")});
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Renamed Tempo.json to Tempo long.json",
                                                            "Saved " + at("Tempo long.json").toStdString()}));
    EXPECT_EQ(model_.message(), QStringLiteral("SAVED TO TEMPO LONG.JSON"));
    EXPECT_EQ(model_.filePath(), at(QStringLiteral("Tempo long.json")));
}

TEST_F(CreatorModelTest, RenamingOntoAnotherPlanReplacesItAndRemovesTheOldFile) {
    write(QStringLiteral("Other.json"), tempoPlan);
    model_.load(write(QStringLiteral("Tempo.json"), tempoPlan));
    rename("Other");
    dialogs_.answers = {true};
    EXPECT_TRUE(saveNow());
    // Using at() makes a missing question fail the test with an exception instead of reading past
    // the end.
    EXPECT_EQ(dialogs_.questions.at(0).message, QStringLiteral("Replace Other.json?"));
    // Two files went in and one is left: Other.json was replaced and Tempo.json, the open plan's
    // old file, removed.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Other.json")});
}

TEST_F(CreatorModelTest, SavingThroughAnotherPathToTheSameFileKeepsIt) {
    // The open file reached through a linked folder: its path text differs from the target's, yet it is the
    // file that was just written.
    model_.load(write(QStringLiteral("Tempo.json"), tempoPlan));
    const QString link = root_.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(folder(), link));
    model_.load(QDir(link).filePath(QStringLiteral("Tempo.json")));
    dialogs_.answers = {true};  // the paths differ as texts, so the replace question comes
    EXPECT_TRUE(saveNow());
    // A rename removes the file at the old path. Here that path leads to the file just written, so
    // going by the path text alone would leave the folder empty.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Tempo.json")});
    EXPECT_EQ(model_.filePath(), at(QStringLiteral("Tempo.json")));
}

TEST_F(CreatorModelTest, APlanOpenedFromElsewhereIsSavedAsANewLibraryFile) {
    QFile outside(root_.filePath(QStringLiteral("Tempo.json")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(tempoPlan);
    // Closed by hand because the object lives on to the end of the test: the bytes must be on disk
    // before the model reads them.
    outside.close();
    dialogs_.chosen = outside.fileName();
    model_.open();
    EXPECT_EQ(model_.filePath(), outside.fileName());
    EXPECT_TRUE(saveNow());
    // A file outside the library is not the old name of a library plan, so the save adds a copy
    // and leaves the original where it is.
    EXPECT_TRUE(QFile::exists(outside.fileName()));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Tempo.json")});
}

TEST_F(CreatorModelTest, AWriteFailureClearsTheStatusAndKeepsTheFile) {
    LogCapture capture;
    // The parent exists and the last part of the path is a plain file, so making the workouts
    // folder is what fails, with the system's reason Not a directory.
    QDir().mkpath(root_.filePath(QStringLiteral("config")));
    QFile blocker(folder());  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(saveNow());
    ASSERT_EQ(dialogs_.alerts.size(), 1);
    EXPECT_EQ(dialogs_.alerts[0], QStringLiteral("Cannot save New workout.json: Not a directory"));
    // The draft itself is still valid, so the text falls back to ready and does not claim a save.
    EXPECT_EQ(model_.message(), QStringLiteral("✓ READY"));
    EXPECT_FALSE(model_.hasFile());
    ASSERT_FALSE(capture.records().empty());
    EXPECT_EQ(capture.records().back().level, logging::LogLevel::Error);
    EXPECT_TRUE(capture.messages().back().starts_with("Cannot save " + at("New workout.json").toStdString() + ": "));
}

// The disk fills while the open plan is saved, under its own name or a new one: the plan on disk stays as it
// was, the alert names the action, the file and the system's reason, and nothing reads as saved.
TEST_F(CreatorModelTest, ASaveOnAFullDiskKeepsThePlanAndSaysWhy) {
    struct Case {
        const char* name;  // the draft's name at the save
        const char* file;  // the file it would be saved as
    } const cases[] = {{"Tempo", "Tempo.json"}, {"Tempo long", "Tempo long.json"}};
    for (const Case& c : cases) {
        LogCapture capture;
        // Each round starts from a folder that holds Tempo.json alone, so nothing from the round
        // before can hide a leftover.
        QDir(folder()).removeRecursively();
        const QString tempo = write(QStringLiteral("Tempo.json"), tempoPlan);
        model_.load(tempo);
        rename(c.name);
        dialogs_.alerts.clear();
        capture.clear();
        // Starts as true, so that the check below passes only if the save really reported a
        // failure.
        bool saved = true;
        {
            // With a limit of 16 bytes, buffered text can seem written and fail only when it is
            // flushed, so the save has to check that step too. The inner scope keeps the limit to
            // the save alone.
            const testing_support::FileSizeLimit full(16);  // the plan's text fits a write buffer
            saved = saveNow();
        }
        EXPECT_FALSE(saved) << c.file;
        // Neither a half-written new file nor a temporary one may remain, and names() would list a
        // hidden one as well.
        EXPECT_EQ(names(), QStringList{QStringLiteral("Tempo.json")}) << c.file;
        QFile kept(tempo);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), tempoPlan) << c.file << ": the plan on disk is untouched";
        EXPECT_EQ(dialogs_.alerts, QStringList{QStringLiteral("Cannot save %1: File too large").arg(c.file)});
        EXPECT_FALSE(model_.message().startsWith(QStringLiteral("SAVED"))) << model_.message().toStdString();
        // After a failed save under the new name the model still points at the old file, so a
        // later try is again a rename of it.
        EXPECT_EQ(model_.filePath(), tempo);
        EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Cannot save " + at(c.file).toStdString() +
                                                                ": File too large"}))
            << "neither saved nor renamed";
        EXPECT_EQ(capture.records().back().level, logging::LogLevel::Error);
    }
}

TEST_F(CreatorModelTest, LoadRefusesWhatTheDraftCannotHold) {
    struct Case {
        const char* file;
        QByteArray json;
        const char* alert;
    } const cases[] = {
        {"Feel.json", R"({"version": 1, "sport": "bike", "steps": [{"seconds": 60, "erg": false}]})",
         "Cannot edit Feel.json: the creator cannot write steps ridden by feel"},
        {"Ftp.json", R"({"version": 1, "sport": "bike", "ftpTest": "ramp", "steps": [{"seconds": 60, "watts": 100}]})",
         "Cannot edit Ftp.json: the creator cannot write an FTP test"},
        {"Broken.json", "{not json", nullptr},
    };
    // Kept for comparison: a refused file must leave the draft, the file path and the status as
    // they were, with no part of it loaded.
    const DraftPlan before = model_.draft();
    for (const Case& c : cases) {
        dialogs_.alerts.clear();
        model_.load(write(QString::fromUtf8(c.file), c.json));
        ASSERT_EQ(dialogs_.alerts.size(), 1) << c.file;
        // A null alert means the wording comes from reading the broken JSON and is not fixed here;
        // the single alert is still required.
        if (c.alert) {
            EXPECT_EQ(dialogs_.alerts[0], QString::fromUtf8(c.alert));
        }
        EXPECT_EQ(model_.draft(), before);
        EXPECT_FALSE(model_.hasFile());
        EXPECT_EQ(model_.message(), QStringLiteral("✓ READY"));
    }
}

TEST_F(CreatorModelTest, AFileWithoutANameTakesItsFileName) {
    model_.load(write(QStringLiteral("Sweet spot.json"),
                      R"({"version": 1, "sport": "bike", "steps": [{"seconds": 60, "watts": 150}]})"));
    // The JSON has no name, so the file name without its ending is used, space included.
    EXPECT_EQ(model_.name(), QStringLiteral("Sweet spot"));
}

TEST_F(CreatorModelTest, DeletingAsksAndClearsTheFileOnlyWhenItWasTheOpenOne) {
    LogCapture capture;
    const QString other = write(QStringLiteral("Other.json"), tempoPlan);
    const QString tempo = write(QStringLiteral("Tempo.json"), tempoPlan);
    model_.load(tempo);

    model_.remove(other);  // no answer: cancelled
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_EQ(dialogs_.questions[0].message, QStringLiteral("Delete Other?"));
    EXPECT_EQ(dialogs_.questions[0].information, QStringLiteral("The plan moves to the Trash."));
    EXPECT_TRUE(dialogs_.questions[0].destructive);
    EXPECT_TRUE(trashed_.isEmpty());

    dialogs_.answers = {true};
    model_.remove(other);
    EXPECT_EQ(trashed_, QStringList{other});
    // Deleting another plan changes neither the open file nor its status, and the library below no
    // longer lists the deleted one.
    EXPECT_EQ(model_.filePath(), tempo);
    EXPECT_EQ(model_.message(), QStringLiteral("OPENED TEMPO.JSON"));
    EXPECT_EQ(model_.library(), QStringList{tempo});

    // Each question uses up its answer, so the queue is filled again before every removal that
    // should go through.
    dialogs_.answers = {true};
    model_.remove(tempo);
    // Without its file the draft counts as unsaved, yet its name and steps stay and can be saved
    // again.
    EXPECT_FALSE(model_.hasFile());
    EXPECT_EQ(model_.message(), QStringLiteral("DELETED TEMPO.JSON"));
    EXPECT_EQ(model_.name(), QStringLiteral("Tempo"));  // the draft stays
    EXPECT_TRUE(model_.library().isEmpty());
    EXPECT_EQ(capture.messages().back(), "Deleted " + tempo.toStdString());

    dialogs_.answers = {true};
    model_.remove(tempo);  // gone already: the trash fails
    // The question was answered with yes, but the removal found no file. The reason the trash gave
    // goes into both the alert and the log, the log with the full path.
    EXPECT_EQ(dialogs_.alerts, QStringList{QStringLiteral("Cannot delete Tempo.json: No trash here")});
    EXPECT_EQ(capture.messages().back(), "Cannot delete " + tempo.toStdString() + ": No trash here");
}

}  // namespace
