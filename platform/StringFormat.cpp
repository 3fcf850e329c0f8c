/*
 * Expands a printf-style format in one left-to-right pass. At each '%' it reads an optional "n$"
 * position, an optional ".n" precision, any length modifiers and one conversion letter. It then
 * picks an argument by position or by a running counter and turns it into text through
 * `integerText` or `realText`.
 */
#include "platform/StringFormat.h"

#include <QLocale>

namespace platform {

namespace {

// For %u it tries unsigned first, so values above the signed range print correctly. It then tries
// signed, then a real value cut toward zero, so 3.9 gives "3". The result is empty when none of
// these converts.
QString integerText(const QVariant &value, bool isUnsigned)
{
    bool ok = false;
    if (isUnsigned) {
        const qulonglong number = value.toULongLong(&ok);
        if (ok)
            return QString::number(number);
    }
    const qlonglong number = value.toLongLong(&ok);
    if (ok)
        return QString::number(number);
    const double real = value.toDouble(&ok);
    return ok ? QString::number(qlonglong(real)) : QString();
}

// The conversion letter becomes the format character of QString::number. With no precision given
// it uses 6, as printf does, so "%f" of 1.5 gives "1.500000".
QString realText(const QVariant &value, QChar conversion, int precision)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return QString();
    const char format = char(conversion.toLatin1());
    return QString::number(number, format, precision < 0 ? 6 : precision);
}

} // namespace

QString formatString(const QString &format, const QVariantList &arguments)
{
    QString out;
    out.reserve(format.size() + 16);
    int nextArgument = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        // A '%' that is the last character of the format is copied as it stands.
        if (c != u'%' || i + 1 >= n) {
            out.append(c);
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == u'%') {
            out.append(u'%');
            i = j;
            continue;
        }
        // Optional position "n$".
        int position = -1;
        qsizetype k = j;
        while (k < n && format.at(k).isDigit())
            ++k;
        // The digits count as a position only when a '$' follows them; "%2$@" takes the second
        // argument, at index 1.
        if (k > j && k < n && format.at(k) == u'$') {
            position = format.mid(j, k - j).toInt() - 1;
            j = k + 1;
        }
        // Optional precision ".n".
        int precision = -1;
        if (j < n && format.at(j) == u'.') {
            qsizetype p = j + 1;
            while (p < n && format.at(p).isDigit())
                ++p;
            // A "." with no digits after it gives precision 0, so "%.f" of 2.6 gives "3".
            precision = format.mid(j + 1, p - j - 1).toInt();
            j = p;
        }
        // Length modifiers.
        while (j < n
            && (format.at(j) == u'l' || format.at(j) == u'z' || format.at(j) == u'q' || format.at(j) == u'h'))
            ++j;
        // A specification cut off by the end of the format is copied unchanged, and scanning
        // stops.
        if (j >= n) {
            out.append(format.mid(i));
            break;
        }
        const QChar conversion = format.at(j);
        // A positional conversion leaves the running counter alone, so in "%2$@ %@" the plain "%@"
        // still takes the first argument.
        const int index = position >= 0 ? position : nextArgument++;
        // An index past the list gives an invalid QVariant, so that conversion yields empty text.
        const QVariant argument = index >= 0 && index < arguments.size() ? arguments.at(index) : QVariant();
        switch (conversion.unicode()) {
        case '@':
            out.append(argument.toString());
            break;
        case 'd':
        case 'i':
            out.append(argument.isValid() ? integerText(argument, false) : QString());
            break;
        case 'u':
            out.append(argument.isValid() ? integerText(argument, true) : QString());
            break;
        case 'f':
        case 'e':
        case 'g':
            out.append(argument.isValid() ? realText(argument, conversion, precision) : QString());
            break;
        default:
            // Not a conversion we know: keep the text as it stands and give the argument back.
            out.append(format.mid(i, j - i + 1));
            // Only a sequential conversion advanced the counter, so only that case rewinds it.
            if (position < 0)
                --nextArgument;
            break;
        }
        // Resumes after the conversion letter; the loop's ++i steps past it.
        i = j;
    }
    return out;
}

} // namespace platform
