/*
 * Converts the toolbar's place between stored fractions and canvas points, and lays its items out
 * in lines. room() gives the free space that offset() and dragEnded() both take, the first while a
 * drag runs and the second when it ends. Nothing is kept between calls.
 */
#include "Chrome/ToolbarGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace toolbar {

namespace {

// The explicit NaN test is needed because std::max(NaN, 0.0) returns its first argument, the NaN.
double freeLength(double canvas, double own) {
    const double length = canvas - own;
    return std::isnan(length) ? 0.0 : std::max(length, 0.0);
}

// NaN compares false with everything and would pass through both min and max, so it is sent to the
// low end first.
double within(double value, double low, double high) {
    if (std::isnan(value)) return low;
    return std::min(std::max(value, low), high);
}

double endFraction(double stored, double translation, double room) {
    // Written as a negation so that a NaN room is caught along with zero, before the division.
    if (!(room > 0)) return 0.0;
    // With stored 0.5 and room 400, a translation of 100 gives (200 + 100) / 400 = 0.75; one of
    // 300 gives 1.25, held to 1.
    return within((stored * room + translation) / room, 0.0, 1.0);
}

}  // namespace

QSizeF room(QSizeF canvas, QSizeF toolbarSize) {
    return {freeLength(canvas.width(), toolbarSize.width()), freeLength(canvas.height(), toolbarSize.height())};
}

QPointF offset(const ToolbarState& state, QSizeF room, QSizeF drag) {
    return {within(state.x * room.width() + drag.width(), 0.0, room.width()),
            within(state.y * room.height() + drag.height(), 0.0, room.height())};
}

ToolbarState dragEnded(const ToolbarState& state, QSizeF translation, QSizeF room) {
    return {endFraction(state.x, translation.width(), room.width()),
            endFraction(state.y, translation.height(), room.height()), state.vertical};
}

ToolbarState turned(const ToolbarState& state) { return {state.x, state.y, !state.vertical}; }

// Works in two passes: the first breaks the items into lines, the second places them once each
// line's full thickness is known, which centring needs. Lengths run along a line and thicknesses
// across it, so one algorithm serves rows and columns. No items give no positions and a zero size.
Arrangement arrange(const QList<QSizeF>& sizes, double extent, bool vertical) {
    constexpr double rowSpacing = 10;     // between items of a row, and between columns
    constexpr double columnSpacing = 8;   // between items of a column, and between rows
    const double along = vertical ? columnSpacing : rowSpacing;
    const double across = vertical ? rowSpacing : columnSpacing;
    const auto length = [vertical](QSizeF size) { return vertical ? size.height() : size.width(); };
    const auto thickness = [vertical](QSizeF size) { return vertical ? size.width() : size.height(); };

    // Lines of items: each line's first index, its length and its thickness.
    struct Line {
        qsizetype first = 0;
        double length = 0;
        double thickness = 0;
    };
    QList<Line> lines;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const double itemLength = length(sizes[i]);
        // In a row of extent 100, widths 40, 40 and 30 fill 40, then 40 + 10 + 40 = 90; the third
        // would reach 130 and opens a new line.
        if (lines.isEmpty() || lines.back().length + along + itemLength > extent) lines.append({i, 0, 0});
        Line& line = lines.back();
        // The gap counts only between items, so a line's length has none before its first item.
        line.length += (i > line.first ? along : 0) + itemLength;
        line.thickness = std::max(line.thickness, thickness(sizes[i]));
    }

    Arrangement arrangement;
    arrangement.positions.reserve(sizes.size());
    double lineStart = 0;
    double longest = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // A line ends where the next one starts, the last one at the end of the list.
        const qsizetype end = l + 1 < lines.size() ? lines[l + 1].first : sizes.size();
        double position = 0;
        for (qsizetype i = line.first; i < end; ++i) {
            // A row centres its items on its middle; a column aligns them to its left edge.
            const double offset = vertical ? 0 : (line.thickness - thickness(sizes[i])) / 2;
            arrangement.positions.append(vertical ? QPointF(lineStart, position) : QPointF(position, lineStart + offset));
            position += length(sizes[i]) + along;
        }
        longest = std::max(longest, line.length);
        // No gap follows the last line, so lineStart ends as the total thickness: two rows 20 high
        // give 20 + 8 + 20 = 48.
        lineStart += line.thickness + (l + 1 < lines.size() ? across : 0);
    }
    arrangement.size = vertical ? QSizeF(lineStart, longest) : QSizeF(longest, lineStart);
    return arrangement;
}

}  // namespace toolbar
