#pragma once
#include <QString>

#include "util/result.hpp"

// Why an account operation failed. `Message` carries a text for the user; `Cancelled` is the user closing the
// sign-in window (shown as no text at all); `Transport` is the network's own failure, described as it comes
// (also an answer too large to take, and a refresh of the sign-in that did not get through); `Refused` is the
// identity provider turning a token request down (HTTP 400 or 401): the grant is no longer good.
struct AccountError {
    enum class Kind { Message, Cancelled, Transport, Refused };
    Kind kind = Kind::Message;
    QString text;

    static AccountError message(QString text) { return {Kind::Message, std::move(text)}; }
    static AccountError cancelled() { return {Kind::Cancelled, {}}; }
    static AccountError transport(QString description) { return {Kind::Transport, std::move(description)}; }
    static AccountError refused(QString text) { return {Kind::Refused, std::move(text)}; }

    // The text the status line shows: the message, "Cancelled", or the network's description.
    QString description() const { return kind == Kind::Cancelled ? QStringLiteral("Cancelled") : text; }
    bool operator==(const AccountError&) const = default;
};

template <typename T>
using AccountResult = Result<T, AccountError>;
