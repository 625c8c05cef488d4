#pragma once
#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class LayoutStore;

// The movable toolbar's stored place and orientation, read from and written to the layout store (which
// saves "toolbar.v1" on every write). Writes happen only when a drag ends and on the turn key.
class ToolbarPlace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window over its layout store")
    Q_PROPERTY(double x READ x NOTIFY changed)
    Q_PROPERTY(double y READ y NOTIFY changed)
    Q_PROPERTY(bool vertical READ vertical NOTIFY changed)
public:
    explicit ToolbarPlace(LayoutStore& layout, QObject* parent = nullptr);

    double x() const;
    double y() const;
    bool vertical() const;

    // A drag of `translation` from the stored place ended; `room` is the free room at that moment.
    Q_INVOKABLE void dragEnded(QSizeF translation, QSizeF room);
    // The turn key: a row becomes a column and back; the place is kept.
    Q_INVOKABLE void turn();

signals:
    void changed();

private:
    LayoutStore& layout_;
};
