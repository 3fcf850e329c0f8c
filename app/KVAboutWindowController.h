#pragma once

#include <QColor>
#include <QDialog>

#include <optional>

class QLabel;

/// The about window: Korvane's name and version, the libraries it is built on with their
/// licences, a link to the page that acknowledges them, and the copyright line.
///
/// An ordinary window, not modal. The application delegate creates it on first use
/// (`menuItemActionShowAbout`) and shows the same window again on every later use; its texts are
/// filled once, when it is created, from the application's bundle. Main thread only.
class KVAboutWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit KVAboutWindowController(QWidget *parent = nullptr);

    QLabel *lblProductName() const { return m_lblProductName; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QLabel *lblThirdPartyLibraries() const { return m_lblThirdPartyLibraries; }
    /// The link to the acknowledgements page.
    QLabel *textViewThirdPartyLibs() const { return m_textViewThirdPartyLibs; }
    QLabel *lblCopyright() const { return m_lblCopyright; }

    const QColor mainTextColor;
    const QColor auxiliaryTextColor;
    const QColor linkColor;

    /// The product name from the bundle's "CFBundleName", else "Korvane".
    static QString productName();
    /// "about.version" filled with the bundle's short version and build; none unless the bundle
    /// has both as strings.
    static std::optional<QString> versionLine();
    /// The copyright line.
    static QString copyright();

private:
    void buildWindow();
    void windowDidLoad();
    void openLink(const QString &address);

    QLabel *m_lblProductName = nullptr;
    QLabel *m_lblVersion = nullptr;
    QLabel *m_lblThirdPartyLibraries = nullptr;
    QLabel *m_textViewThirdPartyLibs = nullptr;
    QLabel *m_lblCopyright = nullptr;
};
