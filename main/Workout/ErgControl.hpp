#pragma once
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "decode/control_point.hpp"
#include "plan/erg_driver.hpp"

namespace equipment {
class EquipmentLog;
}

// The trainer's control point as ERG sees it: which trainer's control point is adopted, the commands written
// to it (Request Control, Set Target Power, Stop) and the status line that follows them and the trainer's
// answers. Every write goes through one writer, and only while a control point is adopted; otherwise the status
// says "Trainer control unavailable" and nothing is written.
class ErgControl : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QByteArray&)> write;  // to the adopted control point
        std::function<double()> now;                   // monotonic seconds, for the equipment log
        std::function<bool()> workoutRunning;          // target writes during a workout count for usage
        std::function<void()> targetWritten;           // usage counting of an ERG write
    };
    ErgControl(Hooks hooks, std::shared_ptr<equipment::EquipmentLog> equipment, QObject* parent = nullptr);

    static constexpr int initialTargetWatts = 150;

    // A control-point command from the core's encoders, as written.
    static QByteArray commandBytes(std::span<const std::uint8_t> command);

    // The status text of a trainer's answer: "Trainer accepted command", ..., "Unexpected trainer response (7)".
    static QString answerText(const decode::ControlResult& result);

    bool available() const { return device_.has_value(); }
    bool engaged() const { return engaged_; }
    const QString& status() const { return status_; }
    int targetWatts() const { return targetWatts_; }
    const std::optional<QString>& device() const { return device_; }

    // Takes a discovered control point when it belongs to a bike trainer and can be written; answers whether
    // it did. `machineData` are the characteristics of the same service (their short codes).
    bool adopt(const QString& deviceId, const std::optional<QString>& name, bool writable, const QSet<quint16>& machineData);
    // The trainer's link ended: nothing is adopted or held any more, and the status says so.
    void forget();
    // The application quits: the same, with the status left as it is.
    void forgetQuietly();

    void requestControl();
    void setTargetPower(int watts);
    // Leaves ERG and writes the trainer's Stop.
    void stopErg();
    // Writes the trainer's Stop and says so, leaving ERG engaged (the quit keeps it until the links go).
    void writeStop();
    void apply(const plan::ErgAction& action);
    // The manual switch and ± buttons when no plan is followed.
    void toggleManual();
    void adjustManual(int delta);
    // Manual ERG was holding when the trainer dropped and the trainer is back.
    void resumeManual();
    // An indication from a control point: the adopted one unless `from` names another device.
    void answered(const QByteArray& indication, const std::optional<QString>& from = std::nullopt);
    // The one write path to the control point: written while one is adopted, otherwise the status says
    // "Trainer control unavailable".
    void send(const QByteArray& bytes);

    void setEngaged(bool engaged);
    void setStatus(const QString& status);

signals:
    void changed();

private:
    Hooks hooks_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    std::optional<QString> device_;
    bool engaged_ = false;
    QString status_ = QStringLiteral("Connect a trainer to enable ERG");
    int targetWatts_ = initialTargetWatts;
};
