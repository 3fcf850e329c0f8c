/*
 * Builds the menu bar from a fixed list of items. Each QAction stores its command as an int in a
 * dynamic property, and m_actions maps each command to its action. When a menu opens, every action
 * in it is validated against the host's menu state. When the menu closes, all its items are
 * re-enabled, so shortcuts keep firing while menus are closed. Every trigger goes through perform,
 * which validates the command again before the host runs it.
 */
#include "app/KVMainMenu.h"

#include "controls/KVControlStyle.h"
#include "model/Localizer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The property validateMenuItem reads back; actions without it, such as separators, are left as
// they are.
const char *const commandProperty = "korvaneMenuCommand";
// The table in which titleKey values from validation are looked up.
const QString menuTable = QStringLiteral("MainMenu");

QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

} // namespace

// Parented to the bar, so this object is deleted along with the bar.
KVMainMenu::KVMainMenu(QMenuBar *menuBar, KVMenuCommandHost &host, const platform::FontRegistry &fonts)
    : QObject(menuBar)
    , m_menuBar(menuBar)
    , m_host(host)
    , m_fonts(fonts)
{
    m_menuBar->setPalette(KVControlStyle::darkMenuPalette(m_menuBar->palette()));
    m_menuBar->setAutoFillBackground(true);
    build();
}

QMenu *KVMainMenu::addMenu(const QString &title)
{
    QMenu *menu = m_menuBar->addMenu(title);
    // The popups take the bar's palette, so the open menus match the bar.
    menu->setAttribute(Qt::WA_WindowPropagation);
    // Every action in the opening menu is validated, separators included; a separator has no
    // command, so nothing changes on it.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction *item : menu->actions())
            validateMenuItem(item);
    });
    // Re-enabling on close keeps the items' shortcuts able to reach perform even when the last
    // validation disabled them.
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { enableAllItems(menu); });
    return menu;
}

QAction *KVMainMenu::addItem(QMenu *menu, const QString &title, KVMenuCommand command,
    const QList<QKeySequence> &shortcuts, bool checkable)
{
    QAction *item = menu->addAction(title);
    // Stored as an int and turned back into a KVMenuCommand with toInt in validateMenuItem.
    item->setProperty(commandProperty, int(command));
    // The Localizer's walk validates the items the application handles.
    item->setProperty("korvaneHandledByApplication", true);
    item->setShortcuts(shortcuts);
    item->setCheckable(checkable);
    // Keyed by command, so a second item with the same command would replace the first one in the
    // hash.
    m_actions.insert(command, item);
    // Clicks and shortcuts both arrive here, so both are validated again in perform.
    connect(item, &QAction::triggered, this, [this, command] { perform(command); });
    return item;
}

