#pragma once
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class ExtraPanelsSwitch;

// The extras popover of the "Extras ▾" key: one fixed row per offered extra panel, in catalogue order, whose
// title reads " · On" while the panel is shown. Switching one leaves the popover open.
class ExtrasPopover : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, GlyphRole, OnRole };

    explicit ExtrasPopover(ExtraPanelsSwitch& extras, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool shown);

    Q_INVOKABLE void open() { setShown(true); }
    Q_INVOKABLE void toggle(const QString& id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void shownChanged();

private:
    ExtraPanelsSwitch& extras_;
    bool shown_ = false;
};
