#pragma once

#include "editor/KVPreviewLoader.h"
#include "model/KVResizeSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class KVPreviewView;

/// What the editor shows around the canvas after a refresh: the line under the photo, the window
/// title and, when the photo cannot be shown, the panel in its place.
struct KVPreviewState
{
    enum class Kind {
        noPhoto, ///< nothing selected: the placeholder
        loading, ///< the selected photo is being decoded; the canvas keeps what it showed
        photo,
        missingFile,
        unsupportedFormat,
        photoTooLarge, ///< the photo itself is beyond the size limit
        tooLarge, ///< only the resize makes it so
    };
    Kind kind = Kind::noPhoto;
    /// The photo is shown from the small preview embedded in its file; the full picture follows.
    bool provisional = false;
    /// "name (width x height)", or the file name alone on failure; empty without a photo.
    QString imageInfo;
    QString windowTitle;
    /// The failure panel; empty titles when none is shown.
    QString panelTitle;
    QString panelInfo;
    QString panelInfoToolTip;
    bool showsDeleteButton = false;

    bool isFailure() const
    {
        return kind == Kind::missingFile || kind == Kind::unsupportedFormat || kind == Kind::photoTooLarge
            || kind == Kind::tooLarge;
    }
};

/// What the refresh reads of the editor each time it runs.
struct KVPreviewRequest
{
    /// The selected photo; none when nothing is selected.
    std::optional<QString> path;
    /// Its index in the list and the list's length, for the window title.
    qint64 selectedIndex = 0;
    qint64 pathCount = 0;
    KVResizeSettings resizeSettings;
    QString appName = QStringLiteral("Korvane");
};

/// Rebuilds the editor's preview: shows the selected photo on the canvas, upright and resized by
/// the batch's own rules, or the placeholder, or a failure panel (missing file, unreadable file,
/// a photo too large: by its own size, named against the limit, or by the resize). The photo is
/// decoded off the main thread at the resolution the canvas needs; the latest request wins. A
/// photo first shown from its embedded preview gets its full picture in place, without the
/// graphics moving or a drag ending.
///
/// `changePreview` runs at once (a new selection); `changePreviewImageIfNeeded` runs 0.5 s after
/// the last of a burst of calls (settings changes), and, while the canvas is being dragged on or
/// a text is edited in place, waits until that is over. A result that arrives during such an
/// interaction is applied when it ends, so a graphic is never moved under the pointer.
///
/// The editor gives the refresh a function that describes the current request and listens to
/// `stateChanged`. Main thread.
class KVPreviewRefresh : public QObject
{
    Q_OBJECT
public:
    static constexpr int debounceMilliseconds = 500;

    KVPreviewRefresh(
        KVPreviewView *canvas, std::function<KVPreviewRequest()> requestSource, QObject *parent = nullptr);

    void changePreview();
    void changePreviewImageIfNeeded();
    const KVPreviewState &state() const { return m_state; }
    bool isRebuildPending() const { return m_debounce.isActive() || m_rebuildAfterInteraction; }

    /// The path shortened to `limit` characters ("first…last" around "..."), whole when shorter.
    static QString shortenedPath(const QString &path, int limit);
    /// The state for a result (failure panels, texts), without touching the canvas.
    static KVPreviewState stateFor(
        KVPreviewState::Kind kind, const KVPreviewRequest &request, const QSize &pixelSize);

Q_SIGNALS:
    void stateChanged(const KVPreviewState &state);

private:
    void debounceFired();
    void interactionEnded();
    void apply(const KVPreviewLoader::Result &result);
    void setState(const KVPreviewState &state);

    QPointer<KVPreviewView> m_canvas;
    std::function<KVPreviewRequest()> m_requestSource;
    KVPreviewLoader m_loader;
    QTimer m_debounce;
    KVPreviewRequest m_request;
    std::optional<KVPreviewLoader::Result> m_heldResult;
    /// The request whose result the canvas shows.
    quint64 m_shownGeneration = 0;
    bool m_rebuildAfterInteraction = false;
    KVPreviewState m_state;
};
