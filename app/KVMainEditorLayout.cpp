// The editor screen's views: the split view with the sidebar, the options pane with the table and
// its empty hint, the preview area with the canvas, the rotation control and the missing-image
// panel, and the gallery strip under the preview.

#include "app/KVMainEditorViewController.h"

#include "app/KVEditorHost.h"
#include "app/KVEditorSidebar.h"
#include "app/KVEmptySettingsHint.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVMissingImagePanel.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVImages.h"
#include "controls/KVSplitView.h"
#include "editor/KVPreviewRefresh.h"
#include "editor/KVPreviewView.h"
#include "editor/KVRotationControlAnswers.h"
#include "editor/KVRotationControlView.h"
#include "editor/KVToolTipView.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCells.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The options panels are drawn for this width (panel 302 and its insets).
constexpr int optionsPaneWidth = 332;
// Fills the options pane's Window and Base roles, so the pane and the table's viewport share one
// dark grey.
const QColor sidebarGrey(30, 30, 30);

} // namespace

// Builds the screen from left to right: the sidebar, then a fixed-width options pane and a
// stretching preview column with the gallery under it. buildOptionsPane must run before
// applySidebarShown, which sets a tool tip on the toggle button made there. The switches are
// connected and set last, once the sidebar exists.
void KVMainEditorViewController::buildScreen()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_mainSplitView = new KVSplitView(Qt::Horizontal, this);
    m_mainSplitView->setObjectName(QStringLiteral("mainSplitView"));
    m_mainSplitView->setChildrenCollapsible(true);
    m_mainSplitView->setHandleWidth(1);
    layout->addWidget(m_mainSplitView);

    m_sidebarView = new KVEditorSidebar(m_mainSplitView);
    m_mainSplitView->addWidget(m_sidebarView);

    auto *rest = new QWidget(m_mainSplitView);
    auto *restLayout = new QHBoxLayout(rest);
    restLayout->setContentsMargins(0, 0, 0, 0);
    restLayout->setSpacing(0);
    restLayout->addWidget(buildOptionsPane());
    auto *column = new QWidget(rest);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // Stretch 1 gives the preview the column's height, leaving the gallery bar only its own.
    columnLayout->addWidget(buildPreviewArea(), 1);
    buildGallery(column);
    restLayout->addWidget(column, 1);
    m_mainSplitView->addWidget(rest);
    // Stretch factor 1 on the second pane sends window resizes to the options and preview side,
    // not to the sidebar.
    m_mainSplitView->setStretchFactor(1, 1);
    // The dividers do not move; the sidebar is shown and hidden by its button and menu command.
    m_mainSplitView->setDividersFixed(true);

    const QVariant stored =
        platform::UserDefaults::standard().object(rawValue(KVUserDefaultsKeys::showSidebar));
    // An absent stored value shows the sidebar; a stored value decides by its bool.
    applySidebarShown(!stored.isValid() || stored.toBool());

    KVEditorSidebar *sidebar = m_sidebarView;
    // The switches answer clicked, not toggled, so the setChecked calls in updateSwitches and
    // watermarkDeleted change no setting.
    connect(sidebar->checkBoxWatermark(), &QAbstractButton::clicked, this, [this] { toggleWatermark(); });
    connect(sidebar->checkBoxResize(), &QAbstractButton::clicked, this, [this] { toggleResize(); });
    connect(sidebar->checkBoxOptimize(), &QAbstractButton::clicked, this, [this] { toggleOptimize(); });
    connect(sidebar->checkBoxFormat(), &QAbstractButton::clicked, this, [this] { toggleFormat(); });
    connect(sidebar->checkBoxExif(), &QAbstractButton::clicked, this, [this] { toggleExif(); });
    connect(sidebar->checkBoxRename(), &QAbstractButton::clicked, this, [this] { toggleRename(); });
    // Each switch shows whether the current settings have its feature on; the watermark switch is
    // ticked only when the list is non-empty.
    updateSwitches();
    if (m_host)
        m_host->attachPresetsPopUp(sidebar->popUpBtnPresets());
}

QWidget *KVMainEditorViewController::buildOptionsPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("optionsPane"));
    // The width is fixed at 332, the width the options panels are drawn for.
    pane->setFixedWidth(optionsPaneWidth);
    pane->setAutoFillBackground(true);
    QPalette colours = pane->palette();
    colours.setColor(QPalette::Window, sidebarGrey);
    colours.setColor(QPalette::Base, sidebarGrey);
    // The panels' check boxes draw their tick in Text on Base: keep it light on the dark pane
    // whatever the desktop's palette.
    colours.setColor(QPalette::Text, Qt::white);
    // The same palette is given again to the table and its viewport below, since the table keeps
    // its own palette.
    pane->setPalette(colours);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 0);
    auto *toggle = new QToolButton(pane);
    toggle->setObjectName(QStringLiteral("btnShowHideSidebar"));
    toggle->setAutoRaise(true);
    toggle->setIcon(QIcon(KVImages::named(QStringLiteral("collapseSidebarContextIcon"))));
    toggle->setIconSize(QSize(18, 14));
    toggle->setFocusPolicy(Qt::NoFocus);
    connect(toggle, &QToolButton::clicked, this, [this] { toggleSidebar(); });
    m_btnShowHideSidebar = toggle;
    bar->addWidget(toggle);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_tableViewOptions = new KVTableView(pane);
    m_tableViewOptions->setObjectName(QStringLiteral("tableViewOptions"));
    // The viewport fills its background, so the dark Base role shows behind the rows.
    m_tableViewOptions->setPalette(colours);
    m_tableViewOptions->viewport()->setPalette(colours);
    m_tableViewOptions->viewport()->setAutoFillBackground(true);
    layout->addWidget(m_tableViewOptions, 1);
    m_viewEmptyOptionsBar = new KVEmptySettingsHint(pane);
    // The table and the empty-settings hint both take stretch 1 in the same column; both are
    // handed to the options controller.
    layout->addWidget(m_viewEmptyOptionsBar, 1);

    m_tableViewOptions->setContentInsets(15, 15);
    connect(
        m_tableViewOptions, &KVTableView::boundsDidChange, this, [this] { settingsScrollViewDidScroll(); });
    // The controller is made only after the table and hint exist, since it receives both. The
    // watermark cell kinds are registered before the first reloadData, so that load can already
    // make watermark rows.
    m_optionsController =
        std::make_unique<KVOptionsTableController>(*this, m_tableViewOptions, m_viewEmptyOptionsBar);
    registerWatermarkCellKinds(*m_optionsController);
    // Links the table's selection back to this editor's canvas-side methods, selectGraphic and
    // graphicCount.
    m_optionsController->setSelectionLink(this);
    m_tableViewOptions->reloadData();
    return pane;
}

