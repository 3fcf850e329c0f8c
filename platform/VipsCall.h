#pragma once

#include "platform/PlatformLog.h"

#include <vips/vips8>

#include <QtDebug>

#include <new>
#include <optional>
#include <type_traits>

namespace platform {

/// Runs `work`, a piece of libvips code, and turns a libvips error into none: the error is logged
/// with `what` and cleared, and never leaves the platform layer.
template<typename Work>
auto vipsCall(const char *what, Work &&work) -> std::optional<std::invoke_result_t<Work>>
{
    try {
        return work();
    } catch (const vips::VError &error) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(error.what()).trimmed());
    } catch (const std::bad_alloc &) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1: out of memory").arg(QLatin1String(what));
    }
    vips_error_clear();
    return std::nullopt;
}

} // namespace platform
