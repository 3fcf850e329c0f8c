/*
 * Keeps an image watermark's width and height fields, constrain toggle and Browse button in step
 * with the watermark the cell shows. The buttons and the fields' editingFinished signals lead into
 * the action methods. These read a side through sideOf, write both sides through storeSides or one
 * side directly, and display values through showSide, which truncates and clamps to
 * 1..maxDimensionValue. m_imageActualSize is set by showSizeOf and by an accepted Browse, and it
 * is the aspect ratio passed to constrainedSides on every constrained edit. settingsChanged
 * rewrites a field only when the stored whole number differs from the number the field already
 * holds.
 */
#include "panels/KVWatermarkImageOptionsTableCellView.h"

#include "controls/KVButtonCell.h"
#include "controls/KVImages.h"
#include "controls/KVTextField.h"
#include "controls/KVThreePartImageButton.h"
#include "model/Localizer.h"
#include "panels/KVNumberFormatter.h"
#include "panels/KVOptionsHost.h"
#include "panels/KVWatermarkImageFile.h"
#include "platform/StringFormat.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

using watermarkImageFile::maxDimensionValue;

namespace {

/// A photo size to fit a new picture into while no photo is selected.
const QSize defaultPhotoSize(600, 400);

// Builds the Browse button from three image pieces per state (left, center, right), one set for
// normal and one for pressed.
KVThreePartImageButton *makeBrowseButton(QWidget *parent)
{
    auto *button = new KVThreePartImageButton(parent);
    button->setObjectName(QStringLiteral("btnBrowse"));
    const auto named = [](const char *name) { return KVImages::named(QString::fromLatin1(name)); };
    button->setNormalPieces({named("btnOptionLeft"), named("btnOptionCenter"), named("btnOptionRight")});
    button->setPressedPieces(
        {named("btnOptionLeftPressed"), named("btnOptionCenterPressed"), named("btnOptionRightPressed")});
    return button;
}

} // namespace

// One formatter, made with 1 and maxDimensionValue, serves both size fields and is parented to the
// cell.
KVWatermarkImageOptionsTableCellView::KVWatermarkImageOptionsTableCellView(
    KVOptionsHost &host, QWidget *parent)
    : KVWatermarkCellView(host, KVWatermarkType::image, parent)
    , m_btnBrowse(makeBrowseButton(this))
    , m_textFieldImageWidth(makeTextField(QStringLiteral("textFieldImageWidth")))
    , m_textFieldImageHeight(makeTextField(QStringLiteral("textFieldImageHeight")))
    , m_btnConstrainProportions(
          makeImageButton(QStringLiteral("btnConstrainProportions"), QStringLiteral("btnWmConstrainOff")))
    , m_sideFormatter(new KVNumberFormatter(1, maxDimensionValue, this))
{
    watchClicks(m_btnBrowse);
    m_btnBrowse->setText(text("btnBrowse.title"));
    m_btnConstrainProportions->setCheckable(true);
    m_btnConstrainProportions->setToolTip(text("btnConstrainProportions.toolTip"));
    // Both size fields get the same suffix, formatter, right alignment and a grey "px"
    // placeholder.
    for (KVTextField *field : {m_textFieldImageWidth, m_textFieldImageHeight}) {
        field->setEndingString(QStringLiteral(" px"));
        field->setFormatter(m_sideFormatter);
        field->setAlignment(Qt::AlignRight);
        field->setPlaceholderText(QStringLiteral("px"));
        QPalette palette = field->palette();
        palette.setColor(QPalette::PlaceholderText, QColor(137, 137, 137));
        field->setPalette(palette);
    }

    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseAction(); });
    connect(m_btnConstrainProportions, &QPushButton::clicked, this,
        [this] { toggleConstrainImageProportions(); });
    // The bool tells the handler which side was edited; in constrained mode that side is the one
    // kept and the other follows.
    connect(
        m_textFieldImageWidth, &QLineEdit::editingFinished, this, [this] { imageSideEditingDidEnd(true); });
    connect(
        m_textFieldImageHeight, &QLineEdit::editingFinished, this, [this] { imageSideEditingDidEnd(false); });
    layoutControls();
    // Fills the fields from the associated watermark, or leaves them as built when there is none.
    updateView();
}

