/*
 * Tests the font and colour panels, which apply user picks to the selected text watermark through
 * a fake target while watermarkSettingsDidChange notifications are recorded by change type. A pick
 * arrives through changeFont or by setting the font dialog's current font. The face is matched to
 * a registry font name and the size is capped at the range maximum, and each posts one change only
 * when its value differs. Tests also cover unknown families, a missing text selection, a size-only
 * pick over a stored name, the non-modal panels opening on the selection, and the dialog's sample
 * following clicks in its lists.
 */
#include "app/KVFontPanels.h"

#include "app/KVFontPanelTarget.h"
#include "model/KVNotification.h"
#include "model/KVWatermark.h"
#include "platform/FontRegistry.h"
#include "platform/NotificationCenter.h"
#include "support/WatermarkChanges.h"

#include "support/InkBox.h"
#include "support/TestSupport.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Returns whichever watermark the test stores in selected, null meaning none is editable, and
// records each colour sent to the cell.
class FakeTarget : public KVFontPanelTarget
{
public:
    std::shared_ptr<KVWatermark> selectedTextWatermark() override { return selected; }
    void setSelectedCellColor(const QColor &color) override { cellColors << color; }

    std::shared_ptr<KVWatermark> selected;
    QList<QColor> cellColors;
};

class FontPanels : public testing::Test
{
protected:
    void SetUp() override
    {
        watermark->setFontName(QStringLiteral("LiberationSans"));
        watermark->setFontSize(40);
        target.selected = watermark;
        // Observes only this watermark's changes and records each by its change type name;
        // TearDown removes the token.
        token = platform::NotificationCenter::defaultCenter().addObserver(
            rawValue(KVNotification::watermarkSettingsDidChange), watermark.get(),
            [this](const platform::Notification &n) { changes << testsupport::changeTypeName(n); });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(token); }

    // Names the face by family and style name; the Liberation Mono pick in the first test covers a
    // font given only weight and slant.
    static QFont pick(const char *family, const char *style, double size)
    {
        QFont font(QString::fromLatin1(family));
        font.setStyleName(QString::fromLatin1(style));
        font.setPointSizeF(size);
        return font;
    }

    // Declared before panels, which is built from target and window, so both exist first and are
    // destroyed after it.
    QWidget window;
    FakeTarget target;
    KVFontPanels panels {target, &window, platform::FontRegistry::shared()};
    std::shared_ptr<KVWatermark> watermark = std::make_shared<KVWatermark>();
    platform::NotificationCenter::Token token = 0;
    QStringList changes;
};

} // namespace

TEST_F(FontPanels, APickSetsTheFaceAndSizeAnnouncingEachChangeOnce)
{
    panels.changeFont(pick("Liberation Sans", "Regular", 40));
    // Same face and size as set in SetUp, so nothing is posted.
    EXPECT_TRUE(changes.isEmpty());

    panels.changeFont(pick("Liberation Sans", "Regular", 64));
    EXPECT_EQ(watermark->fontSize(), 64);
    EXPECT_EQ(changes, QStringList {"fontSizeChanged"});

    changes.clear();
    panels.changeFont(pick("Liberation Serif", "Bold Italic", 64));
    // Family and style together pick the registry name of that face, and only fontChanged is
    // posted since the size stays 64.
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSerif-BoldItalic"));
    EXPECT_EQ(changes, QStringList {"fontChanged"});

    // A style the family does not name is found by its weight and slant.
    QFont bold(QStringLiteral("Liberation Mono"));
    bold.setBold(true);
    bold.setPointSize(64);
    panels.changeFont(bold);
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationMono-Bold"));
}

TEST_F(FontPanels, APickBeyondTheLargestSizeIsStoredAsTheLargest)
{
    panels.changeFont(pick("Liberation Sans", "Regular", 20000));
    // A pick of 20000 points lands on the range's maximum.
    EXPECT_EQ(watermark->fontSize(), double(KVWatermark::fontSizeRange.maximum));
}

TEST_F(FontPanels, NothingChangesWithoutAnEditableSelectionOrAnInstalledFace)
{
    // An unknown family changes nothing, not even the size, although 12 differs from 40.
    panels.changeFont(pick("No Such Family", "Regular", 12));
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSans"));
    EXPECT_EQ(watermark->fontSize(), 40);

    // Image watermark selected, another screen, or no selection: the target offers none.
    target.selected.reset();
    panels.changeFont(pick("Liberation Serif", "Bold", 20));
    // The cell receives no colour either while no text watermark is selected.
    panels.changeColor(Qt::red);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(target.cellColors.isEmpty());
}

