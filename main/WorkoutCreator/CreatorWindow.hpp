#pragma once
// The one workout creator window: `show` opens it, or raises it when it is open, and asks it to open a plan
// file when one is given. Each opening makes a fresh creator; closing the window drops it. The QML side
// (WorkoutCreatorWindow.qml) is shown while `open` holds. Main thread only.
#include <QObject>
#include <QRect>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorAlerts.hpp"
#include "WorkoutCreator/CreatorModel.hpp"

class CreatorWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(CreatorModel* model READ model NOTIFY openChanged)
    Q_PROPERTY(CreatorAlerts* alerts READ alerts CONSTANT)
    // The question before "Save & start" starts over a finished workout that waits unpushed; the creator's
    // window shows it over itself.
    Q_PROPERTY(StartConfirmation* startQuestion READ startQuestion CONSTANT)
    Q_PROPERTY(QRect frame READ frame NOTIFY openChanged)
public:
    static constexpr int minimumWidth = 820;
    static constexpr int minimumHeight = 560;

    CreatorWindow(WorkoutControls& controls, StartConfirmation& confirmation,
                  std::function<QString()> folder = {}, QObject* parent = nullptr);
    ~CreatorWindow() override;

    bool isOpen() const { return model_ != nullptr; }
    CreatorModel* model() { return model_.get(); }
    CreatorAlerts* alerts() { return &alerts_; }
    StartConfirmation* startQuestion() { return &confirmation_; }
    QRect frame() const { return frame_; }

    // Opens the creator (or raises it) and, with a file, loads that file into it without asking.
    Q_INVOKABLE void show(const QString& editing = QString());
    // The window closed: the creator and its draft are gone.
    Q_INVOKABLE void closed();

    // The window's frame inside the screen's available area: 6 % in from every side; a 1280 × 800 area at
    // the origin without a screen.
    static QRectF frameFor(std::optional<QRectF> available);

signals:
    void openChanged();
    void raiseRequested();
    void closeRequested();

private:
    WorkoutControls& controls_;
    StartConfirmation& confirmation_;
    std::function<QString()> folder_;
    CreatorAlerts alerts_;
    std::unique_ptr<CreatorModel> model_;
    QRect frame_;
};
