/*
 * Lists every face, family by family, with its menu title and PostScript name. The background
 * variant runs the same build on the global thread pool and posts the result to the main thread.
 */
#include "model/KVFontList.h"

#include "platform/MainThread.h"

#include <QThreadPool>

#include <memory>

namespace KVFontList {

QString title(const platform::FontFace &face)
{
    // Example: family Sans with style Bold gives "Sans Bold"; with Regular or no style, just
    // "Sans".
    if (face.styleName == u"Regular" || face.styleName.isEmpty())
        return face.family();
    return face.family() + u' ' + face.styleName;
}

std::vector<KVFontListItem> build(const platform::FontRegistry &registry)
{
    std::vector<KVFontListItem> items;
    for (const QString &family : registry.families()) {
        for (const platform::FontFace &face : registry.familyMembers(family)) {
            // A face listed under a second family name appears once, under its first.
            if (face.family() != family)
                continue;
            items.push_back({title(face), face.postScriptName, face});
        }
    }
    return items;
}

void buildInBackground(std::function<void(std::vector<KVFontListItem>)> deliver)
{
    QThreadPool::globalInstance()->start([deliver = std::move(deliver)]() mutable {
        auto items = std::make_shared<std::vector<KVFontListItem>>(build(platform::FontRegistry::shared()));
        platform::mainThread::post([deliver = std::move(deliver), items] { deliver(std::move(*items)); });
    });
}

} // namespace KVFontList
