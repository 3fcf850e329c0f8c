/*
 * Shows wrapped, centred text with chosen ranges drawn as rounded badges. The setters clamp the
 * ranges into m_tags and request a new size. layOut builds a fresh QTextLayout for a given width,
 * and heightForWidth, badges and paintEvent each call it anew, so size, badges and painting agree.
 * badges splits each range at line breaks, one badge per line piece, and paintEvent draws the
 * text, then each badge over it with its own piece of text on top.
 */
#include "controls/KVTaggedTextField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

// One layout pass: the laid-out text and its total height, margins included.
struct KVTaggedTextField::Layout
{
    std::unique_ptr<QTextLayout> text;
    qreal height = 0;
};

KVTaggedTextField::KVTaggedTextField(QWidget *parent)
    : QWidget(parent)
{
    // The text wraps, so its height follows the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QColor KVTaggedTextField::badgeFillColor()
{
    return QColor(30, 30, 30);
}

QColor KVTaggedTextField::badgeStrokeColor()
{
    return QColor(80, 80, 80, 80);
}

void KVTaggedTextField::setTaggedText(const QString &text, const QList<Tag> &tags)
{
    m_text = text;
    m_tags.clear();
    for (Tag tag : tags) {
        // Ranges are cut to the text: with 10 characters, start 8 length 5 becomes 8 to 10, start
        // −3 length 5 becomes 0 to 2, and a non-positive length is dropped.
        const int start = std::clamp(tag.start, 0, int(text.size()));
        const int end = std::clamp(tag.start + std::max(tag.length, 0), start, int(text.size()));
        if (end > start)
            m_tags.append({start, end - start});
    }
    // The wrapped height depends on the text, so the layout is asked for a new size.
    updateGeometry();
    update();
}

void KVTaggedTextField::setTextTaggingWord(const QString &text, const QString &word)
{
    QList<Tag> tags;
    // An empty word tags nothing; each search resumes after the previous match, so matches never
    // overlap: "aa" in "aaa" tags only position 0.
    if (!word.isEmpty()) {
        for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
            tags.append({int(at), int(word.size())});
    }
    setTaggedText(text, tags);
}

void KVTaggedTextField::layOut(Layout &layout, qreal width) const
{
    layout.text = std::make_unique<QTextLayout>(m_text, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.text->setTextOption(option);
    // Room for the badges' widening at the ends of a line.
    const qreal inset = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('a'));
    layout.text->beginLayout();
    qreal y = 1;
    for (QTextLine line = layout.text->createLine(); line.isValid(); line = layout.text->createLine()) {
        line.setLineWidth(std::max<qreal>(1, width - 2 * inset));
        line.setPosition(QPointF(inset, y));
        // Lines start at y 1 with 2 between them; two 16-high lines end at 37, and the total
        // height becomes 38.
        y += line.height() + 2;
    }
    layout.text->endLayout();
    layout.height = y + 1;
}

QList<KVTaggedTextField::Badge> KVTaggedTextField::badges() const
{
    Layout layout;
    layOut(layout, width());
    // The same vertical centring as paintEvent, so badges land on the drawn glyphs.
    const qreal top = std::max<qreal>(0, (height() - layout.height) / 2);
    const qreal a = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('a'));
    QList<Badge> result;
    for (auto tag = m_tags.crbegin(); tag != m_tags.crend(); ++tag) {
        const int end = tag->start + tag->length;
        // A tag that crosses lines yields one badge per line it touches; tags and lines are walked
        // from last to first, so badges come out in that order.
        for (int i = layout.text->lineCount() - 1; i >= 0; --i) {
            const QTextLine line = layout.text->lineAt(i);
            const int from = std::max(tag->start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const qreal x1 = line.cursorToX(from);
            const qreal x2 = line.cursorToX(to);
            // cursorToX already counts the line's position and alignment.
            const QRectF glyphs(std::min(x1, x2), top + line.y(), std::abs(x2 - x1), line.height());
            Badge badge;
            badge.textRect = glyphs;
            badge.rect =
                QRectF(glyphs.x() - 0.75 * a, glyphs.y() - 1, glyphs.width() + 1.5 * a, glyphs.height() + 2);
            badge.text = m_text.mid(from, to - from);
            result.append(badge);
        }
    }
    return result;
}

QSize KVTaggedTextField::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The natural width is the unwrapped text plus four 'a' widths, capped at 480 and at the
    // maximum width; the height then comes from wrapping at that width.
    const int width =
        std::min({metrics.horizontalAdvance(m_text) + 4 * metrics.horizontalAdvance(QLatin1Char('a')), 480,
            maximumWidth()});
    return QSize(width, heightForWidth(width));
}

int KVTaggedTextField::heightForWidth(int width) const
{
    Layout layout;
    layOut(layout, width);
    return int(std::ceil(layout.height));
}

void KVTaggedTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    Layout layout;
    layOut(layout, width());
    const qreal top = std::max<qreal>(0, (height() - layout.height) / 2);
    const QColor textColor = palette().color(QPalette::WindowText);
    painter.setPen(textColor);
    // The whole text is drawn first; the badges then cover their ranges and redraw those pieces on
    // top.
    layout.text->draw(&painter, QPointF(0, top));
    for (const Badge &badge : badges()) {
        painter.save();
        QPainterPath outline;
        outline.addRoundedRect(badge.rect.adjusted(0.5, 1.5, -0.5, -1.5), 3, 3);
        // Clipped to the rounded outline so the fill follows its corners.
        painter.setClipPath(outline);
        painter.fillRect(badge.rect, badgeFillColor());
        painter.setPen(QPen(badgeStrokeColor(), 1.0));
        painter.drawPath(outline);
        painter.drawPath(outline);
        painter.setClipping(false);
        painter.setPen(textColor);
        painter.drawText(badge.textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, badge.text);
        painter.restore();
    }
}

void KVTaggedTextField::changeEvent(QEvent *event)
{
    // A new font changes wrapping and height, so the size hint and the drawing are refreshed.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
