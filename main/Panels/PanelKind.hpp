#pragma once
// The fixed label, glyph and colour of each built-in panel kind.
#include <QColor>
#include <QString>

#include "Layout/PanelID.hpp"

QString panelName(PanelID id);
QString panelGlyph(PanelID id);
QColor panelTint(PanelID id);
