#pragma once
#include <QByteArray>
#include <string>
#include <string_view>

#include "Account/AccountError.hpp"
#include "Account/AccountTexts.hpp"

// An answer body as the core's readers take it.
inline std::string_view answerBytes(const QByteArray& body) {
    return {body.constData(), static_cast<std::size_t>(body.size())};
}

// An answer that came but is not the record asked for; `fault` says where.
inline AccountError unreadableAnswer(const std::string& fault) {
    return AccountError::message(AccountTexts::unreadableAnswer(QString::fromStdString(fault)));
}
