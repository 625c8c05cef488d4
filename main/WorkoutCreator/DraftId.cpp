/*
 * Makes random ids in UUID form, writes them as text, and lets a scoped object swap the generator
 * and put the former one back. The generator is one shared static without a lock.
 */
#include "WorkoutCreator/DraftId.hpp"

#include <random>
#include <utility>

namespace {

DraftId randomDraftId() {
    static std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    DraftId id;
    for (std::size_t i = 0; i < id.bytes.size(); i += 8) {
        const std::uint64_t word = engine();
        for (std::size_t j = 0; j < 8; ++j) id.bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // The upper four bits are overwritten and the lower kept: 0xAB becomes 0x4B.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);  // version 4
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return id;
}

DraftIdGenerator& generatorInUse() {
    static DraftIdGenerator generator = randomDraftId;
    return generator;
}

}  // namespace

std::string DraftId::text() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give the usual groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

DraftId newDraftId() { return generatorInUse()(); }

ScopedDraftIdGenerator::ScopedDraftIdGenerator(DraftIdGenerator generator)
    : previous_(std::exchange(generatorInUse(), std::move(generator))) {}

// Scopes must end in reverse order of their start, or an earlier generator comes back too soon.
ScopedDraftIdGenerator::~ScopedDraftIdGenerator() { generatorInUse() = std::move(previous_); }
