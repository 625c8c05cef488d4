#pragma once
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class LayoutStore;

// The removed-panels popover of the "Removed ▾" key: one fixed row per panel kind in kind order, whose
// `removed` follows the layout store (the view shows the removed ones), and "Bring all back" from two removed
// panels on. It closes when the last panel comes back, since its key then goes.
class RemovedPopover : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool showBringAll READ showBringAll NOTIFY removedChanged)
    // The key is there while at least one panel is removed.
    Q_PROPERTY(bool anyRemoved READ anyRemoved NOTIFY removedChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, GlyphRole, TintRole, RemovedRole };

    explicit RemovedPopover(LayoutStore& layout, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool shown);
    bool showBringAll() const;
    bool anyRemoved() const;

    Q_INVOKABLE void open() { setShown(true); }
    // Brings the panel back (it returns as it was when removed); the popover stays open while others remain.
    Q_INVOKABLE void restore(const QString& id);
    Q_INVOKABLE void bringAllBack();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void shownChanged();
    void removedChanged();

private:
    LayoutStore& layout_;
    bool shown_ = false;
};
