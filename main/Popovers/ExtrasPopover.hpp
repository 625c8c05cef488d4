#pragma once
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class ExtrasStore;

// The extras popover of the "Extras ▾" key: one fixed row per offered extra panel, in catalogue order, whose
// title reads " · On" while the panel is shown. Switching one leaves the popover open.
class ExtrasPopover : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // The key is tinted while an extra panel is shown.
    Q_PROPERTY(bool anyShown READ anyShown NOTIFY anyShownChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, GlyphRole, OnRole };

    explicit ExtrasPopover(ExtrasStore& extras, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool shown);
    bool anyShown() const;

    Q_INVOKABLE void open() { setShown(true); }
    Q_INVOKABLE void toggle(const QString& id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void shownChanged();
    void anyShownChanged();

private:
    ExtrasStore& extras_;
    bool shown_ = false;
};
