#pragma once

#include "platform/FontRegistry.h"

#include <QString>

#include <functional>
#include <vector>

/// One entry of the font-family menu: an installed face, titled for the user.
struct KVFontListItem
{
    /// The family name alone for a face whose style is exactly "Regular"; otherwise the family
    /// name, a space and the style name.
    QString title;
    /// What a watermark stores as its font name.
    QString postScriptName;
    /// The face, so that the menu can draw each title in its own font.
    platform::FontFace face;
};

/// The font-family menu's entries: every installed face, family by family in the registry's
/// family order, each family's faces in its member order. The list is flat and kept as the
/// registry gives it: nothing is merged, so two families that form the same title both appear.
///
/// Reading the installed faces takes noticeable time on a system with many fonts, so the
/// application builds the list once, in the background (`buildInBackground`); the menu itself,
/// being a widget, is made from it on the main thread.
namespace KVFontList {

std::vector<KVFontListItem> build(const platform::FontRegistry &registry);

/// The title of a face as the menu shows it.
QString title(const platform::FontFace &face);

/// Builds the list of the shared registry on a worker thread and hands it to `deliver` on the
/// main thread, once. Needs the application object.
void buildInBackground(std::function<void(std::vector<KVFontListItem>)> deliver);

} // namespace KVFontList
