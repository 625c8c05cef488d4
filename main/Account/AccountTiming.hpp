#pragma once

// Every wait the account store and its parts make.
struct AccountTiming {
    double userReloadSeconds = 3600.0;  // the hourly reload of the user
    // A user that failed to load while none is known is tried again after this pause, doubled after each
    // failure up to the longest.
    double userRetryFirstSeconds = 15.0;
    double userRetryLongestSeconds = 300.0;
    int requestTimeoutMs = 60'000;      // each request to the account server and the identity provider
    double expiryMarginSeconds = 60.0;  // an access token is dropped this long before the provider's expiry
    double signInWaitSeconds = 600.0;   // a sign-in or Strava page whose browser never calls back: cancelled
    double jobPollSeconds = 3.0;        // between two polls of an upload job
    int jobPollLimit = 60;              // polls of one job before the store stops following it
};
