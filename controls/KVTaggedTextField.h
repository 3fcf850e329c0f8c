#pragma once

#include <QList>
#include <QWidget>

/// A read-only text that marks some of its words as badges: each tagged range is drawn on a small
/// dark rounded plate, a little wider than the words and two pixels taller than the line, with its
/// text on top. The success screen's hint tags the title of the button it mentions. The text wraps at
/// the widget's width and is centred; a tagged range broken over two lines gets one badge per line.
/// The text colour is the palette's WindowText. Main thread.
class KVTaggedTextField : public QWidget
{
    Q_OBJECT
public:
    /// A tagged run: `length` UTF-16 units from `start`.
    struct Tag
    {
        int start = 0;
        int length = 0;
    };
    /// One badge plate and the part of the text drawn on it.
    struct Badge
    {
        QRectF rect;
        QRectF textRect;
        QString text;
    };

    explicit KVTaggedTextField(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QList<Tag> tags() const { return m_tags; }
    /// Shows `text`, with `tags` (ranges outside the text are cut to it) drawn as badges.
    void setTaggedText(const QString &text, const QList<Tag> &tags = {});
    /// `text` with every occurrence of `word` tagged.
    void setTextTaggingWord(const QString &text, const QString &word);

    /// The badges for the current text and width, the later ones in the text first.
    QList<Badge> badges() const;

    static QColor badgeFillColor();
    static QColor badgeStrokeColor();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout;
    void layOut(Layout &layout, qreal width) const;

    QString m_text;
    QList<Tag> m_tags;
};
