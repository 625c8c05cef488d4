#pragma once
// The measurement records of the standard Bluetooth fitness sensors and their decoders. Each decoder reads
// one notification; a packet shorter than its flags promise is rejected with a Truncated error after a
// throttled warning. Trailing bytes are ignored. Decoding allocates nothing.
#include <cstdint>
#include <optional>
#include <span>

#include "decode/decode_error.hpp"
#include "util/result.hpp"

namespace decode {

// Heart Rate Measurement 0x2A37.
struct HeartRate {
    std::uint8_t flags = 0;
    double bpm = 0;
    bool operator==(const HeartRate&) const = default;
};

// Cycling Power Measurement 0x2A63.
struct CyclingPower {
    std::uint16_t flags = 0;
    double power_watts = 0;
    bool operator==(const CyclingPower&) const = default;
};

// CSC Measurement 0x2A5B. The cadence is present exactly when the packet carries crank data; it is 0 until
// two crank events of the same sensor give a rate.
struct CadenceData {
    std::uint8_t flags = 0;
    std::optional<double> cadence_rpm;
    bool operator==(const CadenceData&) const = default;
};

// RSC Measurement 0x2A53.
struct RunningSpeedCadence {
    std::uint8_t flags = 0;
    double speed_mps = 0;
    double cadence_spm = 0;
    std::optional<double> distance_meters;  // metres since the pod woke up
    bool operator==(const RunningSpeedCadence&) const = default;
};

// Fitness Machine Indoor Bike Data 0x2AD2.
struct IndoorBikeData {
    std::uint16_t flags = 0;
    std::optional<double> speed_mps;
    std::optional<double> cadence_rpm;
    std::optional<double> distance_meters;
    std::optional<double> power_watts;
    std::optional<double> heart_rate_bpm;
    bool operator==(const IndoorBikeData&) const = default;
};

// Fitness Machine Treadmill Data 0x2ACD.
struct TreadmillData {
    std::uint16_t flags = 0;
    std::optional<double> speed_mps;
    std::optional<double> distance_meters;
    std::optional<double> incline_percent;
    std::optional<double> heart_rate_bpm;
    std::optional<double> power_watts;
    bool operator==(const TreadmillData&) const = default;
};

// The last crank event of one cadence sensor. The caller keeps one per sensor (never shared between sensors
// or threads) and starts afresh when the sensor reconnects.
struct CrankHistory {
    std::optional<std::uint16_t> revolutions;  // cumulative crank revolutions, wrapping at 16 bits
    std::uint16_t event_time = 0;              // last crank event time in 1/1024 s, wrapping at 16 bits
};

using Packet = std::span<const std::uint8_t>;

Result<HeartRate, DecodeError> decode_heart_rate(Packet packet);
Result<CyclingPower, DecodeError> decode_cycling_power(Packet packet);
Result<CadenceData, DecodeError> decode_cycling_cadence(Packet packet, CrankHistory& history);
Result<RunningSpeedCadence, DecodeError> decode_running_speed_cadence(Packet packet);
Result<IndoorBikeData, DecodeError> decode_indoor_bike_data(Packet packet);
Result<TreadmillData, DecodeError> decode_treadmill_data(Packet packet);

}  // namespace decode
