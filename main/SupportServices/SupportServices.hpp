/*
 * Gathers the support services behind one object that serves two sides. The main window calls it
 * through the WindowServices interface, while QML reaches the single services through constant
 * properties and binds to their own signals. The services are built elsewhere and handed over in
 * Parts, which this object then owns; usage counting is only referred to.
 */
#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "SupportServices/CrashReporter.hpp"
#include "SupportServices/EquipmentReports.hpp"
#include "SupportServices/Feedback.hpp"
#include "SupportServices/UpdateChecker.hpp"
#include "SupportServices/WindowServices.hpp"

class Usage;

// The services the main window starts and the Help menu calls: usage counting, the crash reporter, the
// update checks, the equipment reports window and feedback. The window's views show their questions.
class SupportServices : public QObject, public WindowServices {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(CrashReporter* crashReporter READ crashReporter CONSTANT)
    Q_PROPERTY(UpdateChecker* updates READ updates CONSTANT)
    Q_PROPERTY(EquipmentReports* equipmentReports READ equipmentReports CONSTANT)
    Q_PROPERTY(Feedback* feedback READ feedback CONSTANT)
public:
    // Passed by value and moved in, so ownership of all four services goes to SupportServices.
    struct Parts {
        std::unique_ptr<CrashReporter> crashReporter;
        std::unique_ptr<UpdateChecker> updates;
        std::unique_ptr<EquipmentReports> equipmentReports;
        std::unique_ptr<Feedback> feedback;
    };

    SupportServices(Usage& usage, Parts parts, QObject* parent = nullptr);
    ~SupportServices() override;

    // The accessors lend plain pointers that stay valid as long as this object. The parts are not
    // replaced after construction, which is what lets the properties be CONSTANT.
    CrashReporter* crashReporter() { return parts_.crashReporter.get(); }
    UpdateChecker* updates() { return parts_.updates.get(); }
    EquipmentReports* equipmentReports() { return parts_.equipmentReports.get(); }
    Feedback* feedback() { return parts_.feedback.get(); }

    // A question of these services is showing.
    bool asking() const;

    void startUsage() override;
    void overlayChanged(bool on) override;
    void extraPanelOpen(ExtraPanelID panel, double seconds) override;
    void checkCrashReportsAtLaunch() override;
    void checkUpdatesAtLaunch() override;
    void onboardingReport(const QString& furthest, bool finished) override;
    void setUsageSharing(bool on) override;
    void checkUpdatesNow() override;
    void showEquipmentReports() override;
    void composeFeedback(const QStringList& devices) override;
    // This and landscapeMinute() replace defaults in WindowServices that report sharing as off and
    // discard the statistics.
    bool usageSharing() const override;
    void landscapeMinute(quint32 frames, quint32 over20ms, quint32 over33ms) override;
    void workoutOutcome(usage::UsageOutcome outcome) override;

private:
    // Not owned: it must outlive this object.
    Usage& usage_;
    Parts parts_;
};
