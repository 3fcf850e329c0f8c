/*
 * Test doubles and notification recorders shared by the panel tests. FakeHost owns one KVSettings
 * and exposes each part through reference fields, so a test that writes host.optimize or
 * host.marks changes the very object the panels read through settings(). FakeSelectionLink records
 * what the table asks of the preview side, in plain fields a test can preset and read. PostCounter
 * and PostLog subscribe to the default notification centre on construction and unsubscribe on
 * destruction, so they see only posts made while they exist.
 */
#pragma once

#include "model/KVNotification.h"
#include "panels/KVOptionsHost.h"
#include "panels/KVOptionsSelectionLink.h"
#include "platform/NotificationCenter.h"
#include "support/WatermarkChanges.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace optionsfixture {

/// The shared state the panels edit, held in plain fields; counts the preview rebuilds asked for.
class FakeHost : public KVOptionsHost
{
public:
    KVSettings &settings() override { return shared; }
    // Only counts calls, so a test can prove that an edit or a reload asked for no rebuild.
    void requestPreviewRebuild() override { ++previewRebuildRequests; }
    std::optional<QSizeF> previewPhotoSize() const override { return photoSize; }
    std::optional<QString> selectedPhotoPath() const override { return photoPath; }

    // Appends a new watermark of the given type to the shared list; the table turns it into a row
    // on its next reload.
    void addWatermark(KVWatermarkType type)
    {
        auto mark = std::make_shared<KVWatermark>();
        mark->setType(type);
        marks.append(mark);
    }

    // Declared before the reference fields, so it is constructed before they bind to its members,
    // since members are initialised in declaration order.
    KVSettings shared;
    KVWatermarkList &marks = shared.watermarks;
    KVResizeSettings &resize = shared.resizeSettings;
    KVOptimizeSettings &optimize = shared.optimizeSettings;
    KVFormatSettings &format = shared.formatSettings;
    KVMetadataSettings &metadata = shared.metadataSettings;
    KVRenameSettings &rename = shared.renameSettings;
    int previewRebuildRequests = 0;
    std::optional<QSizeF> photoSize;
    std::optional<QString> photoPath;
};

/// The preview side of the selection, recorded.
class FakeSelectionLink : public KVOptionsSelectionLink
{
public:
    qint64 graphicCount() const override { return graphics; }
    void selectGraphic(std::optional<qint64> index) override { selectedGraphic = index; }
    bool isBackgroundImageMissing() const override { return backgroundMissing; }
    void showRotationControl(double angle) override
    {
        rotationShown = true;
        rotationAngle = angle;
    }
    void hideRotationControl() override { rotationShown = false; }

    qint64 graphics = 0;
    bool backgroundMissing = false;
    // Starts at -100 instead of nullopt, so a call that passes std::nullopt shows up as a change.
    std::optional<qint64> selectedGraphic = -100;
    bool rotationShown = false;
    double rotationAngle = 0;
};

/// Counts the notifications of one name on the default centre while it lives, by posting object.
class PostCounter
{
public:
    explicit PostCounter(const QString &name)
    {
        // Every matching post appends its sender pointer to objects; count() is the length of that
        // list.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const platform::Notification &n) { objects.append(n.object); });
    }
    ~PostCounter() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }
    int count() const { return int(objects.size()); }
    // Empties the record without unsubscribing, so later posts still count.
    void clear() { objects.clear(); }

    QList<const void *> objects;

private:
    platform::NotificationCenter::Token m_token;
};

/// Every notification of the given names on the default centre, in posting order.
class PostLog
{
public:
    explicit PostLog(const QStringList &names)
    {
        for (const QString &name : names)
            m_tokens.append(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification &n) {
                    // Each entry joins the notification name and its change type name with a
                    // colon. objects keeps the senders at matching indexes.
                    entries.append(n.name + QLatin1Char(':') + testsupport::changeTypeName(n));
                    objects.append(n.object);
                }));
    }
    ~PostLog()
    {
        for (auto token : m_tokens)
            platform::NotificationCenter::defaultCenter().removeObserver(token);
    }
    QStringList entries;
    QList<const void *> objects;

private:
    QList<platform::NotificationCenter::Token> m_tokens;
};

} // namespace optionsfixture
