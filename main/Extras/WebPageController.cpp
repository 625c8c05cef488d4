/*
 * Turns the web view's navigation reports into the state the panel binds to, and sends requests
 * back to the view as signals. A started navigation arms a timeout and sets the loading flag;
 * finishing or failing cancels the one and clears the other.
 */
#include "Extras/WebPageController.hpp"

#include "Extras/WebAddress.hpp"

WebPageController::WebPageController(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

QString WebPageController::panelTitle() const {
    if (pageTitle_.isEmpty()) return QStringLiteral("Web Page");
    return isLoading_ ? pageTitle_ + QStringLiteral(" …") : pageTitle_;
}

void WebPageController::load(const QString& text) {
    if (const auto url = webAddress(text)) emit navigate(*url);
}

bool WebPageController::mayOpen(const QUrl& url) const { return webPanelMayOpen(url); }

void WebPageController::navigationStarted() {
    // Expiry only asks the view to stop; the loading flag stays set until the view reports an end.
    timeout_ = scheduler_.after(timeoutSeconds, [this] { emit stopRequested(); });
    setLoading(true);
}

void WebPageController::navigationFinished(bool canGoBack, bool canGoForward) {
    timeout_.cancel();
    setLoading(false);
    canGoBack_ = canGoBack;
    canGoForward_ = canGoForward;
    emit historyChanged();
}

void WebPageController::navigationFailed() {
    timeout_.cancel();
    setLoading(false);
}

void WebPageController::titleChanged(const QString& title) {
    if (title == pageTitle_) return;
    pageTitle_ = title;
    emit pageTitleChanged();
    emit panelTitleChanged();
}

void WebPageController::setLoading(bool loading) {
    if (loading == isLoading_) return;
    isLoading_ = loading;
    emit isLoadingChanged();
    // The panel title carries the loading mark, so it changes along with the flag.
    emit panelTitleChanged();
}
