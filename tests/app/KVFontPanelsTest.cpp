#include "app/KVFontPanels.h"

#include "app/KVFontPanelTarget.h"
#include "model/KVNotification.h"
#include "model/KVWatermark.h"
#include "platform/FontRegistry.h"
#include "platform/NotificationCenter.h"
#include "support/WatermarkChanges.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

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
        token = platform::NotificationCenter::defaultCenter().addObserver(
            rawValue(KVNotification::watermarkSettingsDidChange), watermark.get(),
            [this](const platform::Notification &n) { changes << testsupport::changeTypeName(n); });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(token); }

    static QFont pick(const char *family, const char *style, double size)
    {
        QFont font(QString::fromLatin1(family));
        font.setStyleName(QString::fromLatin1(style));
        font.setPointSizeF(size);
        return font;
    }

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
    EXPECT_TRUE(changes.isEmpty());

    panels.changeFont(pick("Liberation Sans", "Regular", 64));
    EXPECT_EQ(watermark->fontSize(), 64);
    EXPECT_EQ(changes, QStringList {"fontSizeChanged"});

    changes.clear();
    panels.changeFont(pick("Liberation Serif", "Bold Italic", 64));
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
    EXPECT_EQ(watermark->fontSize(), double(KVWatermark::fontSizeRange.maximum));
}

TEST_F(FontPanels, NothingChangesWithoutAnEditableSelectionOrAnInstalledFace)
{
    panels.changeFont(pick("No Such Family", "Regular", 12));
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSans"));
    EXPECT_EQ(watermark->fontSize(), 40);

    // Image watermark selected, another screen, or no selection: the target offers none.
    target.selected.reset();
    panels.changeFont(pick("Liberation Serif", "Bold", 20));
    panels.changeColor(Qt::red);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(target.cellColors.isEmpty());
}

TEST_F(FontPanels, ASizeChangeKeepsAnAliasedFontName)
{
    watermark->setFontName(QStringLiteral("ArialMT"));
    changes.clear();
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
    EXPECT_FALSE(fontPanel->isModal());
    EXPECT_EQ(fontPanel->currentFont().family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(changes.isEmpty()) << "showing the selection changes nothing";

    fontPanel->setCurrentFont(pick("Liberation Serif", "Italic", 40));
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSerif-Italic"));

    panels.showColorPanel();
    ASSERT_NE(panels.colorPanel(), nullptr);
    EXPECT_TRUE(panels.colorPanel()->isVisible());
    EXPECT_EQ(panels.colorPanel()->currentColor(), QColor(Qt::white));
    EXPECT_TRUE(target.cellColors.isEmpty());
    panels.colorPanel()->setCurrentColor(QColor(200, 10, 30));
    EXPECT_EQ(target.cellColors, QList<QColor> {QColor(200, 10, 30)});
    fontPanel->hide();
    panels.colorPanel()->hide();
}
