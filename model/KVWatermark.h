#pragma once

#include "model/KVNotification.h"
#include "model/KVValueRange.h"
#include "model/KVWatermarkKeys.h"
#include "platform/SRGBColor.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

/// The settings of one watermark of the stack: its kind, where and how large it sits on the
/// photo, how opaque and how rotated it is, its text and font, or its image.
///
/// The application keeps the stack as a list of shared watermarks, so every holder sees every
/// change at once. The watermark announces its own changes: a setter that changes a visible
/// setting, its type or its proportional sizing posts "watermarkSettingsDidChange" on the default
/// notification centre, synchronously on the assigning thread, after storing the value, with the
/// watermark as the object and the kind of change (a `KVWatermarkChangeType` value) under
/// "changeType"; nobody else posts it for the watermark. `postsPropertyChangedNotifications`
/// silences every such notification and `postsSizeChangedNotifications` the two image-size ones.
/// Only the main thread changes the shared watermarks.
///
/// A copy is an independent value with the same settings; making one posts nothing. The batch
/// takes copies when it starts and reads them on its worker threads.
class KVWatermark
{
public:
    /// Date-formatter styles of a date stamp: none 0, short 1, medium 2, long 3, full 4.
    static constexpr qint64 shortDateStyle = 1;
    static constexpr qint64 fullDateStyle = 4;
    /// What the font-size box accepts, in pixels.
    static constexpr KVValueRange fontSizeRange {1, 9999};
    /// The sides an image watermark may have, in pixels.
    static constexpr KVValueRange imageSideRange {1, 20000};

    /// A text watermark with every default; posts nothing.
    KVWatermark();
    /// A watermark from its stored dictionary; never fails, posts nothing, and leaves both
    /// notification switches on. Every missing or unusable value takes its default.
    explicit KVWatermark(const QVariantMap &dictionaryRepresentation);

    /// The stored dictionary; changes nothing.
    QVariantMap dictionaryRepresentation() const;

    /// Every default back except the type, without notifications; both switches end up on.
    void resetToDefaults();

    /// Opaque white, the default text colour.
    static platform::SRGBColor defaultTextColor() { return {1, 1, 1, 1}; }
    /// The default text: the localised "defaultWatermarkText", looked up on every call.
    static QString defaultText();
    static QString defaultFontName() { return QStringLiteral("ArialMT"); }

    /// The longest text a watermark holds, counted in UTF-16 units (`QString::size()`: a letter or
    /// a combining mark counts 1, an emoji 2, a flag 4). A longer text is cut wherever it comes in
    /// (a stored preset, the old-preset import), and the in-place editor and the script field refuse
    /// an edit that would not fit, so that laying out and drawing one mark stays cheap whatever a
    /// preset file holds. Every place that enforces the limit counts this way (`fitsTextLimit`).
    static constexpr qsizetype maximumTextLength = 1000;
    /// Whether `text` is held whole.
    static bool fitsTextLimit(const QString &text) { return text.size() <= maximumTextLength; }
    /// `text` when it fits, else cut after the last whole character (grapheme cluster: a letter
    /// with its combining marks, an emoji sequence joined by zero-width joiners, a flag) that ends
    /// within `maximumTextLength`. Only a single character longer than the whole limit is cut
    /// inside, between code points.
    static QString limitedText(const QString &text);

    /// True for text watermarks only (the only kind edited in place on the preview).
    bool isEditable() const { return m_type == KVWatermarkType::text; }
    /// Whether the watermark has what its kind needs to be applied: a date stamp always; an
    /// image an image path or data and both sizes; text and script a text that is not blank.
    bool isCorrect() const;

    bool postsPropertyChangedNotifications() const { return m_postsPropertyChangedNotifications; }
    void setPostsPropertyChangedNotifications(bool posts) { m_postsPropertyChangedNotifications = posts; }
    bool postsSizeChangedNotifications() const { return m_postsSizeChangedNotifications; }
    void setPostsSizeChangedNotifications(bool posts) { m_postsSizeChangedNotifications = posts; }

    KVWatermarkType type() const { return m_type; }
    /// Posts "typeChanged" when the type differs.
    void setType(KVWatermarkType type);

