#pragma once
// The identity of an entry or a step of a draft plan in the creator's lists: a random (version 4) UUID.
// New ids come from one generator, random by default; tests put a predictable one in its place for their
// scope. Qt-free, main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct DraftId {
    std::array<std::uint8_t, 16> bytes{};

    // The canonical lower-case form, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
    std::string text() const;

    bool operator==(const DraftId&) const = default;
};

using DraftIdGenerator = std::function<DraftId()>;

// A new id from the generator in use.
DraftId newDraftId();

// Puts `generator` in place of the generator in use until the guard ends.
class ScopedDraftIdGenerator {
public:
    explicit ScopedDraftIdGenerator(DraftIdGenerator generator);
    ~ScopedDraftIdGenerator();
    ScopedDraftIdGenerator(const ScopedDraftIdGenerator&) = delete;
    ScopedDraftIdGenerator& operator=(const ScopedDraftIdGenerator&) = delete;

private:
    DraftIdGenerator previous_;
};
