#pragma once

#include <QString>
#include <QVariantList>

namespace platform {

/// Fills a printf-style format as the string tables write them: "%@" (any value as text), the
/// integer conversions "%d %i %u %ld %li %lu %lld %lli %llu %zd %zu", the real conversions "%f %e %g"
/// with an optional precision ("%.1f"), "%%", and positional forms such as "%2$@". A conversion
/// without an argument becomes empty and surplus arguments are ignored, so a translation whose
/// placeholders do not match never breaks the text.
QString formatString(const QString &format, const QVariantList &arguments);

} // namespace platform
