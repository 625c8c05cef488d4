/*
 * Loads and saves wait in queues of their own, and an answer goes to the oldest request, which
 * must exist.
 */
#pragma once
// An account that keeps the territory requests it gets, for the test to answer when it chooses.
#include <QByteArray>
#include <deque>
#include <optional>

#include "TerritoryPanel/TerritoryAccount.hpp"

struct FakeTerritoryAccount : TerritoryAccount {
    bool isSignedIn = true;
    std::deque<Loaded> loads;
    struct Save {
        QByteArray board;
        Saved done;
    };
    std::deque<Save> saves;
    // Answering never lowers this count, so it holds every save begun until a test sets it back.
    int saveCount = 0;

    bool signedIn() const override { return isSignedIn; }
    void loadTerritory(Loaded done) override { loads.push_back(std::move(done)); }
    void saveTerritory(const QByteArray& board, Saved done) override {
        ++saveCount;
        saves.push_back({board, std::move(done)});
    }
    void answerLoad(AccountResult<std::optional<QByteArray>> outcome) {
        Loaded done = std::move(loads.front());
        loads.pop_front();
        done(std::move(outcome));
    }
    void answerSave(AccountResult<Unit> outcome = Unit{}) {
        Saved done = std::move(saves.front().done);
        // The entry leaves the queue before its callback runs, because the callback may start
        // another save and push it here.
        saves.pop_front();
        done(std::move(outcome));
    }
};
