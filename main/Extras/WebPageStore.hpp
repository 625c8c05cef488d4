#pragma once
#include <QString>

#include "Extras/PanelGeometryStore.hpp"

// The text last submitted in the web page panel's address field, saved as it was typed under "webPage.v1"
// after every assignment (an empty text too), and the panel's place under "webPage.geometry.v1".
// Main thread only.
class WebPageStore final : public PanelGeometryStore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString urlString READ urlString WRITE setUrlString NOTIFY urlStringChanged)
public:
    static const QString key;
    static const QString geometryKey;

    explicit WebPageStore(Settings& settings, QObject* parent = nullptr);

    const QString& urlString() const { return urlString_; }
    void setUrlString(const QString& text);

signals:
    void urlStringChanged();

private:
    QString urlString_;
};
