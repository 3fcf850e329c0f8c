/*
 * Drives the editor's preview on the main thread. `changePreview` reads the current request from
 * the source function and either cancels the loader or queues a decode, then marks the state as
 * loading; the debounce timer and the canvas's `interactionEnded` signal decide when this happens
 * for settings changes. Results come back through `apply`, which drops those for another path,
 * holds them while the canvas is dragged or edited unless they only complete a provisional
 * picture, then puts the photo or placeholder on the canvas and emits the state built by
 * `stateFor`. `m_request`, `m_state`, `m_heldResult` and `m_shownGeneration` link these steps.
 */
#include "editor/KVPreviewRefresh.h"

#include "editor/KVPreviewView.h"
#include "engine/PhotoSizeLimit.h"
#include "model/Localizer.h"
#include "platform/Files.h"
#include "platform/NativePaths.h"
#include "platform/StringFormat.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// The failure panels shorten the path in their explanation to these lengths.
constexpr int missingPathLimit = 25;
constexpr int unsupportedPathLimit = 45;

// Boundaries of user-perceived characters.
QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // `toNextBoundary` returns -1 once no boundary is left, which ends the loop; position 0 is
    // never added, so each entry is the end of one grapheme and the last one is the text's length.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries.append(at);
    return boundaries;
}

} // namespace

KVPreviewRefresh::KVPreviewRefresh(
    KVPreviewView *canvas, std::function<KVPreviewRequest()> requestSource, QObject *parent)
    : QObject(parent)
    , m_canvas(canvas)
    , m_requestSource(std::move(requestSource))
{
    // Single-shot, and `start` restarts a running timer: a burst of calls fires once, 500 ms after
    // the last of them.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMilliseconds);
    m_debounce.setTimerType(Qt::PreciseTimer);
    connect(&m_debounce, &QTimer::timeout, this, &KVPreviewRefresh::debounceFired);
    // The loader emits only for its latest request; `apply` also checks the path against the
    // current request.
    connect(&m_loader, &KVPreviewLoader::loaded, this, &KVPreviewRefresh::apply);
    // The canvas may be null, so each use of `m_canvas` checks it first.
    if (canvas)
        connect(canvas, &KVPreviewView::interactionEnded, this, &KVPreviewRefresh::interactionEnded);
}

QString KVPreviewRefresh::shortenedPath(const QString &path, int limit)
{
    // `size()` counts UTF-16 units, so the quick check is in code units, while the cut below
    // counts graphemes and never splits a surrogate pair or a combining mark.
    if (path.size() < limit)
        return path;
    // Example: limit 25 gives keep 11; for a 40-grapheme path, headEnd is the end of grapheme 11
    // and tailStart (ends[28]) is the end of grapheme 29, giving 11 + "..." + 11 = 25 graphemes.
    const int keep = (limit - 3) / 2;
    const QList<qsizetype> ends = graphemeBoundaries(path);
    // A path with few graphemes but many code units (emoji, for example) is returned whole.
    if (ends.size() <= 2 * keep)
        return path;
    const qsizetype headEnd = ends.at(keep - 1);
    const qsizetype tailStart = ends.at(ends.size() - keep - 1);
    return path.left(headEnd) + QStringLiteral("...") + path.mid(tailStart);
}

KVPreviewState KVPreviewRefresh::stateFor(
    KVPreviewState::Kind kind, const KVPreviewRequest &request, const QSize &pixelSize)
{
    using Kind = KVPreviewState::Kind;
    KVPreviewState state;
    state.kind = kind;
    // With nothing selected, only the window title (the app name) is set; all other texts stay
    // empty.
    if (!request.path) {
        state.windowTitle = request.appName;
        return state;
    }
    // Shown as a person reads it: a byte of the name that is not UTF-8 shows as a replacement mark.
    const QString path = platform::NativePaths::readable(*request.path);
    const QString name = platform::Files::lastPathComponent(path);
    // selectedIndex is zero-based: index 0 of 12 photos is passed as 1 and 12.
    const QString position = platform::formatString(
        text("preview.currentImageFormat"), {request.selectedIndex + 1, request.pathCount});
    state.windowTitle = QStringLiteral("%1 \u2014 %2").arg(request.appName, position);
    state.imageInfo = name;
    switch (kind) {
    case Kind::photo:
        // pixelSize is the requested size `apply` passes in, so a side the resize makes 0 or
        // negative is shown as it is.
        state.imageInfo =
            QStringLiteral("%1 (%2 x %3)").arg(name).arg(pixelSize.width()).arg(pixelSize.height());
        break;
    case Kind::missingFile:
        state.panelTitle = text("missingImageView.title");
        state.panelInfo =
            platform::formatString(text("missingImageView.info"), {shortenedPath(path, missingPathLimit)});
        // The panel text carries the shortened path, and the tooltip carries the full one.
        state.panelInfoToolTip = platform::formatString(text("missingImageView.info"), {path});
        state.showsDeleteButton = true;
        break;
    case Kind::unsupportedFormat:
        state.panelTitle = text("unsupportedImageFormat.title");
        state.panelInfo = platform::formatString(
            text("unsupportedImageFormat.info"), {shortenedPath(path, unsupportedPathLimit)});
        state.panelInfoToolTip = platform::formatString(text("unsupportedImageFormat.info"), {path});
        state.showsDeleteButton = true;
        break;
    case Kind::photoTooLarge:
        state.panelTitle = text("someValuesTooLarge.title");
        // Only the two file failures offer the delete button; the size failures do not.
        state.panelInfo = PhotoSizeLimit::refusal(pixelSize);
        break;
    case Kind::tooLarge:
        state.panelTitle = text("someValuesTooLarge.title");
        state.panelInfo = text("someValuesTooLarge.info");
        break;
    // noPhoto and loading get only the title and the bare file name.
    default:
        break;
    }
    return state;
}