QWidget *KVMainEditorViewController::buildPreviewArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("previewArea"));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(20, 20, 20, 6);
    grid->setSpacing(4);

    // The canvas, the missing-image panel and the rotation dial all sit in grid cell (0, 0). The
    // panel and the dial are centred over the canvas, and the info label gets row 1 beneath it.
    m_previewView = new KVPreviewView(area);
    m_previewView->setObjectName(QStringLiteral("previewView"));
    m_previewView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_previewView->setMinimumSize(200, 150);
    if (KVToolTipView *tip = m_previewView->toolTipView())
        tip->hide();
    grid->addWidget(m_previewView, 0, 0);

    m_missingOrInvalidImageView = new KVMissingImagePanel(area);
    m_missingOrInvalidImageView->hide();
    grid->addWidget(m_missingOrInvalidImageView, 0, 0, Qt::AlignCenter);
    connect(m_missingOrInvalidImageView->btnDeleteAtMissingOrInvalidImageView(), &QAbstractButton::clicked,
        this, [this] { btnDeleteAtMissingOrInvalidImageViewAction(); });

    m_rotationControlView = new KVRotationControlView(area);
    m_rotationControlView->setObjectName(QStringLiteral("rotationControlView"));
    // The answers object is given the dial and the canvas, and then becomes the dial's delegate.
    // The destructor clears that delegate before the answers object goes.
    m_rotationAnswers = std::make_unique<KVRotationControlAnswers>(m_rotationControlView, m_previewView);
    m_rotationControlView->setDelegate(m_rotationAnswers.get());
    m_rotationControlView->hide();
    grid->addWidget(m_rotationControlView, 0, 0, Qt::AlignCenter);

    m_lblImageInfo = new QLabel(area);
    m_lblImageInfo->setObjectName(QStringLiteral("lblImageInfo"));
    m_lblImageInfo->setAlignment(Qt::AlignCenter);
    QPalette info = m_lblImageInfo->palette();
    info.setColor(QPalette::WindowText, QColor(150, 150, 150));
    m_lblImageInfo->setPalette(info);
    QFont infoFont = m_lblImageInfo->font();
    infoFont.setPixelSize(11);
    m_lblImageInfo->setFont(infoFont);
    grid->addWidget(m_lblImageInfo, 1, 0);

    // The refresh object calls this function each time it needs a request, so it always reads the
    // current path, index, count and resize settings.
    m_previewRefresh = std::make_unique<KVPreviewRefresh>(m_previewView, [this] {
        KVPreviewRequest request;
        request.path = m_previewImagePath;
        // Any negative index becomes 0, so the request carries a valid photo position.
        request.selectedIndex = std::max<qint64>(0, m_selectedIndex);
        request.pathCount = pathCount();
        request.resizeSettings = settings().resizeSettings;
        request.appName = KVMainEditorWindowController::applicationName();
        return request;
    });
    connect(m_previewRefresh.get(), &KVPreviewRefresh::stateChanged, this,
        [this](const KVPreviewState &state) { previewStateChanged(state); });
    return area;
}

void KVMainEditorViewController::applySidebarShown(bool shown)
{
    // The sidebar gets the divider position as its width when shown, or 0 when hidden.
    const int width = shown ? int(sidebarSplitViewDividerPosition()) : 0;
    m_sidebarView->setFixedWidth(width);
    m_sidebarView->setVisible(shown);
    // The second pane gets the rest of the editor's width, at least 1 pixel. For example, at 1000
    // wide with a 220 sidebar the sizes are {220, 780}; when hidden they are {0, 1000}.
    m_mainSplitView->setSizes({width, std::max(1, this->width() - width)});
    m_btnShowHideSidebar->setToolTip(text(shown ? "hideSidebar.toolTip" : "showSidebar.toolTip"));
}

bool KVMainEditorViewController::isSidebarShown() const
{
    // setFixedWidth(0) sets the maximum width to 0, so a hidden sidebar reads as not shown. Before
    // the sidebar exists the answer is false.
    return m_sidebarView && m_sidebarView->maximumWidth() != 0;
}

void KVMainEditorViewController::toggleSidebar()
{
    const bool show = !isSidebarShown();
    applySidebarShown(show);
    // The new choice is stored, so the next build of the screen starts the same way.
    platform::UserDefaults::standard().setBool(rawValue(KVUserDefaultsKeys::showSidebar), show);
}
