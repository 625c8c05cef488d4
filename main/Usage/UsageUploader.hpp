#pragma once
#include "Usage/Usage.hpp"

class AccountEndpoints;

// Usage batches go to the account server as they are, without a sign-in. `account` must outlive the uploader.
Usage::Uploader usageUploader(AccountEndpoints& account);
