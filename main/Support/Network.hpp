#pragma once
class QNetworkAccessManager;

// The application's one HTTP session, made on first use on the main thread and living until the end of the
// process. Clients take a session so that tests can hand them their own.
QNetworkAccessManager& sharedNetwork();
