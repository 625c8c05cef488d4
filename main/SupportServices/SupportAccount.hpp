#pragma once
#include <functional>

#include "SupportServices/CrashReporter.hpp"
#include "SupportServices/EquipmentReports.hpp"

class AccountStore;

// What the support services ask of the account: whether the user is signed in, sending a crash report and
// listing the equipment reports the signed-in account sent (the account's endpoints). Tests hand their own.
struct SupportAccount {
    std::function<bool()> signedIn;
    CrashReporter::Send sendCrashReport;
    EquipmentReports::Load equipmentReports;
};

// The account store's side of it.
SupportAccount supportAccount(AccountStore& account);
