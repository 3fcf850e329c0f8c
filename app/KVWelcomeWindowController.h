#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

/// The window that introduces Korvane: a headline, four features each with a title and a
/// paragraph, a link to the web page that lists every feature, and a button to get started.
///
/// The application delegate creates it once and runs it modally (`runWelcomeWindowModal`): at the
/// first launch and whenever the user asks for it. Its texts are set once, when it is created, so
/// later showings reuse them. Any way of closing it (either button, Escape or the close box) ends
/// the modal run. Main thread only.
class KVWelcomeWindowController : public QDialog
{
    Q_OBJECT
public:
    static constexpr int featureCount = 4;

    explicit KVWelcomeWindowController(QWidget *parent = nullptr);

    QLabel *lblTitle() const { return m_lblTitle; }
    /// Title and paragraph of feature `index` (0 to 3).
    QLabel *lblFeatureTitle(int index) const { return m_lblFeatureTitles.at(index); }
    QLabel *lblFeatureInfo(int index) const { return m_lblFeatureInfos.at(index); }
    QPushButton *btnGetStarted() const { return m_btnGetStarted; }
    QPushButton *btnCompleteFeatureList() const { return m_btnCompleteFeatureList; }

    /// The link's title: the localised link text followed by " →".
    static QString linkTitle();

public Q_SLOTS:
    /// Closes the window.
    void btnGetStartedAction();
    /// Opens the feature-list page in the browser, then closes the window.
    void btnCompleteFeatureListAction();

private:
    void buildWindow();
    void windowDidLoad();

    QLabel *m_lblTitle = nullptr;
    std::array<QLabel *, featureCount> m_lblFeatureTitles {};
    std::array<QLabel *, featureCount> m_lblFeatureInfos {};
    QPushButton *m_btnGetStarted = nullptr;
    QPushButton *m_btnCompleteFeatureList = nullptr;
};
