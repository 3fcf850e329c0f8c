/*
 * Tests KVRotationControlView, a dial whose angle is the direction of a point from its centre and
 * whose delegate hears of each angle change and of each press that misses the handle. Also tests
 * the KVCursors lookups, and KVRotationControlAnswers, the delegate that applies the dial to
 * graphics on a KVPreviewView and hides the dial. Recorder is a delegate that counts misses and
 * logs the angle after each change.
 */
#include "CanvasFixture.h"

#include "editor/KVCursors.h"
#include "editor/KVRotationControlAnswers.h"
#include "editor/KVRotationControlDelegate.h"
#include "editor/KVRotationControlView.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace {

// Stands in for a real delegate, counting presses off the handle and logging the control's angle
// at each change.
struct Recorder : KVRotationControlDelegate
{
    void userDidClickOutsideRotationControl(KVRotationControlView *) override { ++outside; }
    void rotationAngleDidChange(KVRotationControlView *control) override
    {
        angles.append(control->rotationAngle());
    }
    int outside = 0;
    QList<double> angles;
};

} // namespace

// Angles run from 0 pointing left through 90 up, 180 right and 270 down, so they increase
// clockwise on screen.
TEST(RotationControl, AngleFollowsTheDirectionFromTheCentre)
{
    const QPointF c(150, 150);
    const struct
    {
        const char *name;
        QPointF point;
        double angle;
    } cases[] = {
        {"exactly left", {50, 150}, 0},
        {"straight up", {150, 50}, 90},
        {"exactly right", {250, 150}, 180},
        {"straight down", {150, 250}, 270},
        {"upper left", {100, 100}, 45},
        {"lower right", {200, 200}, 225},
        {"lower left", {100, 200}, 315},
        {"upper right", {200, 100}, 135},
    };
    for (const auto &c2 : cases) {
        SCOPED_TRACE(c2.name);
        const std::optional<double> angle = KVRotationControlView::angleAtPoint(c, c2.point);
        ASSERT_TRUE(angle);
        EXPECT_NEAR(*angle, c2.angle, 1e-9);
    }
    // The centre itself has no direction, so no angle is returned.
    EXPECT_FALSE(KVRotationControlView::angleAtPoint(c, c));
}

TEST(RotationControl, DraggingTheHandleTellsTheDelegateEachStep)
{
    KVRotationControlView control;
    control.resize(300, 300);
    Recorder recorder;
    control.setDelegate(&recorder);
    control.setRotationAngle(0);
    const QPointF handle = control.handleCentre(0);
    // On a 300 × 300 control the centre is (150, 150). The angle-0 handle lies to the left, at
    // (50, 150), 100 from the centre.
    EXPECT_EQ(handle, QPointF(50, 150));

    // A press on the circle but off the handle only reports the miss.
    mouse(control, QEvent::MouseButtonPress, {150, 50});
    mouse(control, QEvent::MouseButtonRelease, {150, 50});
    EXPECT_EQ(recorder.outside, 1);
    EXPECT_FALSE(control.isUserInteractionInProgress());

    // A press and release on the handle without moving changes nothing.
    mouse(control, QEvent::MouseButtonPress, handle);
    mouse(control, QEvent::MouseButtonRelease, handle);
    EXPECT_TRUE(recorder.angles.isEmpty());

    // A press 3 pixels off the handle's centre still grabs it. The moves to straight up and to
    // exactly right are reported as 90 and then 180, one per step, and the release adds no further
    // angle.
    mouse(control, QEvent::MouseButtonPress, handle + QPointF(3, -3));
    mouse(control, QEvent::MouseMove, {150, 20});
    mouse(control, QEvent::MouseMove, {250, 150});
    EXPECT_TRUE(control.isUserInteractionInProgress());
    mouse(control, QEvent::MouseButtonRelease, {250, 150});
    EXPECT_EQ(recorder.angles, QList<double>({90, 180}));
    EXPECT_EQ(control.rotationAngle(), 180);
    EXPECT_FALSE(control.isUserInteractionInProgress());
}

TEST(RotationControl, CursorsExistForEveryDirectionAndAxisOnly)
{
    // All eight compass directions have rotation cursors, and all four axes have resize cursors.
    for (const char *direction : {"n", "ne", "e", "se", "s", "sw", "w", "nw"})
        EXPECT_TRUE(KVCursors::rotationCursorWithAxis(direction)) << direction;
    for (const char *axis : {"ns", "nesw", "ew", "nwse"})
        EXPECT_TRUE(KVCursors::resizeCursorWithAxis(axis)) << axis;
    // An unknown axis or name gives no cursor.
    EXPECT_FALSE(KVCursors::resizeCursorWithAxis(QStringLiteral("diagonal")));
    EXPECT_FALSE(KVCursors::cursorWithName(QStringLiteral("spin"), QStringLiteral("n")));
}

// The editor's answers: dragging the dial turns the selected script watermark (and no other
// kind), and a press beside the handle puts the dial away.
TEST(RotationControl, TheEditorsAnswersTurnTheSelectedScriptAndHideTheDial)
{
    KVPreviewView canvas;
    // A 1600 × 1200 photo is shown on a 400 × 300 canvas, and the script mark is added as
    // selected.
    showGreyPhoto(canvas, {400, 300}, {1600, 1200});
    const std::shared_ptr<KVWatermark> text = textMark();
    const std::shared_ptr<KVWatermark> script = scriptMark();
    canvas.addGraphicFor(text, 0, false);
    canvas.addGraphicFor(script, 0, true);

    // The control is placed in a shown window, so isVisible can report true and then false.
    QWidget window;
    KVRotationControlView control(&window);
    control.resize(300, 300);
    KVRotationControlAnswers answers(&control, &canvas);
    control.setDelegate(&answers);
    window.show();
    control.setRotationAngle(0);

    // Dragging from the handle to straight up turns the selected script mark to 90.
    drag(control, control.handleCentre(0), {150, 20});
    EXPECT_EQ(script->rotationAngle(), 90);

    canvas.setSelectionIndexes({1});
    drag(control, control.handleCentre(90), {250, 150});
    EXPECT_EQ(text->rotationAngle(), 0) << "only a script watermark is turned by the dial";
    EXPECT_EQ(script->rotationAngle(), 90);

    ASSERT_TRUE(control.isVisible());
    // (150, 280) points straight down, away from the handle, so the answers hide the dial.
    mouse(control, QEvent::MouseButtonPress, {150, 280});
    mouse(control, QEvent::MouseButtonRelease, {150, 280});
    EXPECT_FALSE(control.isVisible());
    control.show();
    // After the dial is shown again, this call hides it again.
    answers.hideRotationControlIfNeeded();
    EXPECT_TRUE(control.isHidden());
}
