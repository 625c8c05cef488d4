#pragma once
#include <functional>
#include <utility>

#include "Support/Http.hpp"

class QObject;

// The account's way onto the network, shared by the token and request parts: every request to the identity
// provider and the account server gets the account's time-out, and its answer is dropped once `context` (the
// account store) is gone.
struct AccountHttp {
    HttpClient client;
    int timeoutMs;
    QObject* context;

    void send(HttpRequest request, std::function<void(HttpOutcome)> done) const {
        request.timeoutMs = timeoutMs;
        client.send(std::move(request), context, std::move(done));
    }
};
