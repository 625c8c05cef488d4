#pragma once
#include <QPointF>
#include <QSizeF>

#include "territory/territory_types.hpp"

class QPainter;

// Draws the board around the player into a canvas of `size` points: the background and the grid every 8
// cells, the cells by owner (merged into one rectangle per run of equal bytes in a row), the bots with their
// name tags, and the player in the middle with its ground, speed and power and its flash messages. 48 cells
// span the canvas's width; the player stays in the centre and the board moves under it. Reads no cell beyond
// the frame's bytes.
void drawTerritoryBoard(QPainter& painter, const territory::TerritoryFrame& frame, double highlight, double cutFlash,
                        QSizeF size);

// The canvas point of board point (`x`, `y`) in cells, for a frame drawn into `size`.
QPointF territoryScreenPoint(const territory::TerritoryFrame& frame, QSizeF size, double x, double y);
