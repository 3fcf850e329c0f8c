/*
 * Builds a fixed 700 by 440 dialog from top to bottom. It holds a headline, then a background view
 * with a two-column grid of feature title and paragraph pairs, then a row with the flat link on
 * the left and the default Get Started button on the right. windowDidLoad fills in every text
 * once, from the localizer. Both buttons close the dialog; the link first opens the feature-list
 * page.
 */
#include "app/KVWelcomeWindowController.h"

#include "app/KVDesktopLinks.h"
#include "app/KVFeatureListBackgroundView.h"
#include "app/KVPageLinks.h"
#include "app/KVSecondaryWindowStyle.h"
#include "controls/KVButtonCell.h"
#include "controls/KVGalleryButton.h"
#include "model/Localizer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace Style = KVSecondaryWindowStyle;

constexpr QSize windowSize(700, 440);
// The feature grid and the button row share this side margin, so their edges line up; the row's
// left edge sits 8 points further out.
constexpr int sideMargin = 44;

} // namespace

KVWelcomeWindowController::KVWelcomeWindowController(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("welcomeWindow"));
    // The widgets are built first, because windowDidLoad only fills in their texts.
    buildWindow();
    windowDidLoad();
}

void KVWelcomeWindowController::buildWindow()
{
    Style::useLightPalette(this, QColor(246, 246, 246));
    setFixedSize(windowSize);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addSpacing(38);
    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    column->addWidget(m_lblTitle);
    column->addSpacing(30);

    auto *features = new KVFeatureListBackgroundView(this);
    features->setObjectName(QStringLiteral("featureList"));
    auto *grid = new QGridLayout(features);
    grid->setContentsMargins(sideMargin, 32, sideMargin, 32);
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(28);
    // Index / 2 gives the row and index % 2 the column, so features 0 and 1 fill row 0 and
    // features 2 and 3 fill row 1; index 3 lands in row 1, column 1.
    for (int index = 0; index < featureCount; ++index) {
        auto *feature = new QVBoxLayout;
        feature->setSpacing(6);
        m_lblFeatureTitles[index] = new QLabel(features);
        // Object names count from 1: lblFeature1Title up to lblFeature4Title.
        m_lblFeatureTitles[index]->setObjectName(QStringLiteral("lblFeature%1Title").arg(index + 1));
        QFont titleFont = m_lblFeatureTitles[index]->font();
        titleFont.setPixelSize(15);
        titleFont.setWeight(QFont::DemiBold);
        m_lblFeatureTitles[index]->setFont(titleFont);
        m_lblFeatureInfos[index] = new QLabel(features);
        m_lblFeatureInfos[index]->setObjectName(QStringLiteral("lblFeature%1Info").arg(index + 1));
        // Top alignment makes paragraphs of different lengths start on the same line within a grid
        // row.
        m_lblFeatureInfos[index]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        feature->addWidget(m_lblFeatureTitles[index]);
        feature->addWidget(m_lblFeatureInfos[index]);
        grid->addLayout(feature, index / 2, index % 2, Qt::AlignTop);
    }
    // Equal stretch splits the width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Row featureCount / 2 (row 2) is empty and takes the spare height, so the features stay
    // packed at the top.
    grid->setRowStretch(featureCount / 2, 1);
    // Stretch 1 gives the feature area every spare point of the window's height.
    column->addWidget(features, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(sideMargin - 8, 18, sideMargin, 22);
    auto *link = new KVButtonWithCursor(QString(), this);
    link->setButtonCursor(QCursor(Qt::PointingHandCursor));
    m_btnCompleteFeatureList = link;
    m_btnCompleteFeatureList->setObjectName(QStringLiteral("btnCompleteFeatureList"));
    m_btnCompleteFeatureList->setFlat(true);
    // With auto-default off, focusing the link does not take Return away from Get Started.
    m_btnCompleteFeatureList->setAutoDefault(false);
    auto *getStarted = new KVGalleryButton(this);
    getStarted->setIsPrimary(true);
    m_btnGetStarted = getStarted;
    m_btnGetStarted->setObjectName(QStringLiteral("btnGetStarted"));
    // Return and Enter press Get Started.
    m_btnGetStarted->setDefault(true);
    m_btnGetStarted->setMinimumWidth(140);
    buttons->addWidget(m_btnCompleteFeatureList);
    buttons->addStretch(1);
    buttons->addWidget(m_btnGetStarted);
    column->addLayout(buttons);

    connect(m_btnGetStarted, &QPushButton::clicked, this, &KVWelcomeWindowController::btnGetStartedAction);
    connect(m_btnCompleteFeatureList, &QPushButton::clicked, this,
        &KVWelcomeWindowController::btnCompleteFeatureListAction);
}

void KVWelcomeWindowController::windowDidLoad()
{
    // The same string titles both the window and the headline.
    const QString title = text("welcome.title");
    setWindowTitle(title);
    Style::setStyledText(m_lblTitle, title, 26, Style::mainTextColor());

    for (int index = 0; index < featureCount; ++index) {
        // Keys count from 1 as well, such as welcome.feature1.title for index 0.
        const QString number = QString::number(index + 1);
        // Titles are plain text; paragraphs go through the style's paragraph formatting.
        m_lblFeatureTitles[index]->setTextFormat(Qt::PlainText);
        m_lblFeatureTitles[index]->setText(
            Localizer::localizedStringForKey(QStringLiteral("welcome.feature%1.title").arg(number)));
        Style::setParagraphText(m_lblFeatureInfos[index],
            Localizer::localizedStringForKey(QStringLiteral("welcome.feature%1.info").arg(number)), 13,
            Style::paragraphTextColor(), 1.0);
    }

    QFont linkFont = m_btnCompleteFeatureList->font();
    linkFont.setPixelSize(13);
    m_btnCompleteFeatureList->setFont(linkFont);
    // The flat button reads as a link: 13-pixel text drawn in the style's link colour.
    QPalette linkPalette = m_btnCompleteFeatureList->palette();
    linkPalette.setColor(QPalette::ButtonText, Style::linkColor());
    m_btnCompleteFeatureList->setPalette(linkPalette);
    m_btnCompleteFeatureList->setText(linkTitle());

    m_btnGetStarted->setText(text("welcome.btnGetStarted"));
}

QString KVWelcomeWindowController::linkTitle()
{
    // The arrow is appended after the localised text, separated by a space, whatever the language.
    return text("welcome.linkCompleteFeatureList") + QStringLiteral(" →");
}

void KVWelcomeWindowController::btnGetStartedAction()
{
    close();
}

void KVWelcomeWindowController::btnCompleteFeatureListAction()
{
    // The page opens before the window closes.
    KVDesktopLinks::openPage(KVPageLinks::completeFeatureList());
    close();
}