void KVPreviewRefresh::changePreview()
{
    // Clears the pending rebuild and any held result first, so neither outlives the new request.
    m_debounce.stop();
    m_rebuildAfterInteraction = false;
    m_heldResult.reset();
    m_request = m_requestSource ? m_requestSource() : KVPreviewRequest {};
    if (!m_request.path) {
        // Cancelling means nothing from an earlier request is emitted later; the placeholder is
        // shown as empty rather than missing.
        m_loader.cancel();
        if (m_canvas)
            m_canvas->showPlaceholder(false);
        setState(stateFor(KVPreviewState::Kind::noPhoto, m_request, {}));
        return;
    }
    const KVResizeSettings &resize = m_request.resizeSettings;
    // Without a canvas, the decode is asked for with an empty view size and a ratio of 1.
    KVPreviewLoader::Request load {*m_request.path, std::nullopt, m_canvas ? m_canvas->size() : QSize(),
        m_canvas ? m_canvas->devicePixelRatioF() : 1.0};
    // A resize that is off or not correct is not passed, and the photo is decoded unresized.
    if (resize.isResizeEnabled() && resize.isCorrect())
        load.resize = resize;
    m_loader.load(load);
    // Set without emitting `stateChanged`, so listeners keep the previous texts until `apply`; the
    // loading kind also stops the next result from counting as completing a provisional picture.
    KVPreviewState loading = m_state;
    loading.kind = KVPreviewState::Kind::loading;
    m_state = loading;
}

void KVPreviewRefresh::changePreviewImageIfNeeded()
{
    m_debounce.start();
}

void KVPreviewRefresh::debounceFired()
{
    // During a drag or in-place edit the rebuild is deferred; `interactionEnded` runs it.
    if (m_canvas && m_canvas->isInteracting()) {
        m_rebuildAfterInteraction = true;
        return;
    }
    changePreview();
}

void KVPreviewRefresh::interactionEnded()
{
    // Returns while another interaction still runs. A deferred rebuild takes priority over a held
    // result, because `changePreview` drops the held one and asks afresh.
    if (m_canvas && m_canvas->isInteracting())
        return;
    if (m_rebuildAfterInteraction) {
        changePreview();
        return;
    }
    if (m_heldResult) {
        // Moved out and cleared before `apply`, so the member is empty whatever `apply` then does.
        const KVPreviewLoader::Result result = std::move(*m_heldResult);
        m_heldResult.reset();
        apply(result);
    }
}

void KVPreviewRefresh::apply(const KVPreviewLoader::Result &result)
{
    if (!m_request.path || result.path != *m_request.path)
        return;
    using Outcome = KVPreviewLoader::Result::Outcome;
    using Kind = KVPreviewState::Kind;
    // The full picture of a photo shown from its preview only changes pixels: safe during a drag.
    const bool completesProvisional = m_state.kind == Kind::photo && m_state.provisional
        && result.outcome == Outcome::photo && result.generation == m_shownGeneration;
    if (m_canvas && m_canvas->isInteracting() && !completesProvisional) {
        // A later result overwrites an earlier held one, so only the newest is applied when the
        // interaction ends.
        m_heldResult = result;
        return;
    }
    m_shownGeneration = result.generation;
    Kind kind = Kind::photo;
    switch (result.outcome) {
    case Outcome::photo:
        // Replacing only the pixels keeps the frame and the graphics where they are.
        if (m_canvas && completesProvisional)
            m_canvas->replacePhotoImage(result.image);
        else if (m_canvas)
            m_canvas->showPhoto(result.image, QSizeF(result.pixelSize), result.path, result.format);
        break;
    case Outcome::missingFile:
        kind = Kind::missingFile;
        break;
    case Outcome::unsupportedFormat:
        kind = Kind::unsupportedFormat;
        break;
    case Outcome::photoTooLarge:
        kind = Kind::photoTooLarge;
        break;
    case Outcome::tooLarge:
        kind = Kind::tooLarge;
        break;
    }
    // Any failure kind blanks the canvas with the missing placeholder, which also stops in-place
    // editing.
    if (kind != Kind::photo && m_canvas)
        m_canvas->showPlaceholder(true);
    KVPreviewState state = stateFor(kind, m_request, result.requestedSize);
    state.provisional = kind == Kind::photo && result.provisional;
    setState(state);
}

// Every emitted state passes through here; the loading kind set in `changePreview` does not.
void KVPreviewRefresh::setState(const KVPreviewState &state)
{
    m_state = state;
    Q_EMIT stateChanged(m_state);
}
