#pragma once

#include <QByteArray>

#include <vector>

namespace platform::plistEntrySpans {

/// Where one entry of a root dictionary lies in the bytes: from its `<key>` up to the next entry's
/// (the last one runs to the end).
struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

/// The entries of the root dictionary of a property list that may be damaged, found without
/// parsing it as XML, so that each can be read on its own. An entry starts at a `<key>` that
/// belongs to the root dictionary: in an indented document, one indented as the first key is;
/// otherwise one outside every inner `<dict>` and `<array>`. Nothing when the document's root is
/// not a dictionary. Linear in the size.
std::vector<Span> rootEntrySpans(const QByteArray &bytes);

} // namespace platform::plistEntrySpans
