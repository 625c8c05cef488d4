#pragma once
#include <QColor>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>

// The colours and numbers of the territory board and its standings (the theme's palette).
namespace territorypalette {

inline const QColor voidColor{0x08, 0x04, 0x1A};
inline const QColor panelDark{0x0E, 0x05, 0x24};
inline const QColor ink{0xF3, 0xEB, 0xFF};
inline const QColor cyan{0x25, 0xE5, 0xFF};
inline const QColor magenta{0xFF, 0x2E, 0x88};
inline const QColor lime{0x7C, 0xFF, 0x3B};
inline const QColor amber{0xFF, 0xC4, 0x2E};
inline const QColor violet{0xB0, 0x6C, 0xFF};

inline const std::array<QColor, 5> botColors{amber, violet, QColor(0xFF, 0x8A, 0x3D), QColor(0xFF, 0x4B, 0x4B),
                                             QColor(0x3B, 0xFF, 0xB0)};

// Owner 1 is the player; owners from 2 are bots, their colours repeating every five. Never asked for owner 0.
inline QColor ownerColor(std::uint8_t owner) {
    return owner <= 1 ? cyan : botColors[(owner - 2) % botColors.size()];
}

inline QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

// A cell count with the locale's grouping (12,345 in English).
inline QString count(std::uint32_t cells) { return QLocale().toString(static_cast<qulonglong>(cells)); }

}  // namespace territorypalette
