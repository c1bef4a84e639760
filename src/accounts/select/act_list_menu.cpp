/*
 * Builds the pop-up menu of an account list, keeps its Include Sold and View choices in the ini
 * settings, and turns keys into the same commands the menu runs. BuildActListMenu must come first,
 * since the other functions use the item pointers it fills in. LoadActListMenuSettings then
 * completes the captions and restores the choices, and the save reads them back from the check
 * marks, which are the only place they are held. The group functions decide whether a format or
 * class belongs to a Show Only choice. What a command does to the list is left to the functions
 * passed in.
 */
#include "accounts/select/act_list_menu.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/format_classes.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/ini_settings.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace mv {

// The groups overlap: group 5 is group 4 with broker cash added, and both take sold securities. A
// group number outside 1 to 10 matches nothing.
bool FormatGroupMatch(int group, qint16 ft) {
    switch (group) {
    case 1:
        return IsStockFt(ft);
    case 2:
        return IsBondFt(ft);
    case 3:
        return IsMutualFundFt(ft);
    case 4:
        return IsSoldSecurityFt(ft) || IsSecurityFt(ft);
    case 5:
        return IsBrokerCashFt(ft) || IsSoldSecurityFt(ft) || IsSecurityFt(ft);
    case 6:
        return IsOtherInvFt(ft);
    case 7:
        return IsLongTermInvFt(ft);
    case 8:
        return IsInvestmentFt(ft);
    case 9:
        return IsPrivEquityFMVFt(ft);
    case 10:
        return IsPrivEquityFt(ft);
    default:
        return false;
    }
}

bool ClassGroupMatch(int group, const QString& className) {
    // The class is compared by its name, so the text must be exactly what ClassNamebyNo gives.
    // Class numbers start at 0 here, while the Show Only class items start at 1: group 2 accepts
    // the names of classes 0, 1 and 2.
    auto in = [&](std::initializer_list<int> classes) {
        for (int c : classes)
            if (className == ClassNamebyNo(qint16(c))) return true;
        return false;
    };
    switch (group) {
    case 1:
        return in({0, 1});
    case 2:
        return in({0, 1, 2});
    case 3:
        return in({3, 4});
    default:
        return false;
    }
}

int ActListMenuItems::ViewChoice() const {
    for (int i = 1; i <= 3; ++i)
        if (mnuViewActive[size_t(i)]->isChecked()) return i;
    return 1;
}

bool ActListMenuItems::CheckView(int item) {
    if (item < 1 || item > 3) return false;
    // Both states are set on all three items, which keeps exactly one checked. Qt flips a
    // checkable item when it is clicked; disabling the chosen one stops a second click from
    // leaving the menu with no view checked.
    for (int i = 1; i <= 3; ++i) {
        mnuViewActive[size_t(i)]->setChecked(i == item);
        mnuViewActive[size_t(i)]->setEnabled(i != item);
    }
    return true;
}

