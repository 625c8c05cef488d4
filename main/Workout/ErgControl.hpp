#pragma once
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "Workout/ControlPointQueue.hpp"
#include "decode/control_point.hpp"
#include "plan/erg_driver.hpp"

namespace equipment {
class EquipmentLog;
}

// The trainer's control point as ERG sees it: which trainer's control point is adopted, the commands written
// to it (Request Control, Set Target Power, Set Indoor Bike Simulation, Stop) and the status line that follows
// them and the trainer's answers. Every command goes through the adopted control point's queue, one request in
// flight at a time; each status text is set when its write goes out and each answer's text when the answer
// arrives. A request the trainer refuses for want of control (or that the radio refuses) asks for control again
// and is retried once. A target counts as held only once the trainer took it: every target or grade written
// ends in an outcome, and while ERG holds a target the trainer has not taken the panel says "not applied".
// Without an adopted control point the status says "Trainer control unavailable" and nothing is written.
class ErgControl : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<double()> now;            // monotonic seconds, for the equipment log
        std::function<bool()> workoutRunning;   // target writes during a workout count for usage
        std::function<void()> targetWritten;    // usage counting of an ERG write
        std::function<void()> gradeWritten;     // usage counting of a gearing write
    };
    ErgControl(Hooks hooks, std::shared_ptr<equipment::EquipmentLog> equipment, QObject* parent = nullptr);

    static constexpr int initialTargetWatts = 150;

    // What became of a target or a grade written: the trainer took it; it did not (its write failed, it was
    // refused for want of control or as a failed operation, or it went unanswered) and it is written again
    // after a pause; it did not (not supported, an invalid parameter, an answer of no meaning, a regain of
    // control the trainer refused) and it is written again only when it changes.
    enum class Outcome { Taken, WriteAgain, WhenChanged };

    // A control-point command from the core's encoders, as written.
    static QByteArray commandBytes(std::span<const std::uint8_t> command);

    // The status text of a trainer's answer: "Trainer accepted command", ..., "Unexpected trainer response (7)".
    static QString answerText(const decode::ControlResult& result);

    bool available() const { return device_.has_value(); }
    bool engaged() const { return engaged_; }
    const QString& status() const { return status_; }
    int targetWatts() const { return targetWatts_; }
    // ERG holds a target the trainer has not taken: until a target is taken, or ERG lets go.
    bool notApplied() const { return notApplied_; }
    const std::optional<QString>& device() const { return device_; }
    // The adopted control point's queue (absent without one).
    const std::shared_ptr<ControlPointQueue>& queue() const { return queue_; }

    // Takes a discovered control point when it belongs to a bike trainer and can be written; answers whether
    // it did. `machineData` are the characteristics of the same service (their short codes). `queue` writes to
    // that control point.
    bool adopt(const QString& deviceId, const std::optional<QString>& name, bool writable, const QSet<quint16>& machineData,
               std::shared_ptr<ControlPointQueue> queue);
    // The trainer's link ended: nothing is adopted or held any more, and the status says so.
    void forget();
    // The application quits: the same, with the status left as it is.
    void forgetQuietly();

    void requestControl();
    void setTargetPower(int watts);
    // Virtual gearing's grade, after a Request Control of its own (no status texts) when asked; `counted`
    // writes count as gearing writes (usage and the equipment log).
    void setGrade(double gradePercent, bool requestControlFirst, bool counted = true);
    // Leaves ERG and writes the trainer's Stop; the status shows `text` when the Stop goes out.
    void stopErg(const QString& text = stoppingText());
    // Writes the trainer's Stop and says so, leaving ERG engaged (the quit keeps it until the links go);
    // `written` runs when the Stop goes out. Nothing written after it.
    void writeFinalStop(std::function<void()> written);
    void apply(const plan::ErgAction& action);
    // The manual switch and ± buttons when no plan is followed.
    void toggleManual();
    void adjustManual(int delta);
    // Manual ERG was holding when the trainer dropped and the trainer is back.
    void resumeManual();
    // The trainer withdrew control: its requests from now on are not retried, and a refusal shows
    // "Control not permitted — request control first" (until a target or grade is accepted again).
    void beginRegain();
    // The trainer no longer holds the target ERG holds (it took control away). With `answer`, it is not written
    // again for now, and a warning says why.
    void targetLost(const std::optional<QString>& answer = std::nullopt);
    // An indication from the adopted control point.
    void answered(const QByteArray& indication);
    // The radio's answer to a write with response on the adopted control point.
    void writeCompleted(bool failed);

    void setEngaged(bool engaged);
    void setStatus(const QString& status);

    static QString stoppingText() { return QStringLiteral("Stopping ERG…"); }
    static QString notPermittedText() { return QStringLiteral("Control not permitted — request control first"); }

signals:
    void changed();
    void targetOutcome(ErgControl::Outcome outcome);
    void gradeOutcome(ErgControl::Outcome outcome);

private:
    // A request as written, with what its end needs to know.
    struct Written {
        QByteArray bytes;
        bool retry = false;   // the one retry of a refused request
        bool regain = false;  // written to take back control the trainer withdrew
        std::function<void()> sent;
        std::uint8_t op() const { return bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(bytes[0]); }
    };
    // Queues a request; without a control point shows "Trainer control unavailable" and answers false.
    bool send(ControlPointQueue::Request request);
    ControlPointQueue::Request request(const QByteArray& bytes, std::function<void()> sent);
    ControlPointQueue::Request queued(Written written);
    ControlPointQueue::Request controlRequest(bool withStatus);
    void ended(const Written& request, ControlPointQueue::End how, const decode::ControlResult& result);
    void retryAfterControl(Written request);
    // A target or grade written has its outcome; `failure` is the text of a target's failure for the warning.
    void settle(const Written& request, Outcome outcome, const QString& failure);
    void setNotApplied(bool notApplied);

    Hooks hooks_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    std::optional<QString> device_;
    std::shared_ptr<ControlPointQueue> queue_;
    bool engaged_ = false;
    bool regaining_ = false;
    bool notApplied_ = false;
    QString status_ = QStringLiteral("Connect a trainer to enable ERG");
    int targetWatts_ = initialTargetWatts;
    QByteArray lastIndication_;  // for the warning of an unexpected answer
};