    /// From 0 to 1; not clamped here.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    /// Placement relative to the photo (y measured from the top); none means centred.
    std::optional<QPointF> relativePosition() const { return m_relativePosition; }
    void setRelativePosition(std::optional<QPointF> position);

    /// Degrees; positive turns clockwise.
    double rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(double angle);

    /// Whether the mark's size follows the photo (`isProportionalToWidth`, `sizeProportion`)
    /// instead of its own size. Posts "proportionalToImageStateChanged" when the switch differs, so
    /// set the proportion first when switching on.
    bool adjustsSizeProportionallyToImage() const { return m_adjustsSizeProportionallyToImage; }
    void setAdjustsSizeProportionallyToImage(bool adjusts);
    bool isProportionalToWidth() const { return m_isProportionalToWidth; }
    void setIsProportionalToWidth(bool toWidth) { m_isProportionalToWidth = toWidth; }
    /// Fraction of the photo's width or height that the mark occupies.
    double sizeProportion() const { return m_sizeProportion; }
    void setSizeProportion(double proportion) { m_sizeProportion = proportion; }
    /// Whether the mark's size follows the photo at a share of it that is not more than 0: such a
    /// mark draws nothing on any photo. The editor never stores one; a preset file can hold one.
    bool followsPhotoAtNoSize() const
    {
        return m_adjustsSizeProportionallyToImage && !(m_sizeProportion > 0);
    }

    QString text() const { return m_text; }
    /// Stores the text, cut to `maximumTextLength`; posts only when it differs (as canonically
    /// equivalent Unicode) and the watermark is not a date stamp.
    void setText(const QString &text);

    /// PostScript name of the font.
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name);
    /// In photo pixels.
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    platform::SRGBColor fontColor() const { return m_fontColor; }
    void setFontColor(const platform::SRGBColor &color);
    bool isUnderline() const { return m_isUnderline; }
    /// Posts on every assignment, also of the same value.
    void setIsUnderline(bool underline);
    qint64 dateStyle() const { return m_dateStyle; }
    void setDateStyle(qint64 style);

    std::optional<QString> imagePath() const { return m_imagePath; }
    /// Posts on every assignment, also of the same value or of none.
    void setImagePath(const std::optional<QString> &path);
    /// In photo pixels.
    std::optional<double> imageWidth() const { return m_imageWidth; }
    void setImageWidth(std::optional<double> width);
    std::optional<double> imageHeight() const { return m_imageHeight; }
    void setImageHeight(std::optional<double> height);
    /// The stored copy of the image (normally TIFF), preferred to the file.
    std::optional<QByteArray> imageData() const { return m_imageData; }
    void setImageData(const std::optional<QByteArray> &data) { m_imageData = data; }
    bool constrainsImageProportions() const { return m_constrainsImageProportions; }
    /// Posts on every assignment, also of the same value.
    void setConstrainsImageProportions(bool constrains);

private:
    void post(KVWatermarkChangeType change) const;
    /// Stores the value, then posts the change when it differs from the old one.
    template<typename T>
    void assign(T &field, const T &value, KVWatermarkChangeType change);
    void readImageFields(const QVariantMap &dictionary);

    bool m_postsPropertyChangedNotifications = true;
    KVWatermarkType m_type = KVWatermarkType::text;
    double m_opacity = 0.8;
    std::optional<QPointF> m_relativePosition;
    double m_rotationAngle = 0;
    bool m_adjustsSizeProportionallyToImage = false;
    bool m_isProportionalToWidth = true;
    double m_sizeProportion = 0.5;
    QString m_text;
    QString m_fontName = defaultFontName();
    double m_fontSize = 48;
    platform::SRGBColor m_fontColor = defaultTextColor();
    bool m_isUnderline = false;
    qint64 m_dateStyle = shortDateStyle;
    bool m_postsSizeChangedNotifications = true;
    std::optional<QString> m_imagePath;
    std::optional<double> m_imageWidth;
    std::optional<double> m_imageHeight;
    std::optional<QByteArray> m_imageData;
    bool m_constrainsImageProportions = true;
};

/// The watermark stack: index i is the i-th watermark composited onto the photo.
using KVWatermarkList = QList<std::shared_ptr<KVWatermark>>;

/// Independent copies of the stack, for readers on other threads.
std::vector<KVWatermark> deepCopy(const KVWatermarkList &watermarks);
