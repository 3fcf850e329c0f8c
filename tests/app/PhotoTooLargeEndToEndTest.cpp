// A photo beyond the size limit among others, in the real window from inside the application's
// event loop: selected, the preview names its size against the limit; after the batch, the alert
// about the skipped photo says why; after Done, it stays listed and selecting it says why again.
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"
#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVMissingImagePanel.h"
#include "app/KVSuccessViewController.h"
#include "editor/KVPreviewRefresh.h"
#include "gallery/BCCollectionViewLayoutManager.h"
#include "gallery/BCCollectionViewTCX.h"
#include "model/Localizer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

class PhotoTooLargeEndToEnd : public AppDelegateFixture
{
protected:
    KVMainEditorViewController &editor() { return *delegate->mainEditorVC(); }
    const KVPreviewState &preview() { return editor().previewRefresh()->state(); }

    /// Clicks the photo's thumbnail and waits for the preview to settle on it.
    bool select(const QString &path)
    {
        const qint64 index = delegate->pathsToProcess().indexOf(path);
        BCCollectionViewTCX *grid = editor().thumbnailCollectionView();
        // The strip's layout, computed in the background, is applied before its places are read.
        grid->layoutManager()->waitUntilIdle();
        QCoreApplication::sendPostedEvents(grid);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->rectOfItemAtIndex(index).center().toPoint());
        return testsupport::waitUntil([&] {
            return editor().selectedIndex() == index && preview().kind != KVPreviewState::Kind::loading;
        });
    }
};

} // namespace

TEST_F(PhotoTooLargeEndToEnd, ItsSizeAgainstTheLimitIsShownInThePreviewAndAfterTheBatch)
{
    ScriptedAlertRunner alerts;
    const QString small =
        fixtures::write(fixtures::uniform(600, 400, {128, 128, 128}), dir.file(QStringLiteral("small.png")));
    // Its header claims 20000 × 20000 pixels; the limit is checked before any pixel is decoded.
    const QString huge = dir.write(QStringLiteral("huge.png"), fixtures::pngHeaderOnly({20000, 20000}));
    const QString output = openWindowWritingIntoOut({1200, 800});
    ASSERT_FALSE(HasFailure());
    delegate->openFiles({small, huge});
    ASSERT_EQ(delegate->pathsToProcess().size(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor().selectedIndex() < 2; }));
    const QStringList limit = {QStringLiteral("20000 × 20000"), QStringLiteral("268")};

    ASSERT_TRUE(testsupport::runInEventLoop([&] {
        QTest::mouseClick(editor().checkBoxWatermark(), Qt::LeftButton); // resize stays off
        ASSERT_TRUE(select(huge));
        EXPECT_EQ(preview().kind, KVPreviewState::Kind::photoTooLarge);
        const QString shown = editor().missingOrInvalidImageView()->missingOrInvalidImageViewInfo()->text();
        EXPECT_TRUE(editor().missingOrInvalidImageView()->isVisible());
        for (const QString &part : limit)
            EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(text("someValuesTooLarge.info")));

        QTest::mouseClick(editor().btnStart(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->isProcessing(); }, 60000));
        ASSERT_EQ(alerts.requests.size(), 1);
        EXPECT_EQ(alerts.requests[0].title, text("alert.oneSkippedFile.title"));
        const QString told = alerts.requests[0].info;
        EXPECT_TRUE(told.contains(QStringLiteral("huge.png: "))) << told.toStdString();
        for (const QString &part : limit)
            EXPECT_TRUE(told.contains(part)) << told.toStdString();

        // Done: only the skipped photo is left, and it tells why again.
        QTest::mouseClick(window().successVC()->btnDone(), Qt::LeftButton);
        ASSERT_EQ(delegate->pathsToProcess(), QStringList {huge});
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return preview().kind == KVPreviewState::Kind::photoTooLarge; }));
        for (const QString &part : limit)
            EXPECT_TRUE(preview().panelInfo.contains(part)) << preview().panelInfo.toStdString();
    }));
}
