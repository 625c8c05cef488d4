#pragma once
// The painted plan profile: draws `PlanProfile::layout` for its own size in the colours and faces its QML
// wrapper (PlanProfile.qml) takes from the theme. No background of its own; takes no mouse input.
#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "WorkoutCreator/PlanProfile.hpp"

Q_DECLARE_METATYPE(PlanProfile)

class PlanProfileCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanProfile profile READ profile WRITE setProfile NOTIFY profileChanged)
    Q_PROPERTY(QColor cyan MEMBER cyan_ NOTIFY lookChanged)
    Q_PROPERTY(QColor lime MEMBER lime_ NOTIFY lookChanged)
    Q_PROPERTY(QColor amber MEMBER amber_ NOTIFY lookChanged)
    Q_PROPERTY(QColor magenta MEMBER magenta_ NOTIFY lookChanged)
    Q_PROPERTY(QColor outline MEMBER outline_ NOTIFY lookChanged)
    Q_PROPERTY(QColor labelColor MEMBER labelColor_ NOTIFY lookChanged)
    Q_PROPERTY(QColor peakColor MEMBER peakColor_ NOTIFY lookChanged)
    Q_PROPERTY(QFont labelFont MEMBER labelFont_ NOTIFY lookChanged)
    Q_PROPERTY(QFont peakFont MEMBER peakFont_ NOTIFY lookChanged)
public:
    explicit PlanProfileCanvas(QQuickItem* parent = nullptr);

    const PlanProfile& profile() const { return profile_; }
    void setProfile(const PlanProfile& profile);

    void paint(QPainter* painter) override;

signals:
    void profileChanged();
    void lookChanged();

private:
    QColor toneColor(ProfileTone tone) const;

    PlanProfile profile_;
    QColor cyan_, lime_, amber_, magenta_, outline_, labelColor_, peakColor_;
    QFont labelFont_, peakFont_;
};