void KVMainMenu::build()
{
    using C = KVMenuCommand;
    // "Apple" is the application menu's title; the Localizer shows the application's name there.
    QMenu *application = addMenu(QStringLiteral("Apple"));
    addItem(application, QStringLiteral("About-appName"), C::showAbout);
    application->addSeparator();
    addItem(application, QStringLiteral("Check for Updates…"), C::checkForUpdates);
    application->addSeparator();
    // Checkable; its mark comes from the validation's sendStatistics field.
    addItem(application, QStringLiteral("Send Usage Statistics"), C::toggleSendStatistics, {}, true);
    addItem(application, QStringLiteral("Reset Dialog Warnings"), C::resetAllDialogWarnings);
    application->addSeparator();
    QAction *quit =
        addItem(application, QStringLiteral("Quit-appName"), C::quit, {keys(Qt::CTRL | Qt::Key_Q)});
    // QuitRole lets Qt move the item into a platform's native application menu.
    quit->setMenuRole(QAction::QuitRole);

    QMenu *file = addMenu(QStringLiteral("File"));
    addItem(file, QStringLiteral("Import…"), C::import, {keys(Qt::CTRL | Qt::Key_O)});
    file->addSeparator();
    addItem(file, QStringLiteral("Save Preset"), C::saveCurrentPreset, {keys(Qt::CTRL | Qt::Key_S)});
    addItem(file, QStringLiteral("Save Preset As…"), C::saveCurrentPresetAs,
        {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    addItem(file, QStringLiteral("Rename Preset…"), C::renameCurrentPreset);
    addItem(file, QStringLiteral("Delete Preset…"), C::deleteCurrentPreset);
    file->addSeparator();
    // Both Return and the keypad Enter start the batch.
    addItem(file, QStringLiteral("Start"), C::start,
        {keys(Qt::CTRL | Qt::Key_Return), keys(Qt::CTRL | Qt::Key_Enter)});
    file->addSeparator();
    addItem(file, QStringLiteral("Show in File Manager"), C::showInFinder,
        {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    addItem(file, QStringLiteral("Delete"), C::deleteSelected, {keys(Qt::CTRL | Qt::Key_Delete)});
    addItem(file, QStringLiteral("Delete All…"), C::deleteAll, {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)});

    QMenu *format = addMenu(QStringLiteral("Format"));
    addItem(format, QStringLiteral("Show Fonts"), C::showFonts, {keys(Qt::CTRL | Qt::Key_T)});
    format->addSeparator();
    addItem(format, QStringLiteral("Bold"), C::bold, {keys(Qt::CTRL | Qt::Key_B)}, true);
    addItem(format, QStringLiteral("Italic"), C::italic, {keys(Qt::CTRL | Qt::Key_I)}, true);
    addItem(format, QStringLiteral("Underline"), C::underline, {keys(Qt::CTRL | Qt::Key_U)}, true);
    format->addSeparator();
    addItem(format, QStringLiteral("Bigger"), C::bigger,
        {keys(Qt::CTRL | Qt::Key_Plus), keys(Qt::CTRL | Qt::Key_Equal)});
    addItem(format, QStringLiteral("Smaller"), C::smaller, {keys(Qt::CTRL | Qt::Key_Minus)});
    format->addSeparator();
    addItem(format, QStringLiteral("Show Colors"), C::showColors, {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});

    QMenu *view = addMenu(QStringLiteral("View"));
    addItem(view, QStringLiteral("Hide Sidebar"), C::toggleSidebar, {keys(Qt::CTRL | Qt::ALT | Qt::Key_S)});

    QMenu *help = addMenu(QStringLiteral("Help"));
    addItem(help, QStringLiteral("Help-appName"), C::showHelp, {keys(Qt::Key_F1)});
    addItem(help, QStringLiteral("Home Page-appName"), C::openHomePage);
    help->addSeparator();
    addItem(help, QStringLiteral("Welcome-appName"), C::welcome);
    addItem(help, QStringLiteral("Quick Tour"), C::watermarkQuickTour);
    help->addSeparator();
    addItem(help, QStringLiteral("Send Feedback…"), C::sendFeedback);
    // Kept so validateMenuItem can hide it together with Release Notes.
    m_separatorHelpMenuItem = help->addSeparator();
    addItem(help, QStringLiteral("Release Notes"), C::releaseNotes);
    // Called last, once every item exists, so each one gets its validated title and is then left
    // enabled.
    refreshTitles();
}

bool KVMainMenu::validateMenuItem(QAction *item)
{
    if (!item)
        return false;
    const QVariant command = item->property(commandProperty);
    if (!command.isValid())
        return true;
    const auto menuCommand = KVMenuCommand(command.toInt());
    const KVMenuItemState state = validateMenuCommand(menuCommand, m_host.menuState(), m_fonts);
    // The item is enabled only when both the validation and the host allow the command.
    const bool enabled = state.enabled && m_host.providesCommand(menuCommand);
    item->setEnabled(enabled);
    // Without a check state from validation, the item's current mark is left unchanged.
    if (state.checked)
        item->setChecked(*state.checked);
    if (state.titleKey)
        item->setText(Localizer::localizedStringForKey(*state.titleKey, menuTable));
    item->setVisible(!state.hidden);
    // The separator follows the Release Notes' hidden state; with the validation as written, both
    // stay hidden.
    if (menuCommand == KVMenuCommand::releaseNotes && m_separatorHelpMenuItem)
        m_separatorHelpMenuItem->setVisible(!state.hidden);
    return enabled;
}

void KVMainMenu::validateAll()
{
    for (QAction *item : std::as_const(m_actions))
        validateMenuItem(item);
}

void KVMainMenu::refreshTitles()
{
    validateAll();
    // Bar actions without a submenu give null, which enableAllItems ignores.
    for (QAction *menu : m_menuBar->actions())
        enableAllItems(menu->menu());
}

bool KVMainMenu::perform(KVMenuCommand command)
{
    // The same two checks as validateMenuItem, so a shortcut never runs a command the open menu
    // would show disabled.
    if (!m_host.providesCommand(command)
        || !validateMenuCommand(command, m_host.menuState(), m_fonts).enabled)
        return false;
    m_host.performMenuCommand(command);
    return true;
}

void KVMainMenu::enableAllItems(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *item : menu->actions()) {
        // Separators are never enabled.
        if (!item->isSeparator())
            item->setEnabled(true);
    }
}
