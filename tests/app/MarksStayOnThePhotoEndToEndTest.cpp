// A watermark dragged far past the photo's corner in the real window, from inside the
// application's event loop: part of it stays over the photo, a click there selects it again, and
// the batch draws that part.
#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"
#include "support/ImageFixtures.h"
#include "support/InkBox.h"

#include "app/KVMainEditorViewController.h"
#include "editor/KVPreviewRefresh.h"
#include "editor/KVPreviewView.h"
#include "model/WatermarkGeometry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDirIterator>
#include <QImage>
#include <QtTest/QTest>

namespace {

const QRgb grey = qRgb(128, 128, 128);

class MarksStayOnThePhotoEndToEnd : public AppDelegateFixture
{
protected:
    KVMainEditorViewController &editor() { return *delegate->mainEditorVC(); }
    KVPreviewView &canvas() { return *editor().previewView(); }
};

} // namespace

TEST_F(MarksStayOnThePhotoEndToEnd, ATextMarkDraggedPastTheCornerStaysPartlyOverThePhoto)
{
    ScriptedAlertRunner alerts;
    const QString photo =
        fixtures::write(fixtures::uniform(1200, 800, {128, 128, 128}), dir.file(QStringLiteral("grey.png")));
    const QString output = openWindowWritingIntoOut({1200, 800});
    ASSERT_FALSE(HasFailure());
    delegate->openFiles({photo});
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return editor().previewRefresh()->state().kind == KVPreviewState::Kind::photo
            && canvas().backgroundImagePath() == photo;
    }));

    ASSERT_TRUE(testsupport::runInEventLoop([&] {
        QTest::mouseClick(editor().checkBoxWatermark(), Qt::LeftButton); // a text mark
        ASSERT_EQ(canvas().graphicCount(), 1);
        KVGraphicPrimitive *graphic = canvas().graphicAt(0);
        const QRectF frame = canvas().backgroundRect();
        const QPoint from = graphic->bounds().center().toPoint();
        const QPoint to = (frame.topLeft() - QPointF(250, 250)).toPoint();
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(&canvas(), from + (to - from) * step / 12);
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, to);

        const QRectF bounds = graphic->bounds();
        EXPECT_TRUE(watermarkGeometry::markMeetsPhoto(frame.size(), bounds.center() - frame.topLeft(),
            bounds.size(), graphic->rotationAngleInDegrees()));
        // A click on the photo away from the mark, then one on the part over its corner.
        QTest::mouseClick(&canvas(), Qt::LeftButton, {}, frame.center().toPoint());
        EXPECT_TRUE(canvas().selectionIndexes().isEmpty());
        QTest::mouseClick(&canvas(), Qt::LeftButton, {}, (frame.topLeft() + QPointF(4, 4)).toPoint());
        EXPECT_EQ(canvas().selectionIndexes(), QList<qsizetype> {0});

        QTest::mouseClick(editor().btnStart(), Qt::LeftButton);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !delegate->isProcessing(); }, 60000));
    }));
    const QPointF stored = delegate->settings().watermarks.at(0)->relativePosition().value();
    EXPECT_GT(stored.x(), -1);
    EXPECT_GT(stored.y(), -1);

    // "All done!" and no photo skipped: the output carries the part of the mark over its corner.
    EXPECT_TRUE(alerts.requests.isEmpty());
    QDirIterator written(output, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(written.hasNext());
    const QImage result(written.next());
    const QRect marked = testsupport::changedBox(result, grey, 40);
    EXPECT_EQ(marked.topLeft(), QPoint(0, 0));
    EXPECT_LT(marked.right(), result.width() / 2);
}
