#pragma once
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LayoutStore;

// What a minimised panel's chip does to the layout store, the panel named by its raw value ("heartRate").
// A name that is no panel, or a panel without a stored state, changes nothing.
class ChipActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window over its layout store")
public:
    explicit ChipActions(LayoutStore& layout, QObject* parent = nullptr);

    // A chip drag ended at `end` on a canvas last measured as `canvas`: back to the bar when dropped in the
    // bottom band, else placed there; nothing before the canvas has been measured.
    Q_INVOKABLE void drop(const QString& panel, QPointF end, QSizeF canvas);
    // The panel comes back expanded; its chip position stays for the next time it is minimised.
    Q_INVOKABLE void restore(const QString& panel);
    Q_INVOKABLE void remove(const QString& panel);

private:
    LayoutStore& layout_;
};
