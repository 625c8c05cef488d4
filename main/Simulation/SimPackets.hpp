#pragma once
// Packets of the simulated devices, written out field by field from the Bluetooth SIG layouts (little-endian).
// They are built here by hand, never with the application's own encoders, so that a fault in either shows.
#include <QByteArray>
#include <cstdint>
#include <optional>

namespace simpackets {

// Little-endian writer over a byte array.
class Bytes {
public:
    Bytes& u8(std::uint8_t v);
    Bytes& u16(std::uint16_t v);
    Bytes& s16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    Bytes& u24(std::uint32_t v);
    Bytes& u32(std::uint32_t v);
    QByteArray take() { return std::move(data_); }

private:
    QByteArray data_;
};

// Heart Rate Measurement (0x2A37): flags, rate as uint8 or (flag bit 0) uint16, optional RR interval.
struct HeartRateFields {
    std::uint16_t bpm = 0;
    bool wide = false;               // bit 0: the rate is a uint16
    std::optional<bool> contact;     // bits 1-2: contact supported (bit 2) and detected (bit 1)
    std::optional<std::uint16_t> rrInterval;  // bit 4: one RR interval in 1/1024 s
};
QByteArray heartRate(const HeartRateFields& f);

// Cycling Power Measurement (0x2A63): flags uint16, instantaneous power sint16, optional crank revolution data
// (bit 5: cumulative crank revolutions uint16, last crank event time uint16 in 1/1024 s).
struct CyclingPowerFields {
    std::int16_t watts = 0;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> crank;
};
QByteArray cyclingPower(const CyclingPowerFields& f);

// CSC Measurement (0x2A5B): flags uint8; bit 0 wheel data (uint32 revolutions, uint16 event time); bit 1 crank
// data (uint16 revolutions, uint16 event time in 1/1024 s).
struct CscFields {
    std::optional<std::pair<std::uint32_t, std::uint16_t>> wheel;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> crank;
};
QByteArray csc(const CscFields& f);

// RSC Measurement (0x2A53): flags uint8, speed uint16 in 1/256 m/s, cadence uint8 steps per minute, optional
// stride length (bit 0, uint16 in 1/100 m) and total distance (bit 1, uint32 in 1/10 m); bit 2 running.
struct RscFields {
    double speedMps = 0;
    std::uint8_t cadenceSpm = 0;
    std::optional<std::uint16_t> strideCm;
    std::optional<double> totalMeters;
    bool running = true;
};
QByteArray rsc(const RscFields& f);

// Indoor Bike Data (0x2AD2). Speed is present unless `speedKmh` is absent (flag bit 0, "more data").
struct IndoorBikeFields {
    std::optional<double> speedKmh;        // uint16 in 0.01 km/h
    std::optional<double> cadenceRpm;      // bit 2, uint16 in 0.5 rpm
    std::optional<std::uint32_t> totalMeters;  // bit 4, uint24
    std::optional<std::int16_t> resistance;    // bit 5, sint16
    std::optional<std::int16_t> watts;         // bit 6, sint16
    bool expendedEnergy = false;               // bit 8, 2 + 2 + 1 bytes
    std::optional<std::uint8_t> heartRate;     // bit 9, uint8
    std::optional<std::uint16_t> elapsedSeconds;  // bit 11, uint16
};
QByteArray indoorBikeData(const IndoorBikeFields& f);

// Treadmill Data (0x2ACD).
struct TreadmillFields {
    std::optional<double> speedKmh;            // uint16 in 0.01 km/h (absent: flag bit 0)
    std::optional<std::uint32_t> totalMeters;  // bit 2, uint24
    std::optional<double> inclinePercent;      // bit 3, sint16 in 0.1 % and ramp angle sint16 in 0.1 degree
    std::optional<std::uint8_t> heartRate;     // bit 8, uint8
    std::optional<std::uint16_t> elapsedSeconds;  // bit 10, uint16
    std::optional<std::int16_t> watts;         // bit 12, force on belt sint16 and power output sint16
};
QByteArray treadmillData(const TreadmillFields& f);

// Rower Data (0x2AD1): flags uint16 (bit 0 clear: stroke rate uint8 in 0.5 per minute and stroke count uint16),
// bit 2 total distance uint24, bit 5 instantaneous power sint16.
QByteArray rowerData(double strokesPerMinute, std::uint16_t strokes, std::uint32_t meters, std::int16_t watts);

// Fitness Machine Control Point answer: 0x80, the request's op code, the result code.
QByteArray controlPointAnswer(std::uint8_t requestOpCode, std::uint8_t result);

// Fitness Machine Status (0x2ADA): one op code and its parameter bytes.
QByteArray machineStatus(std::uint8_t opCode, const QByteArray& parameter = {});

// Zwift Ride button-state message: type 0x23, then field 1 (varint) holding the button map, in which a cleared
// bit is a held button, and optionally a paddle entry (field 3: location, zigzag value).
QByteArray zwiftRideButtons(std::uint32_t heldBits, std::optional<std::pair<int, int>> paddle = std::nullopt);
// A Zwift Ride keep-alive message (type 0x19), which carries no button state.
QByteArray zwiftRideKeepAlive();

}  // namespace simpackets
