#pragma once
#include <QString>
#include <QUrl>
#include <functional>

class Scheduler;

// Opening an address with the desktop's default application (the browser for a web page, the mail application
// for a "mailto:" address), and learning whether that worked.
//
// QDesktopServices answers as soon as the desktop's opener has started, so an opener that finds no browser
// ("xdg-open: no method available for opening …", status 3) went unseen. Here the opener, xdg-open, runs with
// the address as its one argument and no shell: one that cannot be started, or that ends with a non-zero
// status within `openerPatienceSeconds`, refused; one that ends with 0, or still runs by then (some wait for
// the browser), opened. A running opener is never stopped.

// Whether the desktop took the address.
using Opened = std::function<void(bool opened)>;
// Opens an address; `done` is called once on the main thread, possibly before the call returns.
using OpenUrl = std::function<void(const QUrl& url, Opened done)>;

constexpr double openerPatienceSeconds = 3.0;

// The one-key alert's text when the desktop refused an address: "Could not open " and the address (a mail
// address without its subject and body).
QString couldNotOpen(const QUrl& url);

// Opens `url` with the xdg-open found on PATH at the time of the call.
void openWithDesktop(const QUrl& url, Opened done, Scheduler& scheduler);
// The same on the application's own scheduler.
void openWithDesktop(const QUrl& url, Opened done);
