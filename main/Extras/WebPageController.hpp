#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "Support/Scheduler.hpp"

// What the web page panel shows of its web view, which lives only while the panel is shown: the page title,
// whether a page is loading, and whether the view can go back or forward — these two are taken over only when
// a navigation finishes. The view reports its events here; typed addresses are loaded through `navigate`.
// A navigation that has not finished after a minute is stopped. Main thread only.
class WebPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made for the web page panel by the main window")
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageTitleChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY historyChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY historyChanged)
    // The panel's title bar: the page title (with " …" while loading), or "Web Page" while there is none.
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY panelTitleChanged)
public:
    static constexpr double timeoutSeconds = 60.0;

    explicit WebPageController(Scheduler& scheduler, QObject* parent = nullptr);

    const QString& pageTitle() const { return pageTitle_; }
    bool isLoading() const { return isLoading_; }
    bool canGoBack() const { return canGoBack_; }
    bool canGoForward() const { return canGoForward_; }
    QString panelTitle() const;

    // A typed address: the view is asked to open the page it names; nothing happens for text that names none.
    Q_INVOKABLE void load(const QString& text);
    // Whether the view may follow a link or a redirect there.
    Q_INVOKABLE bool mayOpen(const QUrl& url) const;

    Q_INVOKABLE void navigationStarted();
    Q_INVOKABLE void navigationFinished(bool canGoBack, bool canGoForward);
    Q_INVOKABLE void navigationFailed();
    Q_INVOKABLE void titleChanged(const QString& title);

signals:
    void pageTitleChanged();
    void isLoadingChanged();
    void historyChanged();
    void panelTitleChanged();
    void navigate(const QUrl& url);
    // The navigation in progress took too long.
    void stopRequested();

private:
    void setLoading(bool loading);

    Scheduler& scheduler_;
    QString pageTitle_;
    bool isLoading_ = false;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    ScheduledTask timeout_;
};
