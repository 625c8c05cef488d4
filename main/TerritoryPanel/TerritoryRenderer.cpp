/*
 * Paints one frame of the game with the player fixed at the centre and the board moving beneath.
 * Every board position goes through the same scale and origin, so ground, grid and riders stay
 * aligned. Layers go from back to front: void, board, grid, owned cells, other riders with their
 * tags, then the player. Tags come from a cache of ready pictures shared by all frames drawn on a
 * thread.
 */
#include "TerritoryPanel/TerritoryRenderer.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "TerritoryPanel/TerritoryPalette.hpp"
#include "util/rounding.hpp"

namespace {

namespace tp = territorypalette;
using territory::TerritoryFrame;

constexpr double kCellsAcross = 48.0;

// Cells are square and sized by the width alone: 360 points give 7.5 a cell, and a height of 300
// then shows 40 rows.
double cellSize(QSizeF size) { return size.width() / kCellsAcross; }

// The three faces the board writes in, made once: their metrics measure every tag of every frame.
struct Face {
    QFont font;
    QFontMetricsF metrics;
};

// Any size other than 7 or 8 gets the twelve-pixel face. The faces are made at the first call
// because fonts need the running application.
const Face& face(int pixelSize) {
    static const auto make = [](int size) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(size);
        font.setWeight(QFont::Black);
        return Face{font, QFontMetricsF(font)};
    };
    static const Face seven = make(7), eight = make(8), twelve = make(12);
    return pixelSize == 7 ? seven : pixelSize == 8 ? eight : twelve;
}

// A text on a dark plate at `ratio` device pixels a point, its top centre at (0, 0) of the plate's image
// offset. Laying out and drawing a text costs far more than copying its picture, and the board shows the same
// tags frame after frame; the pictures of the last few hundred are kept.
struct TagPicture {
    QImage image;
    QPointF offset;  // of the image's top left from the tag's top centre, in points
};

