#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "Account/AccountStore.hpp"
#include "Push/EquipmentVerdicts.hpp"
#include "account/api_records.hpp"
#include "usage/labels.hpp"

class SensorStore;
namespace recording {
class WorkoutRecording;
}

// The end-of-workout push popover: what becomes of the finished workout waiting to be pushed. It shows the
// workout's summary, keeps the note typed for it, and offers the ways out: push it to the account (which
// forwards it to Strava or the account's webhook) and follow the upload job, push it to the webhook configured
// on this computer when not signed in, save it as a TCX file, or trash it. Signed in, it also asks whether each
// device worked and, with the rider's consent, sends the equipment report with the push or the trash.
// Everything follows the sensor and account stores; main thread only.
class PushPopover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    // The summary's rows, each {label, value}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The status line in capitals; empty shows none.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    // The spinning indicator before the status line: an account operation runs or the upload goes on.
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(FirstKey firstKey READ firstKey NOTIFY changed)
    // "Done" instead of "Trash": the account has a job for this workout.
    Q_PROPERTY(bool doneOffered READ doneOffered NOTIFY changed)
    Q_PROPERTY(EquipmentVerdicts* equipment READ equipment CONSTANT)
    Q_PROPERTY(bool equipmentShown READ equipmentShown NOTIFY changed)
    Q_PROPERTY(bool shareEquipmentReports READ shareEquipmentReports WRITE setShareEquipmentReports NOTIFY changed)
    Q_PROPERTY(QString tcxFileName READ tcxFileName NOTIFY changed)
    // A TCX file that could not be written, "Cannot save <file name>: <reason>", shown in an alert until
    // dismissed; empty while none.
    Q_PROPERTY(QString tcxFailure READ tcxFailure NOTIFY tcxFailureChanged)
    // For the Strava key, which works the account's own operations.
    Q_PROPERTY(AccountStore* account READ account CONSTANT)
public:
    // The first key of the key row.
    enum class FirstKey { None, PushToStrava, Push, StravaKey, ViewOnStrava, PushToWebhook };
    Q_ENUM(FirstKey)

    // The longest note kept, in characters as the user sees them.
    static constexpr int noteLimit = 2000;

    struct Dependencies {
        SensorStore& sensors;
        // None: the account is never signed in.
        AccountStore* account = nullptr;
        // How the workout left the application, for usage counting.
        std::function<void(usage::UsageOutcome)> outcome;
        // Opens an address in the browser.
        std::function<bool(const QUrl&)> openUrl;
        // The popover closes.
        std::function<void()> close;
        // The equipment report's sending: an account operation that the popover hands on (none: not
        // available).
        std::function<void(const QByteArray& report)> sendEquipmentReport;
    };

    explicit PushPopover(Dependencies dependencies, QObject* parent = nullptr);
    ~PushPopover() override;

    bool pending() const { return recording_ != nullptr; }
    AccountStore* account() const { return deps_.account; }
    QVariantList rows() const { return rows_; }
    QString note() const;
    bool signedIn() const;
    QString statusLine() const;
    bool working() const;
    FirstKey firstKey() const;
    bool doneOffered() const;
    EquipmentVerdicts* equipment() { return &equipment_; }
    bool equipmentShown() const;
    bool shareEquipmentReports() const;
    void setShareEquipmentReports(bool on);
    QString tcxFileName() const { return tcxFileName_; }
    // Where the TCX save dialog starts: the first of the Downloads and Documents folders that exists, else the
    // home folder.
    Q_INVOKABLE QUrl tcxFolder() const;
    QString tcxFailure() const { return tcxFailure_; }
    Q_INVOKABLE void dismissTcxFailure();

    // The note as typed: its first `noteLimit` characters become the workout's note, the only one kept.
    Q_INVOKABLE void setNote(const QString& text);

    // The keys.
    Q_INVOKABLE void pushToAccount();
    Q_INVOKABLE void pushToWebhook();
    Q_INVOKABLE void viewOnStrava();
    // The save dialog's answer: the whole workout as a TCX file there, written atomically; the outcome is logged,
    // and a failure is also shown (`tcxFailure`).
    Q_INVOKABLE void saveTcx(const QUrl& chosen);
    Q_INVOKABLE void trash();
    Q_INVOKABLE void done();

signals:
    void changed();
    void noteChanged();
    void tcxFailureChanged();

private:
    void pendingChanged();
    // The account's job when it belongs to the pending workout.
    const account::APIJob* jobOfThisWorkout() const;
    std::optional<QUrl> activityUrl() const;
    void sendEquipmentReport();
    void finish();

    Dependencies deps_;
    std::shared_ptr<recording::WorkoutRecording> recording_;
    QString workoutId_;
    QVariantList rows_;
    QString tcxFileName_;
    QString tcxFailure_;
    // The note typed for a workout, by workout id; never more than one.
    QHash<QString, QString> notes_;
    EquipmentVerdicts equipment_;
};
