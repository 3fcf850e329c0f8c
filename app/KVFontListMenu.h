#pragma once

#include "model/KVFontList.h"

#include <vector>

class QMenu;
class QWidget;

/// The font-family menu made from the font list: one flat menu, an item per face titled as the
/// list says and drawn in its own face at 12 pixels, carrying the face's PostScript name as its
/// data. Main thread only.
QMenu *makeFontListMenu(const std::vector<KVFontListItem> &items, QWidget *parent = nullptr);