void BuildActListMenu(QWidget* owner, ActListMenuItems& m, const ActListMenuLayout& layout,
                      const ActListCommands& cmd) {
    auto add = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    // The command is copied into the connection, so changing the command set after the build has
    // no effect on the menu. The owner is the connection's context, so the connection ends when
    // the owner is destroyed. An empty command would throw when its item is chosen.
    auto on = [owner](QAction* a, const std::function<void()>& run) {
        QObject::connect(a, &QAction::triggered, owner, [run] { run(); });
    };
    auto separator = [&](QMenu* menu) {
        if (layout.separators) menu->addSeparator();
    };
    m.mnuPopup = new QMenu(QStringLiteral("PopUp"), owner);
    m.mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    m.mnuFind = add(m.mnuPopup, QStringLiteral("mnuFind"), QStringLiteral("&Find...\tCtrl+F"));
    on(m.mnuFind, [f = cmd.find] { f(false); });
    m.mnuFindNext = add(m.mnuPopup, QStringLiteral("mnuFindNext"), QStringLiteral("Find &Next\tF3"));
    on(m.mnuFindNext, [f = cmd.find] { f(true); });
    m.mnuRefresh = add(m.mnuPopup, QStringLiteral("mnuRefresh"), QStringLiteral("Refresh\tF5"));
    on(m.mnuRefresh, cmd.refresh);
    separator(m.mnuPopup);
    m.mnuSort = m.mnuPopup->addMenu(QStringLiteral("&Sort"));
    m.mnuSort->setObjectName(QStringLiteral("mnuSort"));
    m.mnuHide = m.mnuPopup->addMenu(QStringLiteral("Hi&de"));
    m.mnuHide->setObjectName(QStringLiteral("mnuHide"));
    const int cols = int(layout.columnCaptions.size());
    // Both vectors get one entry a column, and UpdateActListMenuChecks relies on their equal
    // length when it walks them with one index.
    m.mnuSortCol.assign(size_t(cols), nullptr);
    m.mnuHideCol.assign(size_t(cols), nullptr);
    for (int i = 0; i < cols; ++i) {
        const QString& caption = layout.columnCaptions[i];
        QAction* sort = add(m.mnuSort, QStringLiteral("mnuSortCol_%1").arg(i), caption);
        // Qt flips this check at each click whether or not the grid was sorted; the checks are
        // right again once UpdateActListMenuChecks has read the grid.
        sort->setCheckable(true);
        on(sort, [f = cmd.sortColumn, i] { f(i); });
        QAction* hide = add(m.mnuHide, QStringLiteral("mnuHideCol_%1").arg(i), caption);
        hide->setCheckable(true);
        on(hide, [f = cmd.hideColumn, i] { f(i); });
        m.mnuSortCol[size_t(i)] = sort;
        m.mnuHideCol[size_t(i)] = hide;
    }
    separator(m.mnuHide);
    m.mnuHideReset = add(m.mnuHide, QStringLiteral("mnuHideReset"), QStringLiteral("&Reset"));
    on(m.mnuHideReset, cmd.resetColumns);
    separator(m.mnuHide);
    m.mnuHideShowAll = add(m.mnuHide, QStringLiteral("mnuHideShowAll"), QStringLiteral("Show All"));
    on(m.mnuHideShowAll, cmd.showAllColumns);
    separator(m.mnuPopup);

    QMenu* only = m.mnushowonlymenu = m.mnuPopup->addMenu(QStringLiteral("Show &Only"));
    only->setObjectName(QStringLiteral("mnushowonlymenu"));
    m.mnuShowOnlyAll = add(only, QStringLiteral("mnuShowOnlyAll"), QStringLiteral("All &Classes"));
    on(m.mnuShowOnlyAll, cmd.showAllClasses);
    separator(only);
    // The empty first entry lets the item number serve as the index.
    const char* classes[] = {"", "&Assets", "&Liabilities", "E&quities", "&Income", "&Expenses"};
    for (int k = 1; k <= 5; ++k) {
        m.mnuShowOnlyClass[size_t(k)] =
            add(only, QStringLiteral("mnuShowOnlyClass_%1").arg(k), QString::fromLatin1(classes[k]));
        on(m.mnuShowOnlyClass[size_t(k)], [f = cmd.showOnlyClass, k] { f(k); });
    }
    // A doubled ampersand shows as one, and a single one marks the access key. The text after the
    // tab is only displayed: it registers no shortcut, and ActListFilterKey does the work for
    // these keys.
    const char* groups[] = {"", "Assets && Lia&bilities\tCtrl+B", "Assets, Liabilities && Eq&uities\tCtrl+U",
                            "I&ncome && Expenses\tCtrl+N"};
    // With classGroups at 2 the third pointer stays null, so code that touches mnuShowClasses[3]
    // must check it first.
    for (int g = 1; g <= layout.classGroups && g <= 3; ++g) {
        m.mnuShowClasses[size_t(g)] =
            add(only, QStringLiteral("mnuShowClasses_%1").arg(g), QString::fromLatin1(groups[g]));
        on(m.mnuShowClasses[size_t(g)], [f = cmd.showClassGroup, g] { f(g); });
    }
    separator(only);
    const char* formats[] = {"",
                             "Stoc&ks\tCtrl+K",
                             "Bon&ds\tCtrl+D",
                             "&Mutual Funds\tCtrl+M",
                             "&Securities\tCtrl+S",
                             "Securities + Broker Cas&h",
                             "&Other Investments\tCtrl+O",
                             "Long-&Term Investments\tCtrl+T",
                             "In&vestments\tCtrl+V",
                             "P&rivate Equity - FMV",
                             "&Private Equity"};
    // Items 5, 9 and 10 name no Ctrl key, and ActListFilterKey has none for them either.
    for (int f = 1; f <= 10; ++f) {
        m.mnuShowFormats[size_t(f)] =
            add(only, QStringLiteral("mnuShowFormats_%1").arg(f), QString::fromLatin1(formats[f]));
        on(m.mnuShowFormats[size_t(f)], [run = cmd.showFormatGroup, f] { run(f); });
    }
    separator(only);
    m.mnuIncludeSold = add(only, QStringLiteral("mnuIncludeSold"), QStringLiteral("&+ Include Sold"));
    m.mnuIncludeSold->setCheckable(true);
    m.mnuIncludeSold->setChecked(true);
    // The check is toggled by the command itself, so that keys and the menu act alike.
    QAction* sold = m.mnuIncludeSold;
    on(sold, [sold, f = cmd.toggleIncludeSold] {
        // Qt has already flipped the check when triggered arrives, so it is flipped back before
        // the command flips it for good. From checked, the click unchecks it, this line checks it
        // again, and the command leaves it unchecked.
        sold->setChecked(!sold->isChecked());
        f();
    });

    m.mnuView = m.mnuPopup->addMenu(QStringLiteral("&View"));
    m.mnuView->setObjectName(QStringLiteral("mnuView"));
    const char* views[] = {"", "Active Accounts Only For &Current Year",
                           "&Inactive Accounts Only For Current Year", "&All Accounts For All Years"};
    for (int i = 1; i <= 3; ++i) {
        m.mnuViewActive[size_t(i)] =
            add(m.mnuView, QStringLiteral("mnuViewActive_%1").arg(i), QString::fromLatin1(views[i]));
        m.mnuViewActive[size_t(i)]->setCheckable(true);
        on(m.mnuViewActive[size_t(i)], [f = cmd.chooseView, i] { f(i); });
    }
    // Gives ViewChoice a checked item before any settings are loaded. The item is not yet
    // disabled; CheckView does that.
    m.mnuViewActive[1]->setChecked(true);
    separator(m.mnuPopup);
    m.mnuExporttoExcel =
        add(m.mnuPopup, QStringLiteral("mnuExporttoExcel"), QStringLiteral("Export to E&xcel"));
    on(m.mnuExporttoExcel, cmd.exportList);
    m.mnuPrintList = add(m.mnuPopup, QStringLiteral("mnuPrintList"), QStringLiteral("Print &List"));
    on(m.mnuPrintList, cmd.printList);
    m.mnuPrintScreen = add(m.mnuPopup, QStringLiteral("mnuPrintScreen"), QStringLiteral("&Print Screen"));
    on(m.mnuPrintScreen, cmd.printScreen);
    separator(m.mnuPopup);
    m.mnuQualifier =
        add(m.mnuPopup, QStringLiteral("mnuQualifier"), QStringLiteral("Use &Qualifier...\tCtrl+Q"));
    on(m.mnuQualifier, cmd.qualifier);
    // Without a symbol choice mnuUseSymbol stays null and the useSymbol command may be left empty.
    if (layout.useSymbol) {
        m.mnuUseSymbol =
            add(m.mnuPopup, QStringLiteral("mnuUseSymbol"), QStringLiteral("Use S&ymbol...\tCtrl+Y"));
        on(m.mnuUseSymbol, cmd.useSymbol);
    }
}