void KVWatermarkImageOptionsTableCellView::layoutControls()
{
    KVWatermarkCellView::layoutControls();
    // The Browse row is one rowPitch below contentTop() + 9, the offset the other cells also start
    // from; the opacity row goes one pitch lower.
    const int top = contentTop() + 9 + rowPitch;
    m_btnBrowse->setGeometry(left, top, 86, 22);
    m_textFieldImageWidth->setGeometry(left + 94, top, 72, 22);
    m_btnConstrainProportions->setGeometry(left + 174, top, 22, 22);
    m_textFieldImageHeight->setGeometry(right - 72, top, 72, 22);
    layoutOpacityRow(top + rowPitch);
}

void KVWatermarkImageOptionsTableCellView::updateView()
{
    KVWatermarkCellView::updateView();
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    if (!watermark)
        return;
    // A known picture gives its pixel size; otherwise the placeholder's pixel size divided by its
    // device pixel ratio is used, so a 200 x 100 placeholder at ratio 2 counts as 100 x 50.
    if (const std::optional<QSize> picture = watermarkImageFile::pictureSize(*watermark)) {
        showSizeOf(QSizeF(*picture));
    } else {
        const QPixmap placeholder = KVImages::named(QStringLiteral("wmImagePreview"));
        // With no placeholder either, the fields and m_imageActualSize keep whatever they held
        // before.
        if (!placeholder.isNull())
            showSizeOf(QSizeF(placeholder.size()) / placeholder.devicePixelRatio());
    }
    setConstrainToggle(watermark->constrainsImageProportions());
}

void KVWatermarkImageOptionsTableCellView::showSizeOf(const QSizeF &natural)
{
    // Precondition: associatedWatermark() is non-null; updateView returns early before calling
    // this when it is null.
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    m_imageActualSize = natural;
    // If either side is missing, both are replaced, so a watermark with only a width stored gets
    // the natural width and height together and never a mix.
    if (!watermark->imageWidth() || !watermark->imageHeight()) {
        watermark->setImageWidth(natural.width());
        watermark->setImageHeight(natural.height());
    }
    // After the branch both sides hold values, which the two dereferences rely on.
    showSide(m_textFieldImageWidth, *watermark->imageWidth());
    showSide(m_textFieldImageHeight, *watermark->imageHeight());
}

void KVWatermarkImageOptionsTableCellView::showSide(KVTextField *field, double value)
{
    // A preset may hold any number: the field shows it within the sizes a watermark can take.
    const double shown =
        std::isfinite(value) ? std::clamp(std::trunc(value), 1.0, double(maxDimensionValue)) : 1.0;
    // Converting to qint64 keeps a decimal point out of the text. For example, 250.9 shows as 250,
    // 0.4 as 1, a huge value as maxDimensionValue, and NaN or infinity as 1.
    field->setText(QString::number(qint64(shown)));
}

int KVWatermarkImageOptionsTableCellView::sideOf(
    KVTextField *field, const std::optional<double> &stored) const
{
    // The typed number wins over the stored one. A field holding 0 gives 1 even when 300 is
    // stored, and a negative number also gives 1.
    if (const std::optional<qint64> typed = KVNumberFormatter::numberFromString(field->text()))
        return int(std::clamp<qint64>(*typed, 1, maxDimensionValue));
    // Reached only when the field text does not parse: the stored side, truncated and clamped, or
    // 1 when nothing usable is stored.
    if (stored && std::isfinite(*stored))
        return int(std::clamp(std::trunc(*stored), 1.0, double(maxDimensionValue)));
    return 1;
}

void KVWatermarkImageOptionsTableCellView::storeSides(int width, int height)
{
    // The fields are written before the watermark. If the stores reach settingsChanged, the fields
    // already match and are left alone.
    showSide(m_textFieldImageWidth, width);
    showSide(m_textFieldImageHeight, height);
    if (const std::shared_ptr<KVWatermark> watermark = associatedWatermark()) {
        watermark->setImageWidth(width);
        watermark->setImageHeight(height);
    }
}