// The key holds everything that changes the pixels, so a new text, colour, opacity or pixel ratio
// makes a new picture. The returned reference lasts only until a later call empties the cache, so
// draw it before asking for another.
const TagPicture& tagPicture(const QString& text, const Face& face, const QColor& colour, double ratio) {
    struct Key {
        QString text;
        int pixelSize;
        QRgb colour;
        double ratio;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return qHashMulti(0, key.text, key.pixelSize, key.colour, key.ratio); }
    };
    static thread_local std::unordered_map<Key, TagPicture, KeyHash> kept;
    Key key{text, face.font.pixelSize(), colour.rgba(), ratio};
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    // A full cache is emptied as a whole, so changing counts and fading colours cannot make it
    // grow beyond 256 pictures.
    if (kept.size() >= 256) kept.clear();

    const QRectF bounds = face.metrics.boundingRect(QRectF(0, 0, 400, 40), Qt::AlignLeft | Qt::AlignTop, text);
    const double w = bounds.width();
    const double h = bounds.height();
    // The plate leaves 3 points at each side of the text and 1 above and below. Sizes round up so
    // no edge is cut: a text 40.2 wide needs 46.2, thus 47 points, or 94 pixels at ratio 2.
    const QSizeF plate(std::ceil(w + 6), std::ceil(h + 2));
    TagPicture made;
    made.image = QImage(QSize(rounding::to_int<int>(std::ceil(plate.width() * ratio)),
                              rounding::to_int<int>(std::ceil(plate.height() * ratio))),
                        QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so the drawing below works in points at any ratio.
    made.image.setDevicePixelRatio(ratio);
    made.image.fill(Qt::transparent);
    // Shifts left by half the text and its margin to centre it, and up by 1 so that the text, not
    // the plate, starts at the tag's point.
    made.offset = QPointF(-w / 2 - 3, -1);
    QPainter painter(&made.image);
    painter.fillRect(QRectF(0, 0, w + 6, h + 2), tp::withOpacity(tp::voidColor, 0.7));
    painter.setFont(face.font);
    painter.setPen(colour);
    painter.drawText(QRectF(3, 1, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    // The painter must let go of the image before it is moved into the cache.
    painter.end();
    return kept.emplace(std::move(key), std::move(made)).first->second;
}

// A text on a dark plate, its top centre at `at`.
void tag(QPainter& painter, const QString& text, const Face& face, const QColor& colour, QPointF at) {
    const TagPicture& picture = tagPicture(text, face, colour, painter.device()->devicePixelRatio());
    painter.drawImage(at + picture.offset, picture.image);
}

void drawRider(QPainter& painter, QPointF at, double heading, double speedMps, double cell, double scale,
               const QColor& fill, const QColor& stroke) {
    const double s = scale * cell;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(at);
    // The body is drawn with its nose along +x, so heading 0 points right; with y running down, a
    // growing heading turns clockwise.
    painter.rotate(heading * 180.0 / M_PI);
    // The speed streaks grow with speed: 10 m/s at 7.5 points a cell gives 28.5 points for the
    // middle one and 70% of that for the outer two. Half a point or less is left out.
    const double length = speedMps * cell * 0.38;
    if (length > 0.5) {
        QPen streak(tp::withOpacity(fill, 0.45), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        streak.setMiterLimit(10);
        painter.setPen(streak);
        painter.drawLine(QPointF(-0.6 * s, -0.45 * s), QPointF(-0.6 * s - 0.7 * length, -0.45 * s));
        painter.drawLine(QPointF(-0.6 * s, 0), QPointF(-0.6 * s - length, 0));
        painter.drawLine(QPointF(-0.6 * s, 0.45 * s), QPointF(-0.6 * s - 0.7 * length, 0.45 * s));
    }
    QPainterPath body;
    body.moveTo(s, 0);
    body.lineTo(-0.7 * s, 0.65 * s);
    body.lineTo(-0.35 * s, 0);
    body.lineTo(-0.7 * s, -0.65 * s);
    body.closeSubpath();
    painter.fillPath(body, fill);
    painter.strokePath(body, QPen(stroke, 1.5));
    painter.restore();
}

// The grid's lines as pixel-wide bands, painted once as one region: their crossings are not blended twice, and
// filling a region's rectangles costs far less than stroking a path of long lines.
void drawGrid(QPainter& painter, const TerritoryFrame& frame, QPointF origin, double c, QSizeF size) {
    const QRectF board(origin, QSizeF(frame.width * c, frame.height * c));
    // Rounds up to the next multiple of 8, so lines stay fixed to the board as the view moves: 13
    // gives 16, and -5 gives 0. The 64-bit result keeps the loops' sums from overflowing.
    const auto firstLine = [](std::int32_t from) { return static_cast<std::int64_t>(std::ceil(from / 8.0)) * 8; };
    const auto pixel = [](double at) { return rounding::to_int<int>(std::floor(at)); };
    QRegion grid;
    // Adding 0.5 before the floor rounds to the nearest whole coordinate. Lines are clipped to the
    // part of the board inside the item.
    const int top = pixel(std::max(0.0, board.top()) + 0.5);
    const int bottom = pixel(std::min(board.bottom(), size.height()) + 0.5);
    for (std::int64_t g = firstLine(frame.view_x); g <= std::int64_t(frame.view_x) + frame.view_width; g += 8)
        grid += QRect(pixel(origin.x() + g * c), top, 1, bottom - top);
    const int left = pixel(std::max(0.0, board.left()) + 0.5);
    const int right = pixel(std::min(board.right(), size.width()) + 0.5);
    for (std::int64_t g = firstLine(frame.view_y); g <= std::int64_t(frame.view_y) + frame.view_height; g += 8)
        grid += QRect(left, pixel(origin.y() + g * c), right - left, 1);
    const QColor line = tp::withOpacity(tp::ink, 0.07);
    for (const QRect& band : grid) painter.fillRect(band, line);
}

QColor runColour(std::uint8_t byte, double highlight) {
    // The low four bits name the owner; the trail and highlight flags are tested apart from them.
    const std::uint8_t owner = byte & 0x0F;
    if (byte & territory::CELL_TRAIL)
        return owner == 1 ? tp::withOpacity(tp::magenta, 0.85) : tp::withOpacity(tp::ownerColor(owner), 0.8);
    // Trails are settled above, so they do not flash. The lime fades from opacity 0.95 at level 1
    // through 0.65 at 0.5 towards 0.35, the player's usual opacity, so the end of the flash does
    // not jump.
    if ((byte & territory::CELL_HIGHLIGHT) && highlight > 0) return tp::withOpacity(tp::lime, 0.6 * highlight + 0.35);
    return owner == 1 ? tp::withOpacity(tp::cyan, 0.35) : tp::withOpacity(tp::ownerColor(owner), 0.28);
}

void drawCells(QPainter& painter, const TerritoryFrame& frame, QPointF origin, double c, double highlight) {
    const std::size_t width = frame.view_width;
    for (std::size_t r = 0; r < frame.view_height; ++r) {
        const std::size_t rowStart = r * width;
        // Cells may end before the view does: the last row is drawn as far as it goes and the rest
        // is left bare.
        if (rowStart >= frame.cells.size()) break;
        const std::size_t rowEnd = std::min(rowStart + width, frame.cells.size());
        for (std::size_t i = rowStart; i < rowEnd;) {
            // Equal neighbours become one rectangle: 1 1 1 0 2 paints a run of three, skips the
            // unowned cell and paints one more. Whole bytes are compared, so a differing flag also
            // ends a run.
            const std::uint8_t byte = frame.cells[i];
            std::size_t j = i + 1;
            while (j < rowEnd && frame.cells[j] == byte) ++j;
            if ((byte & 0x0F) != 0) {
                const double x = origin.x() + (frame.view_x + double(i - rowStart)) * c;
                const double y = origin.y() + (frame.view_y + double(r)) * c;
                painter.fillRect(QRectF(x, y, double(j - i) * c, c), runColour(byte, highlight));
            }
            i = j;
        }
    }
}

void drawPlayerTag(QPainter& painter, const TerritoryFrame& frame, QPointF centre, double below, double highlight,
                   double cutFlash) {
    const double kmh = frame.speed_mps * 3.6;
    double y = centre.y() + below;
    tag(painter, tp::count(frame.owned_cells), face(12), tp::lime, QPointF(centre.x(), y));
    y += 16;
    tag(painter,
        QStringLiteral("%1 KM/H · %2 W").arg(QString::number(kmh, 'f', 0), QString::number(frame.power_watts, 'f', 0)),
        face(8), tp::ink, QPointF(centre.x(), y));
    const QRectF bar(centre.x() - 30, y + 13, 60, 3);
    painter.fillRect(bar, tp::withOpacity(tp::ink, 0.15));
    QLinearGradient gradient(bar.left(), 0, bar.right(), 0);
    gradient.setColorAt(0, tp::cyan);
    gradient.setColorAt(0.5, tp::lime);
    gradient.setColorAt(1, tp::amber);
    // The gradient spans the whole bar and the fill uncovers it: 30 km/h fills half and ends in
    // lime, 60 and above fill it to amber.
    painter.fillRect(QRectF(bar.left(), bar.top(), std::clamp(kmh / 60.0, 0.0, 1.0) * 60, 3), gradient);

    double above = centre.y() - below - 12;
    if (highlight > 0) {
        tag(painter, QStringLiteral("+%1 CAPTURED").arg(frame.last_capture_cells), face(8),
            tp::withOpacity(tp::amber, highlight), QPointF(centre.x(), above));
        // The cut notice moves up one line only while a capture is shown; alone, it takes the
        // lower place.
        above -= 13;
    }
    if (cutFlash > 0)
        tag(painter, QStringLiteral("TRAIL CUT"), face(8), tp::withOpacity(tp::magenta, cutFlash),
            QPointF(centre.x(), above));
}

}  // namespace

QPointF territoryScreenPoint(const TerritoryFrame& frame, QSizeF size, double x, double y) {
    const double c = cellSize(size);
    // The player's own position lands on the centre. On a 360-point width, a cell position 2 to
    // the right of the player lands at 180 + 15 = 195.
    return QPointF(size.width() / 2 - frame.x * c + x * c, size.height() / 2 - frame.y * c + y * c);
}

void drawTerritoryBoard(QPainter& painter, const TerritoryFrame& frame, double highlight, double cutFlash, QSizeF size) {
    const double c = cellSize(size);
    const QPointF origin = territoryScreenPoint(frame, size, 0, 0);
    painter.fillRect(QRectF(QPointF(0, 0), size), tp::voidColor);
    painter.fillRect(QRectF(origin, QSizeF(frame.width * c, frame.height * c)), tp::panelDark);
    // The grid goes under the cells, whose translucent colours let it show through.
    drawGrid(painter, frame, origin, c, size);
    drawCells(painter, frame, origin, c, highlight);

    for (const territory::TerritoryRider& rider : frame.riders) {
        const QPointF p = territoryScreenPoint(frame, size, rider.x, rider.y);
        // The margin of four cells keeps a rider whose centre is just outside but whose body or
        // tag may reach in. Written as a negation, the test also skips a position that is not a
        // number.
        if (!(p.x() > -4 * c && p.x() < size.width() + 4 * c && p.y() > -4 * c && p.y() < size.height() + 4 * c))
            continue;
        const QColor colour = tp::ownerColor(rider.id);
        drawRider(painter, p, rider.heading, rider.speed_mps, c, 1.1, colour, tp::voidColor);
        tag(painter, QString::fromStdString(rider.name).toUpper() + QLatin1Char(' ') + tp::count(rider.owned_cells),
            face(7), colour, QPointF(p.x(), p.y() + 1.1 * c + 3));
    }
    const QPointF centre(size.width() / 2, size.height() / 2);
    // Drawn last, so no other rider or tag covers the player.
    drawRider(painter, centre, frame.heading, frame.speed_mps, c, 1.4, tp::ink, tp::magenta);
    drawPlayerTag(painter, frame, centre, 1.4 * c + 4, highlight, cutFlash);
}
