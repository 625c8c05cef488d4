#pragma once
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// The region of a window that takes mouse input in overlay mode: the union of the reported frames (window
// coordinates), each widened to whole pixels. Empty when there are no frames: every click passes through.
QRegion overlayInputRegion(const QVariantList& frames);

// Makes a window take clicks only inside the given frames while `passThrough` is on, so that clicks elsewhere
// reach the application below; with it off the whole window takes clicks. On X11 this is the window's input
// shape, which leaves its drawing untouched.
class OverlayInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool passThrough READ passThrough WRITE setPassThrough NOTIFY passThroughChanged)
    Q_PROPERTY(QVariantList frames READ frames WRITE setFrames NOTIFY framesChanged)
public:
    explicit OverlayInput(QObject* parent = nullptr);

    QWindow* window() const { return window_; }
    void setWindow(QWindow* window);
    bool passThrough() const { return passThrough_; }
    void setPassThrough(bool on);
    QVariantList frames() const { return frames_; }
    void setFrames(const QVariantList& frames);

signals:
    void windowChanged();
    void passThroughChanged();
    void framesChanged();

private:
    void apply();
    QPointer<QWindow> window_;
    bool passThrough_ = false;
    QVariantList frames_;
};

// Sets the window's input region (nullopt: the whole window). False when the platform offers no way to.
bool setWindowInputRegion(QWindow& window, const std::optional<QRegion>& region);