void KVWatermarkImageOptionsTableCellView::setConstrainToggle(bool on)
{
    // The checked state and the button image change together, so the picture always matches the
    // state.
    m_btnConstrainProportions->setChecked(on);
    setButtonImage(m_btnConstrainProportions,
        on ? QStringLiteral("btnWmConstrainOn") : QStringLiteral("btnWmConstrainOff"));
}

void KVWatermarkImageOptionsTableCellView::btnBrowseAction()
{
    // Reported before the dialog opens, whether or not a file is then chosen.
    notifySelectionChanged();
    const std::optional<QString> path = host().chooseWatermarkImageFile();
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    // A cancelled dialog, or a cell with no watermark, leaves everything as it was.
    if (!path || !watermark)
        return;
    // Reading and converting a camera-size picture takes seconds.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const watermarkImageFile::Choice choice = watermarkImageFile::choose(*path);
    QGuiApplication::restoreOverrideCursor();
    // A refused choice returns before anything is stored, so m_imageActualSize and the watermark
    // keep their old values.
    if (!choice.picture) {
        refuseChoice(*path, choice);
        return;
    }
    const watermarkImageFile::Chosen &picture = *choice.picture;
    m_imageActualSize = QSizeF(picture.size);
    const std::optional<QString> photoPath = host().selectedPhotoPath();
    // When there is no selected photo, or its size cannot be read, the picture is fitted into
    // defaultPhotoSize, 600 x 400.
    const std::optional<QSize> photo = photoPath ? watermarkImageFile::photoSize(*photoPath) : std::nullopt;
    const QSize fitted = watermarkImageFile::fitInside(picture.size, photo.value_or(defaultPhotoSize));

    // Size-change notifications stay off for the size, flag, data and path writes and are switched
    // back on after them.
    watermark->setPostsSizeChangedNotifications(false);
    watermark->setImageWidth(fitted.width());
    watermark->setImageHeight(fitted.height());
    watermark->setConstrainsImageProportions(true);
    // The copy goes in before the path is announced, so whoever redraws on the new path reads the
    // new picture.
    watermark->setImageData(picture.data);
    watermark->setImagePath(picture.path);
    watermark->setPostsSizeChangedNotifications(true);

    // The fields show the fitted size directly and the toggle is forced on, matching the flag just
    // stored.
    showSide(m_textFieldImageWidth, fitted.width());
    showSide(m_textFieldImageHeight, fitted.height());
    setConstrainToggle(true);
    // An animated picture is still accepted; the alert only follows once it is stored.
    if (picture.isAnimated)
        host().showAlert(text("alert.animatedWatermark.title"), text("alert.animatedWatermark.info"), false);
}

void KVWatermarkImageOptionsTableCellView::refuseChoice(
    const QString &path, const watermarkImageFile::Choice &choice)
{
    // Any problem other than missing or tooLarge uses the unreadable message.
    const char *key = "alert.watermarkImageUnreadable.info";
    if (choice.problem == watermarkImageFile::Problem::missing)
        key = "alert.watermarkImageMissing.info";
    else if (choice.problem == watermarkImageFile::Problem::tooLarge)
        key = "alert.watermarkImageTooLarge.info";
    // The message is given the file name without its folder (for /a/b/pic.png, "pic.png") and the
    // size carried in the choice.
    const QString info = platform::formatString(
        text(key), {QFileInfo(path).fileName(), choice.size.width(), choice.size.height()});
    host().showAlert(text("alert.watermarkImageUnusable.title"), info, true);
}