void UpdateActListMenuChecks(ActListMenuItems& m, const std::function<bool(int)>& hidden,
                             const std::function<bool(int)>& sorted) {
    for (size_t c = 0; c < m.mnuHideCol.size(); ++c) {
        m.mnuHideCol[c]->setChecked(hidden(int(c)));
        m.mnuSortCol[c]->setChecked(sorted(int(c)));
    }
}

// Call this once for each menu built: the key texts are appended to the captions, so a second call
// would add them twice.
void LoadActListMenuSettings(ActListMenuItems& m, const QString& section,
                             const std::optional<bool>& soldDefault) {
    // Captions carry the keys of the Show Only items.
    for (int k = 1; k <= 5; ++k)
        m.mnuShowOnlyClass[size_t(k)]->setText(m.mnuShowOnlyClass[size_t(k)]->text() +
                                               QStringLiteral("\tCtrl+") + QString::number(k));
    m.mnuShowOnlyAll->setText(m.mnuShowOnlyAll->text() + QStringLiteral("\tCtrl+0"));
    m.mnuIncludeSold->setText(m.mnuIncludeSold->text() + QStringLiteral("\tCtrl++"));

    const QString sold = ReadQMWinIni(section, QStringLiteral("IncludeSold"));
    // The stored value wins, then the caller's default; with neither, the check stays as
    // BuildActListMenu set it, which is on.
    if (!sold.isEmpty())
        m.mnuIncludeSold->setChecked(BoolFromIni(sold));
    else if (soldDefault)
        m.mnuIncludeSold->setChecked(*soldDefault);

    const long view = ReadQMWinIniNum(section, QStringLiteral("ViewActive"), 1);
    // The range is tested on the long before it is narrowed to int. A stored 4 is passed on as 0,
    // CheckView refuses it, and the message shows the 4 while the checks stay as they were.
    if (!m.CheckView(view >= 1 && view <= 3 ? int(view) : 0))
        vb::MsgBox(QStringLiteral("Invalid ini settings for View Active") + vb::Str(int(view)), vb::vbOKOnly);
}

