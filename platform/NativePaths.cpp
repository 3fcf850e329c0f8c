/*
 * Decodes file-system bytes one UTF-8 sequence at a time, turning each byte that starts no valid
 * sequence into the code unit 0xDC00 plus that byte. Encoding writes those units back as single
 * bytes and everything else as UTF-8. An escape never follows a high surrogate, which is how
 * toNative and readable tell it from the low half of a real pair.
 */
#include "platform/NativePaths.h"

#include <QUrl>

namespace platform::NativePaths {

namespace {

// The first and last code unit that stand for a byte that is not UTF-8.
constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none. Overlong
// forms, surrogates and code points past U+10FFFF are not valid.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    const auto byteAt = [&](qsizetype offset) {
        return at + offset < bytes.size() ? uchar(bytes[at + offset]) : uchar(0);
    };
    // ASCII always stands alone, so only bytes 0x80..0xFF become escapes, which keeps them in
    // 0xDC80..0xDCFF.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return isContinuation(byteAt(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar second = byteAt(1);
        // After 0xE0 the second byte must be at least 0xA0, which rules out overlong forms; after
        // 0xED it must be at most 0x9F, which rules out U+D800..U+DFFF.
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return second >= low && second <= high && isContinuation(byteAt(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar second = byteAt(1);
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        // 0xF0 needs at least 0x90 (no overlong form) and 0xF4 at most 0x8F (nothing past
        // U+10FFFF).
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return second >= low && second <= high && isContinuation(byteAt(2)) && isContinuation(byteAt(3)) ? 4
                                                                                                         : 0;
    }
    return 0;
}

bool isEscape(char16_t unit)
{
    return unit >= firstEscape && unit <= lastEscape;
}

} // namespace

QString fromNative(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceLength(bytes, at);
        if (length == 0) {
            // A lone Latin-1 byte 0xE9 followed by "x" fails the second-byte check and becomes
            // U+DCE9; "x" is then read on its own.
            path.append(QChar(char16_t(0xDC00 + uchar(bytes[at]))));
            ++at;
            continue;
        }
        path.append(QString::fromUtf8(bytes.sliced(at, length)));
        at += length;
    }
    return path;
}

QByteArray toNative(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        bytes.append(QStringView(path).sliced(runStart, end - runStart).toUtf8());
    };
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char16_t unit = path.at(at).unicode();
        // A high surrogate only comes from a decoded four-byte sequence, whose low half may fall
        // in the escape range (U+10080 gives D800 DC80) without being an escape.
        const bool afterHighSurrogate = at > 0 && QChar::isHighSurrogate(path.at(at - 1).unicode());
        if (!isEscape(unit) || afterHighSurrogate)
            continue;
        flushRun(at);
        bytes.append(char(unit - 0xDC00));
        runStart = at + 1;
    }
    flushRun(path.size());
    return bytes;
}

QStringList fromNativeArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fromNative(argv[i]);
    return arguments;
}

QString readable(const QString &path)
{
    QString shown = path;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        const bool afterHighSurrogate = at > 0 && shown.at(at - 1).isHighSurrogate();
        if (isEscape(shown.at(at).unicode()) && !afterHighSurrogate)
            shown[at] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString fromLocalFileUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    // Decoding the percent escapes to raw bytes, instead of letting QUrl decode them as UTF-8,
    // keeps non-UTF-8 names intact.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    return host.isEmpty() ? fromNative(path) : QStringLiteral("//") + host + fromNative(path);
}

QUrl toLocalFileUrl(const QString &path)
{
    // Everything but unreserved characters and "/" is percent-encoded, so escaped bytes reach the
    // URL as themselves.
    return QUrl::fromEncoded("file://" + toNative(path).toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace platform::NativePaths
