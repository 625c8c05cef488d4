#pragma once
// Text from outside that a view would take for markup: bold letters and an image whose address is a local
// peer. A view that shows such text as plain text draws it literally and fetches nothing; one that lets Qt
// guess the format draws a bold "x" and asks the peer for the image. A `Text` in its automatic format is the
// yardstick: one made in the same window must reach the peer within the time the check waits.
#include <QImage>
#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QString>

#include "support/http_peer.hpp"

class FetchTrap {
public:
    static constexpr int waitMs = 2'000;

    // "<b>x</b><img src=\"http://127.0.0.1:PORT/\">"
    QString markup() const;
    // The same without a slash (the address's written as character references), for a file name.
    QString fileNameMarkup() const;
    // Waits `waitMs`; true when no request reached the peer.
    bool nothingFetched();
    // Shows the markup (its image at an address of its own) in a Text of its automatic format in `window` and
    // answers whether the peer was asked within `waitMs`.
    bool automaticTextFetches(QQmlEngine& engine, QQuickWindow& window);

    FetchTrap();

    // The check of a view that shows the markup in `texts`: no request reached the peer within `waitMs`, each
    // text is drawn at least `minWidth` wide in `shot` (its tags drawn as letters, not a bold "x" and a picture),
    // and a Text of automatic format in `window` does reach the peer.
    void expectShownAsPlainText(QQmlEngine& engine, QQuickWindow& window, const QImage& shot,
                                const QList<QQuickItem*>& texts, int minWidth);

private:
    HttpPeer peer_;
};

// How wide the text drawn in `area` of `shot` spreads: from the leftmost to the rightmost column with a pixel
// unlike the area's most common colour.
int drawnWidth(const QImage& shot, QRect area);
