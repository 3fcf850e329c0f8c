#include "app/KVAboutWindowController.h"

#include "app/KVDesktopLinks.h"
#include "app/KVPageLinks.h"
#include "app/KVSecondaryWindowStyle.h"
#include "model/Localizer.h"
#include "platform/Bundle.h"
#include "platform/StringFormat.h"
#include "platform/ThirdPartyLibraries.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

namespace Style = KVSecondaryWindowStyle;

constexpr int windowWidth = 400;

// Only string values count; anything else gives nullopt, so callers fall back or leave the label
// empty.
std::optional<QString> infoString(const QString &key)
{
    const QVariant value = platform::Bundle::main().objectForInfoDictionaryKey(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

/// The libraries as rows of name, version and licence.
QString librariesTable(const QColor &nameColour)
{
    QString rows;
    for (const platform::ThirdPartyLibrary &library : platform::thirdPartyLibraries()) {
        // Names are right-aligned in the given colour and both columns are HTML-escaped; trimming
        // drops the space when a version is empty, so a library A without a version shows just A.
        rows += QStringLiteral("<tr><td align=\"right\" style=\"color:%1; padding-right:8px\">%2</td>"
                               "<td>%3</td></tr>")
                    .arg(nameColour.name(),
                        (library.name + QLatin1Char(' ') + library.version).trimmed().toHtmlEscaped(),
                        library.licence.toHtmlEscaped());
    }
    return QStringLiteral("<table align=\"center\" cellspacing=\"1\">%1</table>").arg(rows);
}

} // namespace

// The colours are set before buildWindow and windowDidLoad run, since windowDidLoad styles every
// label with them.
KVAboutWindowController::KVAboutWindowController(QWidget *parent)
    : QDialog(parent)
    , mainTextColor(Style::mainTextColor())
    , auxiliaryTextColor(Style::auxiliaryTextColor())
    , linkColor(Style::linkColor())
{
    setObjectName(QStringLiteral("aboutWindow"));
    buildWindow();
    windowDidLoad();
}

void KVAboutWindowController::buildWindow()
{
    Style::useLightPalette(this, Qt::white);
    setFixedWidth(windowWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 30, 28, 24);
    column->setSpacing(4);
    auto addLabel = [&](const QString &name) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        label->setWordWrap(true);
        column->addWidget(label);
        return label;
    };
    m_lblProductName = addLabel(QStringLiteral("lblProductName"));
    m_lblVersion = addLabel(QStringLiteral("lblVersion"));
    column->addSpacing(18);
    m_lblThirdPartyLibraries = addLabel(QStringLiteral("lblThirdPartyLibraries"));
    column->addSpacing(10);
    m_textViewThirdPartyLibs = addLabel(QStringLiteral("textViewThirdPartyLibs"));
    column->addSpacing(14);
    m_lblCopyright = addLabel(QStringLiteral("lblCopyright"));
    // The fixed size constraint makes the dialog take the layout's size hint, within the fixed
    // width of 400.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void KVAboutWindowController::windowDidLoad()
{
    setWindowTitle(productName());
    Style::setStyledText(m_lblProductName, productName(), 22, mainTextColor);
    // Without both versions the label stays as laid out: empty.
    if (const std::optional<QString> version = versionLine())
        Style::setStyledText(m_lblVersion, *version, 13, auxiliaryTextColor);

    // The label is styled first with no text, then given the library table as rich text.
    Style::setStyledText(m_lblThirdPartyLibraries, QString(), 11, auxiliaryTextColor);
    m_lblThirdPartyLibraries->setTextFormat(Qt::RichText);
    m_lblThirdPartyLibraries->setText(librariesTable(mainTextColor));

    Style::setStyledText(m_textViewThirdPartyLibs, QString(), 11, linkColor);
    m_textViewThirdPartyLibs->setTextFormat(Qt::RichText);
    // The link address is fully encoded and its label HTML-escaped before going into the anchor.
    m_textViewThirdPartyLibs->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
            .arg(KVPageLinks::thirdPartyLibs().toString(QUrl::FullyEncoded), linkColor.name(),
                Localizer::localizedStringForKey(QStringLiteral("about.thirdPartyLibs")).toHtmlEscaped()));
    // Links can be followed by mouse and keyboard; activation goes to openLink, which opens the
    // page through KVDesktopLinks.
    m_textViewThirdPartyLibs->setTextInteractionFlags(
        Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_textViewThirdPartyLibs, &QLabel::linkActivated, this, &KVAboutWindowController::openLink);

    Style::setStyledText(m_lblCopyright, copyright(), 11, auxiliaryTextColor);
}

void KVAboutWindowController::openLink(const QString &address)
{
    KVDesktopLinks::openPage(QUrl(address));
}

QString KVAboutWindowController::productName()
{
    // The fixed name is used when the info key is missing or not a string.
    return infoString(QStringLiteral("CFBundleName")).value_or(QStringLiteral("Korvane"));
}

std::optional<QString> KVAboutWindowController::versionLine()
{
    // Both values are needed; the format string receives the short version first and the build
    // second.
    const std::optional<QString> build = infoString(QStringLiteral("CFBundleVersion"));
    const std::optional<QString> shortVersion = infoString(QStringLiteral("CFBundleShortVersionString"));
    if (!build || !shortVersion)
        return std::nullopt;
    return platform::formatString(
        Localizer::localizedStringForKey(QStringLiteral("about.version")), {*shortVersion, *build});
}

QString KVAboutWindowController::copyright()
{
    return QStringLiteral("Copyright © 2026 Zendral");
}
