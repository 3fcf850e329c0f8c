#include "app/KVFontPanels.h"

#include "app/KVFontPanelTarget.h"
#include "app/KVTextCommands.h"
#include "controls/KVColorPanel.h"
#include "model/KVNotification.h"
#include "model/KVWatermark.h"
#include "platform/FontRegistry.h"
#include "platform/NotificationCenter.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <optional>

namespace {

/// The installed face a font panel's pick stands for: the member of its family with its style
/// name, else the first member with its boldness and slant.
std::optional<platform::FontFace> faceOf(const QFont &font, const platform::FontRegistry &fonts)
{
    const std::vector<platform::FontFace> members = fonts.familyMembers(font.family());
    for (const platform::FontFace &member : members) {
        if (!font.styleName().isEmpty() && member.styleName == font.styleName())
            return member;
    }
    for (const platform::FontFace &member : members) {
        if (platform::FontRegistry::isBold(member) == (font.weight() >= QFont::DemiBold)
            && member.isItalic() == (font.style() != QFont::StyleNormal))
            return member;
    }
    return std::nullopt;
}

/// The underline and strike-out boxes have no meaning for a watermark's font.
void hideEffects(QFontDialog *panel)
{
    for (QGroupBox *group : panel->findChildren<QGroupBox *>()) {
        if (!group->findChildren<QCheckBox *>().isEmpty())
            group->hide();
    }
}

/// The panel's own sample text (a line that takes whatever height its box gets).
QLineEdit *sampleOf(const QFontDialog *panel)
{
    return panel->findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"));
}

/// The sample's box shares its rows with the effects, which the panel hides: on its own it keeps
/// only the height of the rows beside it, which leaves the sample (the chosen face at the chosen
/// size, which the panel keeps up to date) no line to show. It gets room for a line of a usual
/// watermark size.
constexpr int sampleBoxHeight = 130;

void makeRoomForSample(QFontDialog *panel)
{
    if (QLineEdit *sample = sampleOf(panel); sample && sample->parentWidget())
        sample->parentWidget()->setMinimumHeight(sampleBoxHeight);
}

} // namespace

KVFontPanels::KVFontPanels(KVFontPanelTarget &target, QWidget *parent, const platform::FontRegistry &fonts)
    : m_target(target)
    , m_parent(parent)
    , m_fonts(fonts)
{
    platform::NotificationCenter::defaultCenter().addObserver(this,
        rawValue(KVNotification::watermarkSettingsDidChange), nullptr,
        [this](const platform::Notification &notification) {
            watermarkChanged(notification.object, notification.userInfo);
        });
}

KVFontPanels::~KVFontPanels()
{
    delete m_fontPanel;
}

void KVFontPanels::makeFontPanel()
{
    if (m_fontPanel)
        return;
    m_fontPanel = new QFontDialog(m_parent);
    m_fontPanel->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fontPanel->setModal(false);
    m_fontPanel->setWindowFlag(Qt::Tool);
    hideEffects(m_fontPanel);
    makeRoomForSample(m_fontPanel);
    connect(m_fontPanel, &QFontDialog::currentFontChanged, this, [this](const QFont &font) {
        if (!m_updatingPanels)
            changeFont(font);
    });
}

void KVFontPanels::makeColorPanel()
{
    if (m_colorPanel)
        return;
    // The application has one colour panel, shared with the option cells' colour wells. A pick
    // made while a well is active reaches the watermark through that well.
    KVColorPanel &panel = KVColorPanel::shared();
    m_colorPanel = panel.dialog();
    connect(&panel, &KVColorPanel::colorChanged, this, [this, &panel](const QColor &color) {
        if (!m_updatingPanels && !panel.activeWell())
            changeColor(color);
    });
}

void KVFontPanels::showFontPanel()
{
    makeFontPanel();
    refreshFromSelection();
    m_fontPanel->show();
    m_fontPanel->raise();
    m_fontPanel->activateWindow();
}

void KVFontPanels::showColorPanel()
{
    makeColorPanel();
    refreshFromSelection();
    m_colorPanel->show();
    m_colorPanel->raise();
    m_colorPanel->activateWindow();
}

void KVFontPanels::refreshFromSelection()
{
    const std::shared_ptr<KVWatermark> watermark = m_target.selectedTextWatermark();
    if (!watermark)
        return;
    setPanelFont(watermark->fontName(), watermark->fontSize());
    if (m_colorPanel) {
        const QScopedValueRollback<bool> updating(m_updatingPanels, true);
        KVColorPanel::shared().showColor(watermark->fontColor().toQColor());
    }
}

bool KVFontPanels::isFontPanelVisible() const
{
    return m_fontPanel && m_fontPanel->isVisible();
}

void KVFontPanels::setPanelFont(const QString &postScriptName, double size)
{
    const std::optional<platform::FontFace> face = m_fonts.resolve(postScriptName);
    if (!m_fontPanel || !face || !(size > 0))
        return;
    QFont font = platform::FontRegistry::font(*face);
    font.setPointSizeF(size);
    const QScopedValueRollback<bool> updating(m_updatingPanels, true);
    m_fontPanel->setCurrentFont(font);
}

void KVFontPanels::watermarkChanged(const void *watermark, const QVariantMap &userInfo)
{
    const auto change = watermarkChangeType(userInfo);
    if (change != KVWatermarkChangeType::fontChanged && change != KVWatermarkChangeType::fontSizeChanged)
        return;
    if (m_updatingPanels || !isFontPanelVisible())
        return;
    const std::shared_ptr<KVWatermark> selected = m_target.selectedTextWatermark();
    if (selected && selected.get() == watermark)
        setPanelFont(selected->fontName(), selected->fontSize());
}

void KVFontPanels::changeFont(const QFont &font)
{
    const std::shared_ptr<KVWatermark> watermark = m_target.selectedTextWatermark();
    if (!watermark)
        return;
    const std::optional<platform::FontFace> current = KVTextCommands::fontOf(*watermark, m_fonts);
    const std::optional<platform::FontFace> picked = faceOf(font, m_fonts);
    if (!current || !picked)
        return;
    // The panel already shows the pick: the watermark's change notices are not echoed into it.
    const QScopedValueRollback<bool> applying(m_updatingPanels, true);
    // A name that stands for an installed face through an alias keeps its name while the face
    // stays the same, so that a size change does not rewrite it.
    if (picked->postScriptName != current->postScriptName)
        watermark->setFontName(picked->postScriptName);
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    if (size > 0)
        watermark->setFontSize(KVWatermark::fontSizeRange.clamped(size));
}

void KVFontPanels::changeColor(const QColor &color)
{
    if (!color.isValid() || !m_target.selectedTextWatermark())
        return;
    m_target.setSelectedCellColor(color);
}