SettingsImage ActListMenuSettingsImage(const ActListMenuItems& m, const QString& section) {
    return {{section, QStringLiteral("IncludeSold"), IniFromBool(m.mnuIncludeSold->isChecked() ? 1 : 0)},
            {section, QStringLiteral("ViewActive"), QString::number(m.ViewChoice())}};
}

void SaveActListMenuSettings(const ActListMenuItems& m, const QString& section) {
    // Writing from the same image that callers can compare keeps the keys and value formats of
    // both in step.
    for (const SettingValue& v : ActListMenuSettingsImage(m, section))
        WriteQMWinIni(v.section, v.key, v.value);
}

// Only the key code arrives here, so the caller must have made sure that Ctrl is down; otherwise
// plain letters would filter the list.
bool ActListFilterKey(int key, const ActListCommands& cmd) {
    switch (key) {
    case 'B':
        cmd.showClassGroup(1);
        return true;
    case 'U':
        cmd.showClassGroup(2);
        return true;
    case 'N':
        cmd.showClassGroup(3);
        return true;
    case 'K':
        cmd.showFormatGroup(1);
        return true;
    case 'D':
        cmd.showFormatGroup(2);
        return true;
    case 'M':
        cmd.showFormatGroup(3);
        return true;
    case 'S':
        cmd.showFormatGroup(4);
        return true;
    case 'O':
        cmd.showFormatGroup(6);
        return true;
    case 'T':
        cmd.showFormatGroup(7);
        return true;
    case 'V':
        cmd.showFormatGroup(8);
        return true;
    case '0':
    case 96: // keypad 0
        cmd.showAllClasses();
        return true;
    case 107: // keypad plus
        cmd.toggleIncludeSold();
        return true;
    default:
        break;
    }
    // The digit gives the class item directly: '3' less '0' is 3, and keypad 3, code 99, less 96
    // is also 3.
    if (key >= '1' && key <= '5') {
        cmd.showOnlyClass(key - '0');
        return true;
    }
    if (key >= 97 && key <= 101) { // keypad 1 to 5
        cmd.showOnlyClass(key - 96);
        return true;
    }
    return false;
}

int ActListKeyCodeOf(const QKeyEvent* e) {
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Keypad 7 becomes 96 + 7 = 103. With Num Lock off the keypad sends navigation keys instead of
    // digits, which fall through to the general mapping.
    if (keypad && e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) return 96 + (e->key() - Qt::Key_0);
    // The plus of the main keyboard gets the keypad's code as well, so either one toggles Include
    // Sold.
    if (e->key() == Qt::Key_Plus) return 107;
    if (e->key() == Qt::Key_Menu) return 93;
    return vb::VirtualKeyOf(e->key());
}

} // namespace mv