void KVWatermarkImageOptionsTableCellView::toggleConstrainImageProportions()
{
    notifySelectionChanged();
    // The button is checkable, so by the time clicked arrives isChecked already holds the new
    // state.
    const bool on = m_btnConstrainProportions->isChecked();
    setConstrainToggle(on);
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    // Turning the constraint off changes no sizes; only the flag at the end is stored.
    if (on) {
        const int width = sideOf(m_textFieldImageWidth, watermark ? watermark->imageWidth() : std::nullopt);
        const int height =
            sideOf(m_textFieldImageHeight, watermark ? watermark->imageHeight() : std::nullopt);
        // The longer side stays; a tie keeps the height.
        if (width > height) {
            // constrainedSides returns the kept side first, so the results are passed to
            // storeSides in width, height order.
            const auto [kept, other] = watermarkImageFile::constrainedSides(width, true, m_imageActualSize);
            storeSides(kept, other);
        } else {
            const auto [kept, other] = watermarkImageFile::constrainedSides(height, false, m_imageActualSize);
            // The height was kept here, so the pair is swapped back to width, height for
            // storeSides.
            storeSides(other, kept);
        }
    }
    // The flag is stored after the sides, and even when the constraint was just turned off.
    if (watermark)
        watermark->setConstrainsImageProportions(on);
}

void KVWatermarkImageOptionsTableCellView::imageSideEditingDidEnd(bool width)
{
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    // Every end of editing turns proportional sizing off, even if the number did not change.
    turnOffProportionalWatermarking();
    KVTextField *field = width ? m_textFieldImageWidth : m_textFieldImageHeight;
    // The stored value of the edited side is the fallback when the field no longer holds a number.
    const std::optional<double> stored = !watermark ? std::nullopt
        : width                                     ? watermark->imageWidth()
                                                    : watermark->imageHeight();
    const int typed = sideOf(field, stored);
    // In constrained mode, both sides are rewritten from the edited one and the unconstrained path
    // below is skipped.
    if (m_btnConstrainProportions->isChecked()) {
        const auto [kept, other] = watermarkImageFile::constrainedSides(typed, width, m_imageActualSize);
        if (width)
            storeSides(kept, other);
        else
            storeSides(other, kept);
        return;
    }
    // The field is reformatted to the clamped value. For example, typing 0 shows 1.
    showSide(field, typed);
    if (!watermark)
        return;
    if (width)
        watermark->setImageWidth(typed);
    else
        watermark->setImageHeight(typed);
}

void KVWatermarkImageOptionsTableCellView::settingsChanged(KVWatermarkChangeType change)
{
    const std::shared_ptr<KVWatermark> watermark = associatedWatermark();
    // An empty or unparsable field reads as -1, which never equals a truncated side, so it is
    // always redrawn. With 120.7 stored, a field holding 120 is left alone and an empty field is
    // set to 120.
    const auto follow = [this](KVTextField *field, const std::optional<double> &value) {
        if (value
            && std::trunc(*value) != double(KVNumberFormatter::numberFromString(field->text()).value_or(-1)))
            showSide(field, *value);
    };
    switch (change) {
    case KVWatermarkChangeType::imageWidthChanged:
        follow(m_textFieldImageWidth, watermark->imageWidth());
        break;
    case KVWatermarkChangeType::imageHeightChanged:
        follow(m_textFieldImageHeight, watermark->imageHeight());
        break;
    case KVWatermarkChangeType::proportionalToImageStateChanged:
        // Only the proportional toggle follows that flag; the size fields are not touched.
        setProportionalToggle(watermark->adjustsSizeProportionallyToImage());
        break;
    default:
        break;
    }
}

std::optional<KVWatermarkCellView::Proportion> KVWatermarkImageOptionsTableCellView::measureProportion(
    const KVWatermark &watermark, const QSizeF &photo) const
{
    // The stored size, the one the preview draws: a field being edited may be empty.
    const std::optional<double> width = watermark.imageWidth();
    const std::optional<double> height = watermark.imageHeight();
    if (!width || !height)
        return std::nullopt;
    // A portrait photo measures the height against the photo's height; a landscape or square photo
    // uses the width. For example, a 400 x 600 photo with a stored height of 150 gives {false,
    // 0.25}.
    if (photo.height() > photo.width())
        return Proportion {false, *height / photo.height()};
    return Proportion {true, *width / photo.width()};
}
