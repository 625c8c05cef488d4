#pragma once
// The workout creator's state: the draft being edited, the file it came from, the status line and the
// library's plan files. The draft is checked (written as plan JSON, then read by the core) whenever it
// changes, never on a redraw or a sensor update; the header, summary and footer texts come from that check.
// Main thread only.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "Support/DesktopOpener.hpp"
#include "WorkoutCreator/DraftPlan.hpp"
#include "WorkoutCreator/PlanProfileCanvas.hpp"
#include "WorkoutCreator/StepRowsModel.hpp"
#include "plan/workout_plan.hpp"

class CreatorDialogs;
class StartConfirmation;
class WorkoutControls;

class CreatorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the creator window")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY draftChanged)
    Q_PROPERTY(bool bike READ bike NOTIFY draftChanged)
    Q_PROPERTY(bool hideClock READ hideClock NOTIFY draftChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY draftChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY draftChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool canSaveAndStart READ canSaveAndStart NOTIFY canSaveAndStartChanged)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY fileChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY fileChanged)
    Q_PROPERTY(QStringList library READ library NOTIFY libraryChanged)
    Q_PROPERTY(StepRowsModel* rows READ rows CONSTANT)
    // The product site's page on writing workouts ("Guide").
    Q_PROPERTY(QUrl guide READ guide CONSTANT)
    Q_PROPERTY(PlanProfile profile READ profile NOTIFY draftChanged)
public:
    using Trash = std::function<std::optional<QString>(const QString& path)>;
    struct Dependencies {
        WorkoutControls& controls;
        StartConfirmation& confirmation;
        CreatorDialogs& dialogs;
        std::function<QString()> folder;  // the workouts folder; PlanLibrary::directory when empty
        Trash trash;                      // FileOps::moveToTrash when empty
        std::function<void()> close;      // closes the creator window
        OpenUrl openUrl;                  // openWithDesktop when empty
    };

    explicit CreatorModel(Dependencies dependencies, QObject* parent = nullptr);
    ~CreatorModel() override;

    const DraftPlan& draft() const { return draft_; }
    // Stores the draft and checks it again.
    void setDraft(DraftPlan draft);

    QString name() const { return QString::fromStdString(draft_.name); }
    void setName(const QString& name);
    bool bike() const { return draft_.sport == plan::PlanSport::Bike; }
    bool hideClock() const { return draft_.hideClock; }
    bool valid() const { return plan_ != nullptr; }
    // The checked plan, absent while the check fails.
    std::shared_ptr<plan::WorkoutPlan> plan() const { return plan_; }
    // "≈ " when a step is measured by distance, the total time, "  ·  " and "<n> STEPS"; empty while invalid.
    QString summary() const;
    // The footer's line: the status or "✓ READY" while valid, "✕ " and the check's message otherwise;
    // upper-cased.
    QString message() const;
    QString status() const { return status_; }
    bool canSaveAndStart() const;
    bool hasFile() const { return !fileURL_.isEmpty(); }
    QString filePath() const { return fileURL_; }
    QStringList library() const { return library_; }

    StepRowsModel* rows() { return &rows_; }
    static QUrl guide();
    // "Guide": the page in the browser, or an alert when the desktop cannot open it.
    Q_INVOKABLE void openGuide();
    // The checked plan's steps, none while the check fails.
    PlanProfile profile() const;

    // The step list's edits, by the ids the rows show (entry and step ids as text).
    Q_INVOKABLE void setStepField(const QString& entry, const QString& step, const QString& field, const QString& text);
    Q_INVOKABLE void toggleRamp(const QString& entry, const QString& step);
    Q_INVOKABLE void toggleErg(const QString& entry, const QString& step);
    Q_INVOKABLE void toggleMiles(const QString& entry, const QString& step);
    Q_INVOKABLE void setRepeatCount(const QString& block, const QString& text);
    Q_INVOKABLE void moveEntry(const QString& entry, int offset);
    Q_INVOKABLE void duplicateEntry(const QString& entry);
    Q_INVOKABLE void removeEntry(const QString& entry);
    Q_INVOKABLE void removeStep(const QString& block, const QString& step);
    Q_INVOKABLE void addBlockStep(const QString& block);
    Q_INVOKABLE void addStep();
    Q_INVOKABLE void addBlock();

    Q_INVOKABLE void switchSport(bool bike);
    Q_INVOKABLE void toggleHideClock();
    // "New": a new draft, no file, no status; nothing is asked.
    Q_INVOKABLE void reset();

    // Opens the plan file into the draft, or shows an alert and changes nothing.
    Q_INVOKABLE void load(const QString& path);
    // The open panel; the chosen file is loaded.
    Q_INVOKABLE void open();
    // Writes the draft into the workouts folder under its cleaned name; `done(true)` once written, false when
    // the user kept the existing file, the draft is invalid or writing failed.
    void save(std::function<void(bool written)> done = {});
    Q_INVOKABLE void saveDraft() { save(); }
    // Saves, then starts the plan (asking first when a finished workout waits unpushed) and closes.
    Q_INVOKABLE void saveAndStart();
    // Asks, then moves the file to the Trash.
    Q_INVOKABLE void remove(const QString& path);
    Q_INVOKABLE void close();

    // The file name a draft name is saved under: trimmed, "/", ":" and "\" made "-", "Workout" when empty.
    static QString fileNameFor(const std::string& draftName);

signals:
    void draftChanged();
    void messageChanged();
    void canSaveAndStartChanged();
    void fileChanged();
    void libraryChanged();

private:
    void check();
    // Applies `change` to the draft, then checks it once.
    void edit(const std::function<void(DraftPlan&)>& change);
    void setStatus(const QString& status);
    void setFile(const QString& path);
    void refreshLibrary();
    bool inWorkoutsFolder(const QString& path) const;
    void write(const QString& target, const std::string& json, const std::function<void(bool)>& done);

    WorkoutControls& controls_;
    StartConfirmation& confirmation_;
    CreatorDialogs& dialogs_;
    std::function<QString()> folderOf_;
    Trash trash_;
    std::function<void()> close_;
    OpenUrl openUrl_;
    DraftPlan draft_;
    StepRowsModel rows_;
    std::string json_;
    std::shared_ptr<plan::WorkoutPlan> plan_;
    QString problem_;
    QString fileURL_;
    QString status_;
    QStringList library_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
