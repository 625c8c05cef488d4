#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "Popovers/BuiltinPlansModel.hpp"
#include "Popovers/PlanFilesModel.hpp"

class Settings;
class StartConfirmation;
class WorkoutControls;

// The plan part of the workout and stop popovers: the FTP setting, the built-in FTP tests, the plan files of
// the library with their start, edit and delete keys, "Open…" and the last plan problem. The list is read
// again only by `reload` (the toolbar key that opens a popover) and after a deletion.
class PlanSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(PlanFilesModel* files READ files CONSTANT)
    Q_PROPERTY(BuiltinPlansModel* builtins READ builtins CONSTANT)
    Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY filesChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // The last plan problem, upper-cased; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The FTP field: the stored watts when at least 1, else empty.
    Q_PROPERTY(QString ftpText READ ftpText NOTIFY ftpChanged)
    Q_PROPERTY(QUrl folder READ folder NOTIFY filesChanged)
    // The deletion question ("Delete <name>?"), empty while none is asked.
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY deleteQuestionChanged)
    Q_PROPERTY(QString deleteInformative READ deleteInformative CONSTANT)
    // A failed deletion's error, shown as an alert until dismissed; the workout popover returns then.
    Q_PROPERTY(QString alert READ alert NOTIFY alertChanged)
public:
    using Trash = std::function<std::optional<QString>(const QString& path)>;
    struct Dependencies {
        WorkoutControls& controls;
        StartConfirmation& confirmation;
        Settings& settings;
        std::function<QString()> folder;  // the library's folder; PlanLibrary::directory when empty
        Trash trash;                      // FileOps::moveToTrash when empty
    };

    explicit PlanSection(Dependencies dependencies, QObject* parent = nullptr);

    PlanFilesModel* files() { return &files_; }
    BuiltinPlansModel* builtins() { return &builtins_; }
    bool hasFiles() const { return !files_.paths().isEmpty(); }
    QString emptyText() const;
    QString error() const { return error_.toUpper(); }
    const QString& errorMessage() const { return error_; }
    QString ftpText() const;
    QUrl folder() const;
    const QString& deleteQuestion() const { return deleteQuestion_; }
    QString deleteInformative() const;
    const QString& alert() const { return alert_; }

    // The plan files of the library read afresh (JSON and Zwift files), the plan problem cleared.
    Q_INVOKABLE void reload();
    // Starts the plan when it fits the running workout (asking first when a finished one waits unpushed);
    // otherwise says which sport it is for.
    void start(std::shared_ptr<plan::WorkoutPlan> plan);
    Q_INVOKABLE void startBuiltin(int row);
    // Loads the file and starts it; a load failure becomes the plan problem.
    Q_INVOKABLE void startFile(const QString& path);
    // The open panel's choice.
    Q_INVOKABLE void openFile(const QUrl& url);
    Q_INVOKABLE void edit(const QString& path);
    // Closes the workout popover and asks; `answerDelete(true)` moves the file to the Trash.
    Q_INVOKABLE void askDelete(const QString& path);
    Q_INVOKABLE void answerDelete(bool remove);
    Q_INVOKABLE void dismissAlert();
    // The FTP field's committed text: a whole number is stored as typed, an empty field stores 0, anything
    // else changes nothing.
    Q_INVOKABLE void commitFtp(const QString& text);

signals:
    void filesChanged();
    void errorChanged();
    void ftpChanged();
    void deleteQuestionChanged();
    void alertChanged();
    // A plan started: both popovers close.
    void planStarted();
    void workoutPopoverClosing();
    void workoutPopoverReopening();
    // The workout creator opens on this file.
    void editRequested(const QString& path);

private:
    void setError(const QString& error);
    void setAlert(const QString& alert);

    WorkoutControls& controls_;
    StartConfirmation& confirmation_;
    Settings& settings_;
    std::function<QString()> folderOf_;
    Trash trash_;
    PlanFilesModel files_;
    BuiltinPlansModel builtins_;
    QString error_;
    QString deletePath_;
    QString deleteQuestion_;
    QString alert_;
};
