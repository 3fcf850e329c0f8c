#pragma once

#include "app/KVMenuCommand.h"
#include "app/KVMenuValidation.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
#include <QMenuBar>

namespace platform {
class FontRegistry;
}

/// What the main menu needs of the application: the state its validation reads, and the
/// performer of its commands.
class KVMenuCommandHost
{
public:
    virtual ~KVMenuCommandHost() = default;
    virtual KVMenuState menuState() = 0;
    virtual void performMenuCommand(KVMenuCommand command) = 0;
    /// Whether the application can perform the command at all; an item of a command it cannot
    /// perform (yet) stays disabled.
    virtual bool providesCommand(KVMenuCommand) const { return true; }
};

/// The main menu: the application's menu (titled with its name), File, Format, View and Help,
/// each item bound to one command, titled with the last part of its key in the "MainMenu" table
/// until the launch localises the bar.
///
/// Each menu is validated as it opens: items are enabled, checked and titled as the validation
/// says. Shortcuts stay live while the menus are closed, and a command that arrives that way is
/// validated again before it runs, so a shortcut never does what the menu would not offer.
/// Main thread.
class KVMainMenu : public QObject
{
    Q_OBJECT
public:
    KVMainMenu(QMenuBar *menuBar, KVMenuCommandHost &host, const platform::FontRegistry &fonts);

    QMenuBar *menuBar() const { return m_menuBar; }
    QAction *action(KVMenuCommand command) const { return m_actions.value(command); }
    /// The separator above the release notes; hidden with them.
    QAction *separatorHelpMenuItem() const { return m_separatorHelpMenuItem; }

    /// The item's state as the validation gives it now, applied to the item; an item of no
    /// command is enabled. Titles are looked up in the "MainMenu" table.
    bool validateMenuItem(QAction *item);
    /// Validates every item.
    void validateAll();
    /// Gives every item the title and check mark of its validation, and leaves it enabled, so its
    /// shortcut stays live (after the launch's localisation, and after changes the open menus
    /// would not show).
    void refreshTitles();
    /// Runs the command when its validation allows it now; false when it did not run.
    bool perform(KVMenuCommand command);

private:
    QMenu *addMenu(const QString &title);
    QAction *addItem(QMenu *menu, const QString &title, KVMenuCommand command,
        const QList<QKeySequence> &shortcuts = {}, bool checkable = false);
    void build();
    /// Items stay enabled while their menu is closed, so their shortcuts reach `perform`.
    void enableAllItems(QMenu *menu);

    QPointer<QMenuBar> m_menuBar;
    KVMenuCommandHost &m_host;
    const platform::FontRegistry &m_fonts;
    QHash<KVMenuCommand, QAction *> m_actions;
    QAction *m_separatorHelpMenuItem = nullptr;
};