TEST_F(FontPanels, ASizeChangeKeepsAnAliasedFontName)
{
    watermark->setFontName(QStringLiteral("ArialMT"));
    changes.clear();
    // The pick names a different family than the stored one, yet only the size is applied and only
    // fontSizeChanged is posted.
    panels.changeFont(pick("Liberation Sans", "Regular", 30));
    EXPECT_EQ(watermark->fontName(), QStringLiteral("ArialMT"));
    EXPECT_EQ(changes, QStringList {"fontSizeChanged"});
}

TEST_F(FontPanels, ThePanelsOpenOnTheSelectionAndApplyWhatTheUserPicks)
{
    panels.showFontPanel();
    QFontDialog *fontPanel = panels.fontPanel();
    ASSERT_NE(fontPanel, nullptr);
    EXPECT_TRUE(fontPanel->isVisible());
    // Non-modal, so the test keeps running while the panel is shown.
    EXPECT_FALSE(fontPanel->isModal());
    EXPECT_EQ(fontPanel->currentFont().family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(changes.isEmpty()) << "showing the selection changes nothing";

    // Setting the dialog's current font applies it at once, with no confirm step.
    fontPanel->setCurrentFont(pick("Liberation Serif", "Italic", 40));
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSerif-Italic"));

    panels.showColorPanel();
    ASSERT_NE(panels.colorPanel(), nullptr);
    EXPECT_TRUE(panels.colorPanel()->isVisible());
    // The colour panel opens on white and sends nothing to the cell until a colour is set.
    EXPECT_EQ(panels.colorPanel()->currentColor(), QColor(Qt::white));
    EXPECT_TRUE(target.cellColors.isEmpty());
    panels.colorPanel()->setCurrentColor(QColor(200, 10, 30));
    EXPECT_EQ(target.cellColors, QList<QColor> {QColor(200, 10, 30)});
    fontPanel->hide();
    panels.colorPanel()->hide();
}

TEST_F(FontPanels, TheSampleShowsTheChosenFaceAtTheChosenSize)
{
    window.show();
    panels.showFontPanel();
    QFontDialog *fontPanel = panels.fontPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fontPanel));
    // The dialog's sample line edit, looked up by Qt's internal object name.
    auto *sample = fontPanel->findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"));
    ASSERT_NE(sample, nullptr);
    // The family, style and size lists, in this order.
    const QList<QListView *> lists = fontPanel->findChildren<QListView *>();
    ASSERT_EQ(lists.size(), 3);

    // Finds the exact display text in the list's model, scrolls it into view and clicks its centre
    // as a user would.
    const auto clickItem = [](QListView *list, const QString &text) {
        const QModelIndexList found =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << qPrintable(text);
        list->scrollTo(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
    };
    const auto expectSample = [&](const char *family, const char *style, int size) {
        const auto showsTheFace = [&] {
            return sample->font().family() == QLatin1String(family)
                && sample->font().styleName() == QLatin1String(style) && sample->font().pointSize() == size;
        };
        // Waits until the sample's family, style and point size all match the expected face.
        EXPECT_TRUE(testsupport::waitUntil(showsTheFace)) << sample->font().toString().toStdString();
        ASSERT_TRUE(testsupport::settleLayouts());
        EXPECT_FALSE(sample->text().isEmpty());
        // The line is tall enough to show the sample's letters, and they are drawn.
        EXPECT_GE(sample->height(), QFontMetrics(sample->font()).ascent());
        const QImage shown = sample->grab().toImage();
        // Samples the background 2 pixels in from the left at mid-height; changedBox must then
        // find pixels that differ from it, showing that letters are drawn.
        const QRgb background = shown.pixel(2, shown.height() / 2);
        EXPECT_FALSE(testsupport::changedBox(shown, background, 60).isEmpty());
    };
    // Opened on the watermark's font.
    expectSample("Liberation Sans", "Regular", 40);
    clickItem(lists.at(1), QStringLiteral("Bold"));
    expectSample("Liberation Sans", "Bold", 40);
    clickItem(lists.at(2), QStringLiteral("24"));
    expectSample("Liberation Sans", "Bold", 24);
    clickItem(lists.at(0), QStringLiteral("Liberation Serif"));
    expectSample("Liberation Serif", "Bold", 24);
    // Each click is applied to the watermark, so it ends with the last face and size picked.
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSerif-Bold"));
    EXPECT_EQ(watermark->fontSize(), 24);

    // A size the watermark gets elsewhere shows in the open panel's sample too.
    watermark->setFontSize(60);
    expectSample("Liberation Serif", "Bold", 60);
    fontPanel->hide();
}
