/*
 * Builds and runs a modal, four-tab options dialog for imported transactions. Opening it loads the
 * stored options into module-level option variables, copies them to the controls and builds a
 * payee tree; saving copies the controls back, stores them, applies them to the transaction rows
 * and may rerun matching. A changed flag, set by user edits and cleared by a successful save,
 * drives the Apply button and the question asked on closing. Payees typed in the combo box are
 * checked against the last accepted text before they reach the tree. Calls that need other windows
 * or data can be replaced through a shared set of service functions.
 */
#include "options/windows/frmMVTrnOptions.h"

#include "accounts/chartwin/frmCOASel.h"
#include "accounts/select/special_accounts.h"
#include "engine/core/engine_hooks.h"
#include "engine/holdings/master_securities.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/record/trn_matching.h"
#include "options/trn_options.h"
#include "platform/desktop/commit_point.h"
#include "platform/msgbox/msgbox.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "shell/window_parts.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/list_box.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kCaption = QStringLiteral("Maravel Transaction Options");
// Pixel sizes come from integer division by this: 9100 / 15 gives 606 and 8000 / 15 gives 533.
constexpr int kTwips = 15; // per pixel at 96 dpi

// The combo whose drop-down opens the payee list instead of its own list.
class PayCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called instead of opening the combo's own list. While it is empty the drop-down arrow does
    // nothing, because showPopup never falls back to the base class.
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown) onDropDown();
    }
};

// The qualifier list: built once per entity and run of the program.
QualifierList& QualList() {
    // One list shared by all instances of the window. FillQualifiers decides when it is stale, and
    // ForgetQualifiers empties it.
    static QualifierList list;
    return list;
}

// Returns the upper-case access letter of a caption, or an empty string if it has none. A doubled
// ampersand is a literal one and is stepped over, so "A && &B" gives "B". The bound i + 1 means an
// ampersand at the very end is ignored.
QString LetterAfterAmp(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.mid(i + 1, 1).toUpper();
    }
    return QString();
}

// The node images: "line" or "payee", and "open" while the node is selected.
QIcon NodeIcon(const QString& name) {
    QStyle* s = QApplication::style();
    QIcon icon = name == QLatin1String("payee") ? s->standardIcon(QStyle::SP_DialogApplyButton)
                                                : s->standardIcon(QStyle::SP_FileIcon);
    const QIcon open = s->standardIcon(QStyle::SP_DirOpenIcon);
    // Adding the open picture under the Selected mode lets Qt swap the image when the node is
    // selected, so no code has to follow the selection. Each size is copied because an icon picks
    // its pixmap per size.
    for (const QSize& size : open.availableSizes()) icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

void SetBold(QWidget* w, bool bold) {
    if (!w) return;
    QFont f = w->font();
    // Returning early when the weight is already right avoids a needless font change, which would
    // make Qt lay the widget out again.
    if (f.bold() == bold) return;
    f.setBold(bold);
    w->setFont(f);
}

// The frame around a control: its caption is shown bold while the control has the focus.
QGroupBox* FrameOf(QWidget* w) {
    // Walks up from the parent, so a group box passed in gives the box around it and not itself.
    // Controls outside a group box, such as the bottom row of buttons, give null.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* box = qobject_cast<QGroupBox*>(p)) return box;
    return nullptr;
}

// Used by ApplyRights when no changeRight function has been set in Rights(). NoPermission answers
// the opposite question, hence the negation.
bool DefaultChangeRight() {
    return !NoPermission(CurUserChangeCol(), ProgramRightId());
}
bool DefaultDeleteRight() {
    return !NoPermission(CurUserDeleteCol(), ProgramRightId());
}

// One element of a control array, made with its caption and named "<array>_<index>"; an
// empty tip sets none.
template <typename Control>
Control* NewArrayControl(const char* array, int index, const char* caption, const char* tip, QWidget* parent) {
    auto* control = new Control(QString::fromLatin1(caption), parent);
    control->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(index));
    // The tip is dereferenced, so it must be an empty string and not null when there is none.
    if (*tip) control->setToolTip(QString::fromLatin1(tip));
    return control;
}

// One caption and tip of an option button (no tip: an empty one).
struct OptionDef {
    const char* caption;
    const char* tip;
};

// Makes options[first], options[first + 1], ... from defs, named "<name>_<index>", in frame;
// each goes into layout where one is given.
template <std::size_t N>
void BuildOptions(std::array<QRadioButton*, N>& options, const char* name, int first,
                  std::initializer_list<OptionDef> defs, QWidget* frame, QBoxLayout* layout) {
    // Numbering begins at first, so groups that start at 1 leave slot 0 unfilled, and loops over
    // those arrays test for null. There is no bounds check: first plus the number of defs must not
    // exceed N. Giving the buttons the same frame as parent is what makes them exclude one
    // another.
    int i = first;
    for (const OptionDef& d : defs) {
        auto* option = NewArrayControl<QRadioButton>(name, i, d.caption, d.tip, frame);
        if (layout) layout->addWidget(option);
        options[size_t(i++)] = option;
    }
}

// A label named as the window's code knows it.
QLabel* NewLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Turns a row text of the match-day lists into a number of days. "45 days" loses its last five
// characters and gives 45, "Unlimited Days" gives 9999, and text it doesn't recognise gives 0, the
// same as an exact date. The texts must stay identical to those made in FillLists.
int MatchDayCount(const QString& entry) {
    if (entry == QLatin1String("0 - Exact Date")) return 0;
    if (entry == QLatin1String("1 day")) return 1;
    if (entry == QLatin1String("Unlimited Days")) return 9999;
    if (entry.endsWith(QLatin1String(" days"))) return entry.chopped(5).toInt();
    return 0;
}

// A single set for the whole program, handed out by reference so that callers can fill it in. The
// functions in it may be empty, so each use tests first and then falls back to a built-in call or
// does nothing.
frmMVTrnOptions::ServicesSet& frmMVTrnOptions::Services() {
    static ServicesSet services;
    return services;
}

// Works like Services(): an empty function here makes ApplyRights use the default permission
// check.
frmMVTrnOptions::RightsSet& frmMVTrnOptions::Rights() {
    static RightsSet rights;
    return rights;
}

frmMVTrnOptions::frmMVTrnOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMVTrnOptions"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowContextHelpButtonHint));
    // The controls must exist before Load, which writes to them without null checks.
    BuildControls();
    Load();
    // Registers TakeTypedPayee as a step to run before commands, so that a payee still sitting in
    // the box is either assigned or refused first.
    desk::StateTakeStep(this, [this] { return TakeTypedPayee(); });
}

frmMVTrnOptions::~frmMVTrnOptions() = default;

// ---------------------------------------------------------------- controls

QFrame* frmMVTrnOptions::NewPage(int index) {
    // The page has no parent yet; addTab takes it over. The index must equal the tab position,
    // because TabChanged uses it to find the page to enable.
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("fraMVTrnOpt_%1").arg(index));
    fraMVTrnOpt[size_t(index)] = page;
    return page;
}

QWidget* frmMVTrnOptions::BuildGeneralPage() {
    QFrame* page = NewPage(0);
    auto* grid = new QGridLayout(page);
    lblBrokerageActNum = NewLabel("lblBrokerageActNum", QString(), page);
    SetBold(lblBrokerageActNum, true);
    grid->addWidget(lblBrokerageActNum, 0, 0, 1, 2);

    auto* acctButtons = new QVBoxLayout;
    // The buttons and check boxes were made earlier with the dialog as parent. Placing them in
    // this page's layouts reparents them, which is why BuildControls creates them before any page
    // is built.
    for (int i : {9, 8, 10}) acctButtons->addWidget(cmdMVTrnOpt[size_t(i)]);
    auto* gainButtons = new QVBoxLayout;
    for (int i : {5, 6, 7}) gainButtons->addWidget(cmdMVTrnOpt[size_t(i)]);
    grid->addLayout(acctButtons, 1, 0);
    grid->addLayout(gainButtons, 1, 1);

    fraPostMonth = NewGroupBox("fraPostMonth", QStringLiteral("Month to Post Transactions"), page);
    auto* pm = new QVBoxLayout(fraPostMonth);
    BuildOptions(optPostMonth, "optPostMonth", 1,
                 {{"Month Selected", "Use month selected to determine month to post transactions"},
                  {"Date of &Transaction", "Use date of transaction to set month to post transaction"}},
                 fraPostMonth, pm);
    fraStatus = NewGroupBox("fraStatus", QStringLiteral("Status"), page);
    auto* st = new QVBoxLayout(fraStatus);
    BuildOptions(optStatus, "optStatus", 0,
                 {{"&Cleared", "Post new transactions as cleared"},
                  {"&Outstanding", "Post new transactions as outstanding"}},
                 fraStatus, st);
    grid->addWidget(fraPostMonth, 2, 0);
    grid->addWidget(fraStatus, 2, 1);

    fraMatchDays = NewGroupBox("fraMatchDays", QStringLiteral("&# Days to Match Date"), page);
    auto* md = new QHBoxLayout(fraMatchDays);
    for (int i = 0; i <= 1; ++i) {
        cboMatchDays[size_t(i)] = new QComboBox(fraMatchDays);
        cboMatchDays[size_t(i)]->setObjectName(QStringLiteral("cboMatchDays_%1").arg(i));
        cboMatchDays[size_t(i)]->setToolTip(QStringLiteral("Set numbers of days to match dates"));
        cboMatchDays[size_t(i)]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    lblForChecks = NewLabel("lblForChecks", QStringLiteral("For Checks:"), fraMatchDays);
    // Box 0 holds the days for ordinary transactions and box 1 those for checks, so the label
    // between them belongs to the second box.
    md->addWidget(cboMatchDays[0]);
    md->addWidget(lblForChecks);
    md->addWidget(cboMatchDays[1]);
    md->addStretch();
    grid->addWidget(fraMatchDays, 3, 0, 1, 2);

    fraMemos = NewGroupBox("fraMemos", QStringLiteral("Memos"), page);
    auto* mm = new QGridLayout(fraMemos);
    mm->addWidget(chkMVTrnOpt[1], 0, 0);
    mm->addWidget(chkMVTrnOpt[8], 0, 1);
    mm->addWidget(chkMVTrnOpt[2], 1, 0);
    lblMemos = NewLabel("lblMemos", QStringLiteral("N&umber of Memos:"), fraMemos);
    cboMemos = new QComboBox(fraMemos);
    cboMemos->setObjectName(QStringLiteral("cboMemos"));
    cboMemos->setToolTip(QStringLiteral("Number of memo lines"));
    lblMemos->setBuddy(cboMemos);
    auto* memoRow = new QHBoxLayout;
    memoRow->addWidget(lblMemos);
    memoRow->addWidget(cboMemos);
    memoRow->addStretch();
    mm->addLayout(memoRow, 1, 1);
    grid->addWidget(fraMemos, 4, 0, 1, 2);
    grid->addWidget(chkMVTrnOpt[6], 5, 0, 1, 2);
    grid->addWidget(chkMVTrnOpt[3], 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* frmMVTrnOptions::BuildSecuritiesPage() {
    QFrame* page = NewPage(1);
    auto* grid = new QGridLayout(page);
    fraSelect = NewGroupBox("fraSelect", QStringLiteral("Select Security"), page);
    auto* sel = new QVBoxLayout(fraSelect);
    // The button numbers 1 to 5 are the stored SelectAccount values, so the order of these entries
    // must not change.
    BuildOptions(optSelect, "optSelect", 1,
                 {{"&1 - FIFO (First in First Out)", "Sort by purchase date, most recent first"},
                  {"&2 - LIFO (Last in First Out) ", "Sort by purchase date, oldest first"},
                  {"&3 - Min Gain", "Sort by cost per share, highest first"},
                  {"&4 - Max Gain", "Sort by cost per share, lowest first"},
                  {"&5 - Number of Shares", "Sort by number of shares, fewest first"}},
                 fraSelect, sel);
    grid->addWidget(fraSelect, 0, 0, 2, 1);
    grid->addWidget(chkMVTrnOpt[5], 0, 1);
    grid->addWidget(chkMVTrnOpt[9], 1, 1, Qt::AlignTop);

    fraCreateName = NewGroupBox("fraCreateName", QStringLiteral("Create Security Name"), page);
    auto* cn = new QGridLayout(fraCreateName);
    cn->addWidget(chkMVTrnOpt[7], 0, 0);
    cn->addWidget(chkMVTrnOpt[10], 0, 1);
    cn->addWidget(chkMVTrnOpt[11], 1, 0);
    cn->addWidget(chkMVTrnOpt[12], 1, 1);
    cboAcctQual = new QComboBox(fraCreateName);
    cboAcctQual->setObjectName(QStringLiteral("cboAcctQual"));
    cboAcctQual->setEditable(true);
    cboAcctQual->setInsertPolicy(QComboBox::NoInsert);
    // A completer could replace the user's spelling with that of a similar list entry.
    cboAcctQual->setCompleter(nullptr); // the typed qualifier is stored as typed
    cboAcctQual->setToolTip(QStringLiteral("Select account qualifier to use for creating new security account names"));
    auto* qualRow = new QHBoxLayout;
    qualRow->addWidget(chkMVTrnOpt[13]);
    qualRow->addWidget(cboAcctQual, 1);
    cn->addLayout(qualRow, 2, 0, 1, 2);
    lblExample = NewLabel("lblExample", QString(), fraCreateName);
    cn->addWidget(lblExample, 3, 0, 1, 2);
    grid->addWidget(fraCreateName, 2, 0, 1, 2);
    grid->addWidget(chkMVTrnOpt[14], 3, 0, 1, 2);

    fraAddSectoCOA = NewGroupBox("fraAddSectoCOA", QStringLiteral("Add Security to COA"), page);
    auto* ac = new QGridLayout(fraAddSectoCOA);
    BuildOptions(optAddSectoCOA, "optAddSectoCOA", 1,
                 {{"Pro&mpt to Add", ""}, {"Un&classified Asset", ""}, {"&Use Chart of Accounts Category:", ""}},
                 fraAddSectoCOA, nullptr);
    // BuildOptions got no layout here, because the third option has to share its grid row with the
    // chart selection button.
    for (int i = 1; i <= 3; ++i) ac->addWidget(optAddSectoCOA[size_t(i)], i - 1, 0);
    ac->addWidget(cmdMVTrnOpt[13], 2, 1);
    lblAddSectoCOACatName = NewLabel("lblAddSectoCOACatName", QString(), fraAddSectoCOA);
    ac->addWidget(lblAddSectoCOACatName, 3, 0, 1, 2);
    grid->addWidget(fraAddSectoCOA, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* frmMVTrnOptions::BuildRememberPage() {
    QFrame* page = NewPage(2);
    auto* col = new QVBoxLayout(page);
    fraStripDigits = NewGroupBox("fraStripDigits", QStringLiteral("Remember Payee/Payor"), page);
    (new QVBoxLayout(fraStripDigits))->addWidget(chkMVTrnOpt[4]);
    fraRememberBy = NewGroupBox("fraRememberBy", QStringLiteral("Remember Payee/Payor in &Transaction by"), page);
    auto* rb = new QVBoxLayout(fraRememberBy);
    // The captions are left blank because Load sets them.
    BuildOptions(optRememberBy, "optRememberBy", 1,
                 {{"", "Remember Payee by Name in Transaction"}, {"", "Remember Payee by Name+Comment in Transaction"}},
                 fraRememberBy, rb);
    col->addWidget(fraStripDigits);
    col->addWidget(fraRememberBy);
    col->addStretch();
    return page;
}

QWidget* frmMVTrnOptions::BuildAssignPage() {
    QFrame* page = NewPage(3);
    auto* row = new QHBoxLayout(page);
    tvwMVTrnOpt = new QTreeWidget(page);
    tvwMVTrnOpt->setObjectName(QStringLiteral("tvwMVTrnOpt"));
    tvwMVTrnOpt->setHeaderHidden(true);
    tvwMVTrnOpt->setEditTriggers(QAbstractItemView::NoEditTriggers); // node texts cannot be edited
    // Stops the tree's own context menu handling; eventFilter opens the pop-up itself on a right
    // click or the Menu key.
    tvwMVTrnOpt->setContextMenuPolicy(Qt::NoContextMenu);
    tvwMVTrnOpt->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With the column sized to its contents and not stretched, long node texts can be scrolled
    // into view sideways and are not cut off.
    tvwMVTrnOpt->header()->setStretchLastSection(false);
    row->addWidget(tvwMVTrnOpt, 1);

    fraPay = NewGroupBox("fraPay", QStringLiteral("Payee/Payor Assignment"), page);
    auto* pay = new QVBoxLayout(fraPay);
    lblAssign = NewLabel("lblAssign", QStringLiteral("Assign the payee/payor for:"), fraPay);
    lblPay = NewLabel("lblPay", QString(), fraPay);
    SetBold(lblPay, true);
    lblPay->setWordWrap(true);
    lblSamePay = NewLabel("lblSamePay", QStringLiteral("Same Payee/Payor all Securities"), fraPay);
    lblExisting = NewLabel("lblExisting", QStringLiteral("&Use Existing Payee/Payor"), fraPay);
    auto* combo = new PayCombo(fraPay);
    // The combo never fills a list of its own. Its arrow leads to the same payee selection as the
    // List button and Alt+L.
    combo->onDropDown = [this] { PickPayeeForNode(); };
    cboPay = combo;
    cboPay->setObjectName(QStringLiteral("cboPay"));
    cboPay->setEditable(true);
    cboPay->setInsertPolicy(QComboBox::NoInsert);
    lblExisting->setBuddy(cboPay);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdMVTrnOpt[11]);
    buttons->addStretch();
    buttons->addWidget(cmdMVTrnOpt[12]);
    for (QWidget* w : {static_cast<QWidget*>(lblAssign), static_cast<QWidget*>(lblPay),
                       static_cast<QWidget*>(lblSamePay), static_cast<QWidget*>(lblExisting),
                       static_cast<QWidget*>(cboPay)})
        pay->addWidget(w);
    pay->addLayout(buttons);
    pay->addStretch();
    row->addWidget(fraPay, 1);

    mnuPUtvw = new QMenu(this);
    mnuPUtvw->setObjectName(QStringLiteral("mnuPUtvw"));
    // The positions matter: ShowTreePopupMenu enables these items by index, and BuildTreeItems
    // adds the shortcut texts to items 2 and 3.
    const char* items[] = {"Expand(&+)", "Collapse(&-)", "E&xpand All", "&Collapse All"};
    for (int i = 0; i < 4; ++i) {
        mnuPUtvwItem[size_t(i)] = mnuPUtvw->addAction(QString::fromLatin1(items[i]));
        mnuPUtvwItem[size_t(i)]->setObjectName(QStringLiteral("mnuPUtvw_%1").arg(i));
    }
    connect(mnuPUtvwItem[0], &QAction::triggered, this, [this] { ExpandSelectedNode(); });
    connect(mnuPUtvwItem[1], &QAction::triggered, this, [this] { CollapseSelectedNode(); });
    connect(mnuPUtvwItem[2], &QAction::triggered, this, [this] { ExpandAllBelow(); });
    connect(mnuPUtvwItem[3], &QAction::triggered, this, [this] { CollapseAllBelow(); });
    return page;
}

void frmMVTrnOptions::BuildControls() {
    // One element of a control array: its index, caption and tip (empty: none).
    struct ControlDef {
        int index;
        const char* caption;
        const char* tip;
    };
    // Indexes start at 1, so slot 0 of the array stays unused. Buttons 8 to 10 get their captions
    // in Load.
    const ControlDef buttons[] = {
        {1, "O&K", "Save settings and exit"},
        {2, "Cancel", ""},
        {3, "&Apply", "Save settings"},
        {4, "&Help", ""},
        {5, "Short-term Capital Gains...", "Set the active Short-term Capital Gains account"},
        {6, "&Long-term Capital Gains...", "Set the active Long-term Capital Gains account"},
        {7, "Unreali&zed Gains/Losses...", "Set the active Unrealized Gains/Losses account"},
        {8, "", "Edit the current brokerage account number"},
        {9, "", "Displayed a list of used brokerage account numbers"},
        {10, "", "Delete a used brokerage account number"},
        {11, "&Clear", "Save settings and exit"},
        {12, "&List", "Save settings and exit"},
        {13, "Chart of Accounts Selection...", ""},
    };
    for (const ControlDef& b : buttons)
        cmdMVTrnOpt[size_t(b.index)] =
            NewCommandButton(this, QStringLiteral("cmdMVTrnOpt"), b.index, b.caption, *b.tip ? b.tip : nullptr);
    const ControlDef checks[] = {
        {1, "&Memos from Comments", "Add comment to memo"},
        {2, "Memos &from Symbols", "Add symbol to memo"},
        {3, "Re&name Transaction File after Posting", "After posting transactions, rename broker transaction file"},
        {4, "Strip &Numbers and Dates", "Remove digits from name used to remember payee"},
        {5, "Add S&ymbol/CUSIP to Symbol File", "Add symbols to symbol file for new purchases when transaction is posted"},
        {6, "Automatically Post &Investment Transaction",
         "Post completed buy & sell investment transactions after leaving the transaction"},
        {7, "Russell &Investments (tm) Name",
         "Automatically create account name for security with Russell investments name"},
        {8, "Memos from Name", "Add name to memo"},
        {9, "Updat&e Price/share", "Update the price per share and evaluation date from this investment transaction"},
        {10, "Sym&bol/CUSIP", "Automatically create account name for security with symbo/CUSIP"},
        {11, "&Date", "Automatically create account name for security with date acquired"},
        {12, "Qua&ntity", "Automatically create account name for security with quantity"},
        {13, "&Qualifier:", "Automatically create account name for security with qualifier"},
        {14, "Auto-&fill Security Names", ""},
    };
    for (const ControlDef& c : checks)
        chkMVTrnOpt[size_t(c.index)] = NewArrayControl<QCheckBox>("chkMVTrnOpt", c.index, c.caption, c.tip, this);

    tabMVTrnOpt = new QTabWidget(this);
    tabMVTrnOpt->setObjectName(QStringLiteral("tabMVTrnOpt"));
    // The tabs are added in the order of the page indexes 0 to 3, which TabChanged relies on.
    tabMVTrnOpt->addTab(BuildGeneralPage(), QStringLiteral("&General"));
    tabMVTrnOpt->addTab(BuildSecuritiesPage(), QStringLiteral("&Securities"));
    tabMVTrnOpt->addTab(BuildRememberPage(), QStringLiteral("&Remember Payee"));
    tabMVTrnOpt->addTab(BuildAssignPage(), QStringLiteral("Assign &Payee"));
    // Runs after all four pages are built, since it dereferences each slot.
    for (QFrame* f : fraMVTrnOpt) f->setFrameShape(QFrame::NoFrame);

    imgMVTrnOpt[0] = new QLabel(this);
    imgMVTrnOpt[0]->setObjectName(QStringLiteral("imgMVTrnOpt_0"));
    imgMVTrnOpt[0]->setEnabled(false);
    imgMVTrnOpt[0]->setPixmap(windowIcon().pixmap(32, 32));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(imgMVTrnOpt[0]);
    bottom->addStretch();
    for (int i : {1, 2, 3, 4}) bottom->addWidget(cmdMVTrnOpt[size_t(i)]);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(tabMVTrnOpt, 1);
    main->addLayout(bottom);
    // The minimum works out at 586 by 493 pixels and the opening size at 606 by 533.
    setMinimumSize(9100 / kTwips - 20, 8000 / kTwips - 40);
    resize(9100 / kTwips, 8000 / kTwips);

    // Commands.
    connect(cmdMVTrnOpt[1], &QPushButton::clicked, this, [this] { OKCommand(); });
    connect(cmdMVTrnOpt[2], &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdMVTrnOpt[3], &QPushButton::clicked, this, [this] { SaveOptions(); });
    connect(cmdMVTrnOpt[4], &QPushButton::clicked, this, [this] { HelpCommand(); });
    for (int i : {5, 6, 7})
        connect(cmdMVTrnOpt[size_t(i)], &QPushButton::clicked, this, [this, i] { GainAccountCommand(i); });
    connect(cmdMVTrnOpt[8], &QPushButton::clicked, this, [this] { EditCommand(); });
    connect(cmdMVTrnOpt[9], &QPushButton::clicked, this, [this] { ListCommand(); });
    connect(cmdMVTrnOpt[10], &QPushButton::clicked, this, [this] { DeleteCommand(); });
    connect(cmdMVTrnOpt[11], &QPushButton::clicked, this, [this] {
        // Focus goes to the box first, so that eventFilter notes the old text before the blank
        // replaces it.
        cboPay->setFocus();
        cboPay->setEditText(QStringLiteral(" "));
        AssignPayeeToNode(0, QStringLiteral(" "));
    });
    connect(cmdMVTrnOpt[12], &QPushButton::clicked, this, [this] {
        cboPay->setFocus();
        PickPayeeForNode();
    });
    connect(cmdMVTrnOpt[13], &QPushButton::clicked, this, [this] { ChartCategoryCommand(); });

    // Edits set the changed flag.
    for (int i = 1; i <= 14; ++i) {
        // The clicked signal comes from the user and not from setChecked, so filling the controls
        // in Load or ShowStoredOptions does not mark the options as changed.
        connect(chkMVTrnOpt[size_t(i)], &QCheckBox::clicked, this, [this, i] {
            if (i == 1 || i == 2 || i == 8) RefreshMemoEnabled();
            // Boxes 7 and 10 to 13 are the parts of a created security name, so each of them
            // alters the example text.
            if (i == 7 || (i >= 10 && i <= 13)) {
                RefreshQualEnabled();
                RefreshExample();
            }
            SetChanged();
        });
    }
    // Gathers the option buttons that need nothing more than the changed flag. The optAddSectoCOA
    // group is left out because its clicks also control the chart button.
    std::vector<QRadioButton*> options;
    for (auto* o : optPostMonth) if (o) options.push_back(o);
    for (auto* o : optStatus) if (o) options.push_back(o);
    for (auto* o : optSelect) if (o) options.push_back(o);
    for (auto* o : optRememberBy) if (o) options.push_back(o);
    for (QRadioButton* o : options) connect(o, &QRadioButton::clicked, this, [this] { SetChanged(); });
    for (int i = 1; i <= 3; ++i)
        connect(optAddSectoCOA[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            // The button has to be enabled before it can take the focus further down.
            RefreshChartButton();
            SetChanged();
            if (i == 3 && m_loaded && cmdMVTrnOpt[13]->isEnabled()) cmdMVTrnOpt[13]->setFocus();
        });
    for (QComboBox* c : {cboMatchDays[0], cboMatchDays[1], cboMemos})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { SetChanged(); });
    connect(cboAcctQual, qOverload<int>(&QComboBox::activated), this, [this] { SetChanged(); });
    connect(cboAcctQual, &QComboBox::editTextChanged, this, [this] {
        // This signal also fires when code sets the text, so it counts as an edit only after
        // loading and while the box has the focus.
        if (m_loaded && cboAcctQual->hasFocus()) SetChanged();
    });
    connect(tabMVTrnOpt, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });

    // The tree.
    connect(tvwMVTrnOpt, &QTreeWidget::currentItemChanged, this, [this] { ShowNodeAssignment(); });
    // Clicking the node that is already current raises no currentItemChanged, so the click is
    // handled too and shows the stored payee again.
    connect(tvwMVTrnOpt, &QTreeWidget::itemClicked, this, [this] { ShowNodeAssignment(); });
    tvwMVTrnOpt->installEventFilter(this);
    // Key presses arrive at the tree but mouse presses at its viewport, so the filter is needed on
    // both.
    tvwMVTrnOpt->viewport()->installEventFilter(this);
    cboPay->installEventFilter(this);
    cboAcctQual->installEventFilter(this);
    // An editable combo and its inner line edit are separate objects, and eventFilter treats
    // events from either as belonging to the box.
    if (cboPay->lineEdit()) cboPay->lineEdit()->installEventFilter(this);
    if (cboAcctQual->lineEdit()) cboAcctQual->lineEdit()->installEventFilter(this);
    for (QPushButton* b : cmdMVTrnOpt) if (b) b->installEventFilter(this);
    for (QCheckBox* c : chkMVTrnOpt) if (c) c->installEventFilter(this);
    for (QRadioButton* o : options) o->installEventFilter(this);
    for (QRadioButton* o : optAddSectoCOA) if (o) o->installEventFilter(this);
    lblMemos->installEventFilter(this);
    for (QComboBox* c : {cboMatchDays[0], cboMatchDays[1], cboMemos}) c->installEventFilter(this);
}

// ---------------------------------------------------------------- load

void frmMVTrnOptions::ApplyRights() {
    const auto& r = Rights();
    m_changeRight = r.changeRight ? r.changeRight() : DefaultChangeRight();
    const bool deleteRight = r.deleteRight ? r.deleteRight() : DefaultDeleteRight();
    if (!m_changeRight) {
        // Cancel, Help and the account list stay usable without the change right. Button 10 is
        // missing from this list because it depends on the separate delete right.
        for (int i : {1, 3, 8, 5, 6, 7, 11, 12, 13}) cmdMVTrnOpt[size_t(i)]->setEnabled(false);
        for (QWidget* w : {static_cast<QWidget*>(cboPay), static_cast<QWidget*>(cboMemos),
                           static_cast<QWidget*>(lblMemos), static_cast<QWidget*>(cboMatchDays[0]),
                           static_cast<QWidget*>(cboMatchDays[1]), static_cast<QWidget*>(cboAcctQual)})
            w->setEnabled(false);
        for (QCheckBox* c : chkMVTrnOpt) if (c) c->setEnabled(false);
        for (auto* o : optStatus) if (o) o->setEnabled(false);
        for (auto* o : optRememberBy) if (o) o->setEnabled(false);
        for (auto* o : optPostMonth) if (o) o->setEnabled(false);
        for (auto* o : optSelect) if (o) o->setEnabled(false);
        for (auto* o : optAddSectoCOA) if (o) o->setEnabled(false);
    }
    if (!deleteRight) cmdMVTrnOpt[10]->setEnabled(false);
}

// Fills the window from the stored options. The order matters: rights first, then the option
// variables, then the list rows, then the values that select those rows. The changed flag is
// cleared last, so nothing done during filling counts as an edit.
void frmMVTrnOptions::Load() {
    m_loaded = false;
    ApplyRights();
    setWindowTitle(kCaption);
    const QString number = QStringLiteral("Brokerage Account Number");
    cmdMVTrnOpt[8]->setText(QStringLiteral("&Edit ") + number + QStringLiteral("..."));
    cmdMVTrnOpt[9]->setText(QStringLiteral("List &") + number + QStringLiteral("..."));
    cmdMVTrnOpt[10]->setText(QStringLiteral("&Delete ") + number + QStringLiteral("..."));
    optRememberBy[1]->setText(QStringLiteral("Tic&ker"));
    optRememberBy[2]->setText(QStringLiteral("Ticker and Co&mment"));
    const auto& s = Services();
    const bool secDB = s.secDBAvailable ? s.secDBAvailable() : SecDBAvailable();
    // Comes after ApplyRights because it sets the state outright, and so has to include the change
    // right again.
    chkMVTrnOpt[7]->setEnabled(secDB && m_changeRight);
    LoadFormPosition(kCaption, this, false, true);
    LoadTrnOptions(GetBrokerAcctNo());
    FillLists();
    // These are defaults: OptionsToControls leaves both groups alone when the stored number is out
    // of range, and without them no button might be checked.
    optSelect[1]->setChecked(true);
    optAddSectoCOA[1]->setChecked(true);
    OptionsToControls();
    FillQualifiers();
    RefreshExample();
    RefreshChartButton();
    RefreshBrokerLabel();
    BuildTreeItems();
    tabMVTrnOpt->setCurrentIndex(0);
    // Called directly because setCurrentIndex raises no signal when tab 0 is already current, and
    // the other pages would then stay enabled.
    TabChanged(0);
    if (s.refreshPayIdxIfChanged) s.refreshPayIdxIfChanged();
    m_changed = false;
    cmdMVTrnOpt[3]->setEnabled(false);
    m_loaded = true;
}

// Builds the rows so that the row number equals the value as far as possible: row 7 is "7 days" or
// "7 lines", and memo row 0 means unlimited. OptionsToControls and ControlsToOptions depend on
// this, so a row must not be inserted in the middle.
void frmMVTrnOptions::FillLists() {
    QStringList days{QStringLiteral("0 - Exact Date"), QStringLiteral("1 day")};
    for (int d = 2; d <= 30; ++d) days << QString::number(d) + QStringLiteral(" days");
    cboMatchDays[0]->clear();
    cboMatchDays[0]->addItems(days);
    // From row 31 on, the row number is no longer the day count: rows 31 to 37 hold 45 to 360 days
    // and row 38 is unlimited.
    for (int d : {45, 60, 90, 120, 180, 270, 360}) days << QString::number(d) + QStringLiteral(" days");
    days << QStringLiteral("Unlimited Days");
    cboMatchDays[1]->clear();
    cboMatchDays[1]->addItems(days);
    cboMatchDays[1]->setCurrentIndex(0);
    QStringList memos{QStringLiteral("Unlimited"), QStringLiteral("1 line")};
    for (int n = 2; n <= 9; ++n) memos << QString::number(n) + QStringLiteral(" lines");
    cboMemos->clear();
    cboMemos->addItems(memos);
    cboMemos->setCurrentIndex(0);
}

// Copies the option variables to the controls, replacing values out of range by the first choice
// or leaving the present one. It also resets the baselines m_memoFlags and m_matchIndex, against
// which SaveOptions detects changes.
void frmMVTrnOptions::OptionsToControls() {
    const TrnOptions& o = TrnOptionVars();
    optStatus[o.Status == QLatin1String("O") ? 1 : 0]->setChecked(true);
    if (o.SelectAccount >= 1 && o.SelectAccount <= 5) optSelect[size_t(o.SelectAccount)]->setChecked(true);
    optPostMonth[o.PostMonth == 2 ? 2 : 1]->setChecked(true);
    const std::pair<int, bool> flags[] = {
        {1, o.MemosfromComments}, {8, o.MemosfromName},        {2, o.MemosfromSymbols},    {3, o.RenameFile},
        {5, o.AddNewSymbol},      {9, o.UpdatePrice},          {6, o.AutoPostInvTrans},    {7, o.CreateSecNameOnly},
        {10, o.CreateSecNameSymbol}, {11, o.CreateSecNameDate}, {12, o.CreateSecNameQty}, {13, o.CreateSecNameQual},
        {14, o.AutoFillSecName},  {4, o.StripDigits}};
    for (const auto& [index, on] : flags) chkMVTrnOpt[size_t(index)]->setChecked(on);
    // The order comments, name, symbols must match the array that SaveOptions compares with it.
    m_memoFlags = {o.MemosfromComments, o.MemosfromName, o.MemosfromSymbols};
    cboMemos->setCurrentIndex(o.NumberofMemos >= 0 && o.NumberofMemos <= 9 ? o.NumberofMemos : 0);
    cboMatchDays[0]->setCurrentIndex(o.NumberofMatchDays >= 0 && o.NumberofMatchDays <= 30 ? o.NumberofMatchDays : 0);
    int checks = 0;
    if (o.NumberofMatchDaysforChecks >= 0 && o.NumberofMatchDaysforChecks <= 30) {
        checks = o.NumberofMatchDaysforChecks;
    } else {
        // Above 30 the row is searched by its text. A stored 90 is found at row 33 and 9999 at row
        // 38; a count that has no row, such as 75, falls back to row 0.
        for (int i = 31; i < cboMatchDays[1]->count(); ++i)
            if (MatchDayCount(cboMatchDays[1]->itemText(i)) == o.NumberofMatchDaysforChecks) {
                checks = i;
                break;
            }
    }
    cboMatchDays[1]->setCurrentIndex(checks);
    m_matchIndex = {cboMatchDays[0]->currentIndex(), cboMatchDays[1]->currentIndex()};
    if (o.AddSectoCOA >= 1 && o.AddSectoCOA <= 3) optAddSectoCOA[size_t(o.AddSectoCOA)]->setChecked(true);
    lblAddSectoCOACatName->setText(EscapeAmpersand(o.AddSectoCOACatName));
    optRememberBy[o.RememberBy == 2 ? 2 : 1]->setChecked(true);
    RefreshMemoEnabled();
    RefreshQualEnabled();
}

// Copies the controls to the option variables through the Let functions; storing them is left to
// SaveOptions.
void frmMVTrnOptions::ControlsToOptions() {
    // The stored status is the access letter of the caption: "&Cleared" gives "C" and
    // "&Outstanding" gives "O". Moving the ampersand in either caption would therefore change the
    // stored value, and OptionsToControls recognises only "O" as outstanding.
    LetStatus(optStatus[1]->isChecked() ? LetterAfterAmp(optStatus[1]->text()) : LetterAfterAmp(optStatus[0]->text()));
    for (int i = 1; i <= 5; ++i)
        if (optSelect[size_t(i)]->isChecked()) LetSelectAccount(short(i));
    LetPostMonth(optPostMonth[2]->isChecked() ? 2 : 1);
    auto on = [this](int i) { return chkMVTrnOpt[size_t(i)]->checkState() == Qt::Checked; };
    LetMemosfromComments(on(1));
    LetMemosfromName(on(8));
    LetMemosfromSymbols(on(2));
    LetRenameFile(on(3));
    LetAddNewSymbol(on(5));
    LetUpdatePrice(on(9));
    LetAutoPostInvTrans(on(6));
    LetCreateSecNameOnly(on(7));
    LetCreateSecNameSymbol(on(10));
    LetCreateSecNameDate(on(11));
    LetCreateSecNameQty(on(12));
    LetCreateSecNameQual(on(13));
    LetAutoFillSecName(on(14));
    LetStripDigits(on(4));
    LetNumberofMemos(short(cboMemos->currentIndex()));
    // For ordinary transactions the row number is itself the number of days, 0 to 30.
    LetNumberofMatchDays(short(cboMatchDays[0]->currentIndex()));
    // The list for checks has rows where number and days differ, so the text is converted: row 33,
    // "90 days", is stored as 90.
    LetNumberofMatchDaysforChecks(short(MatchDayCount(cboMatchDays[1]->currentText())));
    LetSecNameQual(cboAcctQual->currentText());
    for (int i = 1; i <= 3; ++i)
        if (optAddSectoCOA[size_t(i)]->isChecked()) LetAddSectoCOA(short(i));
    LetRememberBy(optRememberBy[2]->isChecked() ? 2 : 1);
}

void frmMVTrnOptions::ShowStoredOptions() {
    // The match days are compared with the ones this window filled, so that matching follows
    // the days now in force.
    const std::array<int, 2> filled = m_matchIndex;
    // Setting the qualifier text can raise the changed flag while that box has the focus, so the
    // flag is kept and put back. Refreshing the display is not an edit.
    const bool changed = m_changed;
    OptionsToControls();
    cboAcctQual->setEditText(GetSecNameQual());
    RefreshExample();
    RefreshChartButton();
    m_matchIndex = filled;
    m_changed = changed;
    cmdMVTrnOpt[3]->setEnabled(m_changed && m_changeRight);
}

void frmMVTrnOptions::ForgetQualifiers() {
    // Replacing the list also resets its entity and shown marks, so the next FillQualifiers reads
    // the qualifiers again.
    QualList() = QualifierList();
}

void frmMVTrnOptions::FillQualifiers() {
    // Built the first time the window opens for an entity, then reused in this run.
    QualifierList& list = QualList();
    if (const auto& qualifiers = Services().accountQualifiers) {
        // A supplied function is asked on every opening, so its result is never taken from an
        // earlier run.
        list = QualifierList();
        for (const QString& q : qualifiers()) list.Items.push_back(q);
    } else if (list.ForEntity != EntityName || !list.DialogShown) {
        list = QualifierList();
        LoadAcctQualifierList(list);
        // Marked only after loading, so that the entity and the shown mark describe the list just
        // read.
        list.ForEntity = EntityName;
        list.DialogShown = 1;
    }
    cboAcctQual->clear();
    QStringList items;
    for (const QString& item : list.Items)
        if (!item.isEmpty() && !items.contains(item)) items << item;
    items.sort(Qt::CaseInsensitive);
    cboAcctQual->addItems(items);
    // Set last because clearing and filling the list also alters the text in the box.
    cboAcctQual->setEditText(GetSecNameQual());
}

// Shows the parts of a created security name in a fixed order. With boxes 7, 10 and 13 checked the
// text is "Example: Name Symbol/Qualifier"; the qualifier is joined by a slash and the other parts
// by spaces.
void frmMVTrnOptions::RefreshExample() {
    QString text = QStringLiteral("Example:");
    if (chkMVTrnOpt[7]->isChecked()) text += QStringLiteral(" Name");
    if (chkMVTrnOpt[10]->isChecked()) text += QStringLiteral(" Symbol");
    if (chkMVTrnOpt[11]->isChecked()) text += QStringLiteral(" mm-dd-yyyy");
    if (chkMVTrnOpt[12]->isChecked()) text += QStringLiteral(" 999");
    if (chkMVTrnOpt[13]->isChecked()) text += QStringLiteral("/Qualifier");
    lblExample->setText(text);
}

void frmMVTrnOptions::RefreshQualEnabled() {
    cboAcctQual->setEnabled(chkMVTrnOpt[13]->isChecked() && m_changeRight);
}

// The number of memo lines has a meaning only while at least one source of memos is checked.
void frmMVTrnOptions::RefreshMemoEnabled() {
    const bool on = (chkMVTrnOpt[1]->isChecked() || chkMVTrnOpt[8]->isChecked() || chkMVTrnOpt[2]->isChecked()) &&
                    chkMVTrnOpt[2]->isEnabled();
    cboMemos->setEnabled(on);
    lblMemos->setEnabled(on);
}

void frmMVTrnOptions::RefreshChartButton() {
    // A category is needed only for option 3, so the button follows that option as well as the
    // change right.
    cmdMVTrnOpt[13]->setEnabled(optAddSectoCOA[3]->isChecked() && m_changeRight);
}

void frmMVTrnOptions::RefreshBrokerLabel() {
    lblBrokerageActNum->setText(QStringLiteral("Brokerage Account Number: ") + MaskedBrokerAcctNo());
}

void frmMVTrnOptions::TabChanged(int index) {
    // Pages out of sight are disabled so that their controls cannot answer to access keys, several
    // of which occur on more than one tab. A control disabled on its own account stays disabled
    // when its page is enabled again.
    for (int i = 0; i < 4; ++i) fraMVTrnOpt[size_t(i)]->setEnabled(i == index);
}

void frmMVTrnOptions::SetChanged() {
    m_changed = true;
    // Without the change right Apply stays disabled even when the flag is set.
    cmdMVTrnOpt[3]->setEnabled(m_changeRight);
}

// ---------------------------------------------------------------- tree

void frmMVTrnOptions::BuildTreeItems() {
    HourglassOn();
    const auto& isOFX = TrnEngineHooks().isOFXBroker;
    // Without the hook the broker counts as not OFX.
    const bool ofx = isOFX ? isOFX(GetBrokerId()) : false;
    {
        const ShownScope scope(m_shownPayees);
        m_shownPayees.Clear();
        m_tree.Build(ofx, ReadOptionsSectionEntries(),
                     [](const QString& key) { return GetRememberedPayee(key); });
        for (int i = 1; i <= m_tree.Count(); ++i)
            if (!m_tree.Node(i).key.isEmpty())
                ShowOptionKey(GetBrokerAcctNo(), m_tree.Node(i).key, m_tree.Node(i).stored);
    }
    tvwMVTrnOpt->clear();
    // One slot more than there are nodes, so m_items can be indexed by node number; slot 0 stays
    // null.
    m_items.assign(size_t(m_tree.Count()) + 1, nullptr);
    // Held in a std::function because the lambda calls itself. It has to reach every node from
    // node 1, since the loop after it uses each slot without a null test.
    std::function<void(int, QTreeWidgetItem*)> addChildren = [&](int index, QTreeWidgetItem* item) {
        for (int child : m_tree.DisplayChildren(index)) {
            auto* c = new QTreeWidgetItem(item, QStringList(m_tree.Node(child).text));
            // This index is the link from an item back to its model node; SelectedNode and
            // SetExpandedBelow read it.
            c->setData(0, Qt::UserRole, child);
            m_items[size_t(child)] = c;
            addChildren(child, c);
        }
    };
    auto* root = new QTreeWidgetItem(tvwMVTrnOpt, QStringList(m_tree.Node(1).text));
    root->setData(0, Qt::UserRole, 1);
    m_items[1] = root;
    addChildren(1, root);
    for (int i = 1; i <= m_tree.Count(); ++i) {
        if (i > 1) SetNodeImage(i);
        // Expanding waits until the items are complete, so each node has its children before its
        // state is set.
        m_items[size_t(i)]->setExpanded(m_tree.Node(i).expanded);
    }
    HourglassOff();
    SelectNode(2);
    // Called directly for the case where node 2 does not exist: SelectNode then does nothing and
    // raises no signal, and the payee frame has to be hidden.
    ShowNodeAssignment();
    // The tree's pop-up shortcuts.
    mnuPUtvwItem[2]->setText(QStringLiteral("E&xpand All\tCtrl+ +"));
    mnuPUtvwItem[3]->setText(QStringLiteral("&Collapse All\tCtrl+ -"));
}

QTreeWidgetItem* frmMVTrnOptions::NodeItem(int index) const {
    // Gives null for 0 and for numbers out of range, so callers can pass the result of
    // SelectedNode without checking it first.
    return index > 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

int frmMVTrnOptions::SelectedNode() const {
    QTreeWidgetItem* item = tvwMVTrnOpt->currentItem();
    // Returns 0 when nothing is selected, which no node uses.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void frmMVTrnOptions::SelectNode(int index) {
    if (QTreeWidgetItem* item = NodeItem(index)) tvwMVTrnOpt->setCurrentItem(item);
}

void frmMVTrnOptions::SetNodeImage(int index) {
    if (QTreeWidgetItem* item = NodeItem(index)) item->setIcon(0, NodeIcon(m_tree.ImageOf(index)));
}

void frmMVTrnOptions::ShowNodeAssignment() {
    const int index = SelectedNode();
    // The root stands for no single assignment, so the payee frame is hidden for it, as it is when
    // nothing is selected.
    if (index <= 0 || m_tree.Node(index).IsRoot()) {
        fraPay->setEnabled(false);
        fraPay->setVisible(false);
        return;
    }
    fraPay->setEnabled(true);
    fraPay->setVisible(true);
    lblPay->setText(m_tree.PathCaption(index));
    cboPay->setEditText(m_tree.Node(index).payee);
    // The shown text becomes the baseline together with the box. Otherwise PayLeft and
    // TakeTypedPayee would take the stored payee for newly typed text.
    m_payAtFocus = m_tree.Node(index).payee;
}

void frmMVTrnOptions::AssignPayeeToNode(long payeeNo, const QString& text) {
    cboPay->setEditText(text);
    const int index = SelectedNode();
    // Covers both no selection (0) and the root (1); the box shows the text but no node is
    // changed.
    if (index <= 1) return;
    m_tree.Assign(index, payeeNo, text);
    // Refreshed after the assignment because ImageOf reads the node's present state. m_payAtFocus
    // is left alone here: callers that want the text to count as accepted set it themselves.
    SetNodeImage(index);
    SetChanged();
}

void frmMVTrnOptions::PickPayeeForNode() {
    const int index = SelectedNode();
    if (index <= 1 || !m_changeRight || m_inPick) return;
    const auto& select = Services().selectPayeeList;
    if (!select) return;
    // The selection window takes the focus from the box. The flag keeps PayLeft and TakeTypedPayee
    // from judging a half-typed name meanwhile.
    m_inPick = true;
    long payNo = 0;
    QString display;
    const bool chosen = select(m_tree.Node(index).payeeNo, cboPay->currentText(), payNo, display);
    m_inPick = false;
    // Cancelling, or a result without a valid number, leaves the node and the typed text as they
    // were.
    if (!chosen || payNo < 1) return;
    AssignPayeeToNode(payNo, display);
    m_payAtFocus = display;
    if (cboPay->lineEdit()) cboPay->lineEdit()->selectAll();
}

// Decides what happens to typed text. A name the lookup finds is assigned in the spelling it
// returns, blanks clear the payee, and any other text is refused: the box goes back to the last
// accepted text and the result is false, which stops the command in progress. Without a findPayee
// service no name can be found, so only blanks are taken.
bool frmMVTrnOptions::AssignTypedPayee(const QString& text) {
    // Focus events raised during the work would lead back here through PayLeft; the nested call
    // reports success and leaves the decision to the outer one.
    if (m_inTyped) return true;
    m_inTyped = true;
    bool taken = true;
    QString display;
    const auto& find = Services().findPayee;
    const long found = find ? find(text, display) : 0;
    if (found > 0) {
        AssignPayeeToNode(0, display);
        m_payAtFocus = display;
    } else {
        QString trimmed = text;
        while (trimmed.endsWith(QLatin1Char(' '))) trimmed.chop(1);
        if (trimmed.isEmpty()) {
            AssignPayeeToNode(0, QString());
            m_payAtFocus.clear();
        } else {
            cboPay->setEditText(m_payAtFocus);
            taken = false;
        }
    }
    // Done while m_inTyped is still set, so the focus events it causes cannot start a second
    // check.
    cboPay->setFocus();
    m_inTyped = false;
    return taken;
}

void frmMVTrnOptions::ExpandSelectedNode() {
    if (QTreeWidgetItem* item = tvwMVTrnOpt->currentItem()) item->setExpanded(true);
}

void frmMVTrnOptions::CollapseSelectedNode() {
    if (QTreeWidgetItem* item = tvwMVTrnOpt->currentItem()) item->setExpanded(false);
}

// Works on the whole row of siblings that the given node belongs to, and then on the levels below.
// Callers pass the first child of an item to cover everything beneath it. Given the root, which
// has no parent, it does nothing.
void frmMVTrnOptions::SetExpandedBelow(int index, bool expanded) {
    QTreeWidgetItem* item = NodeItem(index);
    if (!item) return;
    QTreeWidgetItem* parent = item->parent();
    if (!parent) return;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* sibling = parent->child(i);
        if (sibling->childCount() == 0) continue;
        sibling->setExpanded(expanded);
        // The first child is enough to name the next level, because the call handles all of its
        // siblings.
        SetExpandedBelow(sibling->child(0)->data(0, Qt::UserRole).toInt(), expanded);
    }
}

void frmMVTrnOptions::ExpandAllBelow() {
    QTreeWidgetItem* item = tvwMVTrnOpt->currentItem();
    if (!item) {
        vb::MsgBox(QStringLiteral("No Item selected"));
        return;
    }
    HourglassOn();
    // Painting is held back so that the tree is drawn once at the end and not for each node.
    tvwMVTrnOpt->setUpdatesEnabled(false);
    // SetExpandedBelow starts with the children, so the item itself has to be expanded here.
    item->setExpanded(true);
    if (item->childCount() > 0) SetExpandedBelow(item->child(0)->data(0, Qt::UserRole).toInt(), true);
    tvwMVTrnOpt->scrollToItem(item);
    tvwMVTrnOpt->setUpdatesEnabled(true);
    HourglassOff();
}

void frmMVTrnOptions::CollapseAllBelow() {
    QTreeWidgetItem* item = tvwMVTrnOpt->currentItem();
    if (!item) return;
    HourglassOn();
    tvwMVTrnOpt->setUpdatesEnabled(false);
    item->setExpanded(false);
    if (item->childCount() > 0) SetExpandedBelow(item->child(0)->data(0, Qt::UserRole).toInt(), false);
    tvwMVTrnOpt->scrollToItem(item);
    // Collapsing from the root leaves the root open, so its first level remains visible. The root
    // is recognised by its text, as in ShowTreePopupMenu.
    if (item->text(0) == QLatin1String("Transactions")) item->setExpanded(true);
    tvwMVTrnOpt->setUpdatesEnabled(true);
    tvwMVTrnOpt->setFocus();
    HourglassOff();
}

// Sets which menu items fit the current node and then shows the menu at the mouse position. With
// popUp false only the states are refreshed.
void frmMVTrnOptions::ShowTreePopupMenu(bool popUp) {
    QTreeWidgetItem* item = tvwMVTrnOpt->currentItem();
    const bool children = item && item->childCount() > 0;
    const bool expanded = children && item->isExpanded();
    const bool root = item && item->text(0) == QLatin1String("Transactions");
    mnuPUtvwItem[0]->setEnabled(children && !expanded);
    mnuPUtvwItem[1]->setEnabled(expanded && !root);
    // Stays available on an expanded node too, since nodes further down may still be closed.
    mnuPUtvwItem[2]->setEnabled(children);
    mnuPUtvwItem[3]->setEnabled(expanded);
    if (popUp) mnuPUtvw->exec(QCursor::pos());
}

// ---------------------------------------------------------------- commands

bool frmMVTrnOptions::SaveOptions() {
    // Options are stored per brokerage account number, so nothing can be saved without one. Yes
    // opens the entry again; No and Cancel both abandon the save before any option is touched.
    while (GetBrokerAcctNo().isEmpty()) {
        EditBrokerAcctNo();
        RefreshBrokerLabel();
        if (!GetBrokerAcctNo().isEmpty()) break;
        const int answer = vb::MsgBox(QStringLiteral("Need to enter Brokerage Account Number in order to save options.") +
                                          QStringLiteral("\r\n\r\nEnter Brokerage Account Number?"),
                                      vb::vbYesNoCancel | vb::vbQuestion, ProgramTitle());
        if (answer != vb::vbYes) return false;
    }
    ControlsToOptions();
    TrnOptionsSaved saved;
    SaveTrnOptions(m_tree.NodePayeesToSave(), &m_shownPayees, &saved);
    // Read after saving, because the values in force may be those another copy stored and not the
    // ones in the controls.
    const std::array<bool, 3> memo = {GetMemosfromComments(), GetMemosfromName(), GetMemosfromSymbols()};
    const bool memoChanged = memo != m_memoFlags;
    m_memoFlags = memo;
    // Options another copy saved meanwhile stay, as the settings box said: the window shows them,
    // and the rows are brought in line with them below.
    if (saved.keptTheirs) ShowStoredOptions();
    const auto& s = Services();
    if (s.applyOptionsToRows)
        s.applyOptionsToRows(memoChanged);
    else
        ApplyOptionsToRows(memoChanged);
    // Matching is run again when either day list stands on another row than the one the window was
    // filled with. It follows the update of the rows, so it works on their new state.
    if (cboMatchDays[0]->currentIndex() != m_matchIndex[0] || cboMatchDays[1]->currentIndex() != m_matchIndex[1]) {
        if (s.matchTransactions)
            s.matchTransactions();
        else
            MatchTransactions(0);
    }
    // A write the file refused keeps the changes marked, so the user can try again.
    if (saved.failed) return false;
    m_tree.MarkSaved();
    m_changed = false;
    cmdMVTrnOpt[3]->setEnabled(false);
    return true;
}

bool frmMVTrnOptions::TakeTypedPayee() {
    // A payee typed into the box is the node's, whether or not the box still holds the focus;
    // one not taken (the box shows what it had again) stops the command.
    if (!cboPay || m_inPick || m_inTyped) return true;
    const QString typed = cboPay->currentText();
    // Text equal to the baseline was already accepted, so there is nothing to check.
    if (typed == m_payAtFocus) return true;
    return AssignTypedPayee(typed);
}

void frmMVTrnOptions::OKCommand() {
    // F3 comes here without a click of its own.
    if (!desk::TakeEditors(this)) return;
    // F3 gets here even when the OK button is disabled for lack of the change right, so the
    // button's state is tested as well.
    if (!cmdMVTrnOpt[1]->isEnabled()) return;
    // Option 3 without a category could not be carried out. The user is taken to the selection and
    // the window stays open, so OK has to be chosen again afterwards.
    if (optAddSectoCOA[3]->isChecked() && GetAddSectoCOAActCode() == 0) {
        AlertInfo(QStringLiteral("Select a category to add securities to the Chart of Accounts.\r\n") +
                  QStringLiteral("Use the Chart of Accounts Selection option to select a category."));
        ChartCategoryCommand();
        return;
    }
    // The result is not needed here: if a failed save leaves changes marked, close() leads to
    // CloseAllowed, which asks the user about them.
    SaveOptions();
    m_closing = true;
    close();
    m_closing = false;
}

void frmMVTrnOptions::GainAccountCommand(int index) {
    // Translates the button index into the account kind that the selection expects: 5 becomes 4, 6
    // stays 6 and 7 becomes 5.
    const int kind = index == 5 ? 4 : index == 6 ? 6 : 5;
    bool chosen = false;
    const QString title = CaptionText(cmdMVTrnOpt[size_t(index)]->text());
    if (const auto& select = Services().selectSpecialAct)
        select(kind, title, chosen);
    else
        SelectSpecialAct(kind, title, chosen);
    if (chosen) SetChanged();
    cmdMVTrnOpt[1]->setFocus();
}

void frmMVTrnOptions::EditCommand() {
    EditBrokerAcctNo();
    RefreshBrokerLabel();
}

void frmMVTrnOptions::ListCommand() {
    const QStringList known = KnownBrokerAcctNoList();
    const long count = long(known.size());
    // Both arrays are used from 1, with slot 0 empty. In items the heading takes position 0, so
    // the numbers in order point to the right entries there too.
    std::vector<QString> texts(size_t(count) + 1);
    std::vector<long> order(size_t(count) + 1);
    for (long i = 1; i <= count; ++i) {
        texts[size_t(i)] = known[int(i - 1)];
        order[size_t(i)] = i;
    }
    SortStrIndex(texts, order, count);
    QStringList items{QStringLiteral("Brokerage Account Numbers (") + QString::number(count) + QStringLiteral(")")};
    items << known;
    short width = short(LenMax(items, count) + 1), top = 0, bottom = 0;
    ShowListBox(items, order, count, 1, width, top, 0, bottom);
}

void frmMVTrnOptions::DeleteCommand() {
    const QString title = QStringLiteral("Delete Brokerage Account Number");
    const QString number = InputBrokerAcctNo(QString(), title);
    if (number.isEmpty()) return;
    // The second button, No, is the default, so pressing Enter by reflex removes nothing.
    const int answer = vb::MsgBox(QStringLiteral("Do you want to remove the Brokerage Account Number:\r\n     ") + number +
                                      QStringLiteral("\r\nfrom the list?"),
                                  vb::vbYesNoCancel | vb::vbQuestion | vb::vbDefaultButton2, title);
    if (answer != vb::vbYes) return;
    RemoveKnownBrokerAcctNo(number);
    // The stored options of that number go together with its list entry. This happens at once and
    // does not depend on Apply.
    DeleteOptionsSection(number);
}

void frmMVTrnOptions::ChartCategoryCommand() {
    const long old = GetAddSectoCOAActCode();
    QString name;
    const auto& choose = Services().chooseChartCategory;
    const long code = choose ? choose(old, name) : long(ChooseChartCategory(qint32(old), name, this));
    // Only a category actually chosen replaces the old one (a cancelled selection hands back
    // no code or the preset); choosing one is an edit like any other.
    if (code <= 0 || code == old) return;
    // Goes straight to the option variables, where OKCommand and CloseAllowed look for a category
    // code.
    LetAddSectoCOAActCode(code);
    LetAddSectoCOACatName(name);
    LookupAddSectoCOACat();
    // The name is read back after the lookup, so the label shows what the option now holds.
    lblAddSectoCOACatName->setText(EscapeAmpersand(GetAddSectoCOACatName()));
    SetChanged();
}

void frmMVTrnOptions::HelpCommand() {
    CallHelpForm(this);
    if (cmdMVTrnOpt[1]->isEnabled()) cmdMVTrnOpt[1]->setFocus();
}

// Asks about unsaved changes and tells closeEvent whether the window may go. Answer 1 saves, 2
// discards, and any other keeps the window open.
bool frmMVTrnOptions::CloseAllowed() {
    if (!m_changed) return true;
    const int answer = AlertYesNoCancel(QStringLiteral("Save changes before exiting?"));
    if (answer == 1) {
        if (optAddSectoCOA[3]->isChecked() && GetAddSectoCOAActCode() == 0) {
            OKCommand(); // shows the category message and stays open
            return false;
        }
        SaveOptions();
        // A save that did not succeed leaves the flag set, and the window then stays open so
        // nothing is lost.
        return !m_changed;
    }
    if (answer == 2) {
        // Cleared so that a second close event does not ask the same question again.
        m_changed = false;
        return true;
    }
    return false;
}

// Cancel and Escape go through close(), so that closeEvent can ask about unsaved changes; the base
// version would just hide the dialog.
void frmMVTrnOptions::reject() {
    close();
}

void frmMVTrnOptions::closeEvent(QCloseEvent* event) {
    if (!CloseAllowed()) {
        event->ignore();
        return;
    }
    SaveFormPosition(kCaption, this);
    event->accept();
    // Calls done() directly, because reject() is overridden to call close() and would lead back
    // here. The result is Rejected after OK as well, so it does not tell whether options were
    // saved.
    QDialog::done(QDialog::Rejected);
}

// ---------------------------------------------------------------- keys

void frmMVTrnOptions::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        HelpCommand();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        OKCommand();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A letter typed on a check box, a command button or a Status option acts as an access key of
// the command buttons: the first one (by index) whose caption has it after "&".
bool frmMVTrnOptions::AccessKey(QObject* watched, int key) {
    const bool source = qobject_cast<QCheckBox*>(watched) || qobject_cast<QPushButton*>(watched) ||
                        watched == optStatus[0] || watched == optStatus[1];
    // The key must fit in one UTF-16 unit to become a QChar below.
    if (!source || key <= 0 || key > 0xFFFF) return false;
    const QString letter = QString(QChar(key)).toUpper();
    if (!letter[0].isLetterOrNumber()) return false;
    for (int i = 1; i <= 13; ++i) {
        QPushButton* b = cmdMVTrnOpt[size_t(i)];
        // Buttons on a tab out of sight or disabled are passed over, so a letter shared by several
        // buttons reaches one that can be used now. Typing "a" on a check box, for example,
        // presses Apply once there is something to save.
        if (!b->isVisibleTo(this) || !b->isEnabled()) continue;
        if (LetterAfterAmp(b->text()) != letter) continue;
        b->setFocus();
        b->click();
        return true;
    }
    return false;
}

// Handles a key in the payee box. True means the key is used up; false lets the box process it as
// usual.
bool frmMVTrnOptions::PayKey(QKeyEvent* e) {
    QLineEdit* edit = cboPay->lineEdit();
    // With all the text selected a typed character replaces it, so the length limits below do not
    // apply.
    const bool allSelected = edit && edit->selectedText() == edit->text() && !edit->text().isEmpty();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_L:
        if (e->modifiers() & Qt::AltModifier) {
            PickPayeeForNode();
            return true;
        }
        break;
    case Qt::Key_Escape:
        // The first Escape brings back the last accepted text; only when there is nothing to undo
        // does it switch the selection. It is used up either way, so Escape in this box does not
        // close the window.
        if (cboPay->currentText() != m_payAtFocus) {
            cboPay->setEditText(m_payAtFocus);
        } else {
            ToggleCboSelect(cboPay);
        }
        return true;
    case Qt::Key_F2:
        ToggleCboSelect(cboPay);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cboPay->currentText() != m_payAtFocus) AssignTypedPayee(cboPay->currentText());
        // Used up even when nothing was typed, so Enter here does not press the dialog's default
        // button.
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) return true;
        break;
    default:
        break;
    }
    const QString text = e->text();
    // Keys without text and control characters such as Backspace are let through, so the limits
    // apply only to characters that would be added.
    if (text.isEmpty() || text[0] < QChar(' ') || ctrl) return false;
    const QString current = cboPay->currentText();
    // The text may grow to 511 characters: at 510 one more is accepted, at 511 the key beeps.
    if (!allSelected && current.size() >= 511) {
        BeepOnce();
        return true;
    }
    // Without a slash the text stops at 255 characters, and from there only a slash is accepted.
    // Once it contains one, the limit of 511 applies.
    if (!allSelected && current.size() > 254 && !current.contains(QLatin1Char('/')) && text != QLatin1String("/")) {
        BeepOnce();
        return true;
    }
    return false;
}

bool frmMVTrnOptions::QualKey(QKeyEvent* e) {
    QLineEdit* edit = cboAcctQual->lineEdit();
    // An empty box also counts as fully selected here, so Left and Right leave it straight away.
    const bool allSelected = edit && edit->selectedText() == edit->text();
    switch (e->key()) {
    case Qt::Key_Escape:
        if (cboAcctQual->currentText() != m_qualAtFocus) {
            cboAcctQual->setEditText(m_qualAtFocus);
            return true;
        }
        // With nothing to undo, Escape gets its usual window meaning and starts closing the
        // dialog.
        keyPressEvent(e);
        return true;
    case Qt::Key_F2:
        if (edit) {
            if (allSelected)
                edit->deselect();
            else
                edit->selectAll();
        }
        return true;
    case Qt::Key_Up:
        if (e->modifiers() & Qt::AltModifier) return false;
        chkMVTrnOpt[5]->setFocus();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (allSelected) {
            chkMVTrnOpt[7]->setFocus();
            return true;
        }
        return false;
    default:
        break;
    }
    const QString text = e->text();
    if (edit && text.size() == 1 && text[0].isLetter() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c(UCaseKeyByOption(text[0].unicode()));
        if (c != text[0]) {
            // Inserts the converted letter in place of the typed one. insert() replaces selected
            // text just as typing would, and returning true keeps the original key from being
            // added as well.
            edit->insert(QString(c));
            return true;
        }
    }
    return false;
}

void frmMVTrnOptions::PayLeft() {
    // The focus also leaves while a payee is being picked or checked, and that is not the user
    // finishing the entry.
    if (m_inPick || m_inTyped) return;
    if (cboPay->lineEdit()) cboPay->lineEdit()->deselect();
    if (cboPay->currentText() != m_payAtFocus) AssignTypedPayee(cboPay->currentText());
}

void frmMVTrnOptions::FocusFeedback(QObject* watched, bool in) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == tvwMVTrnOpt || w == tvwMVTrnOpt->viewport()) return;
    // The bold marking is meant for the combo, so focus on its inner line edit is counted as focus
    // on the combo.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) w = edit->parentWidget();
    if (qobject_cast<QAbstractButton*>(w)) SetBold(w, in);
    if (QGroupBox* frame = FrameOf(w)) {
        // Only the title: the controls inside keep their own weight.
        QFont f = frame->font();
        f.setBold(in);
        frame->setFont(f);
        // Children inherit the frame's font, so the bold title would spread to them. Each bold
        // child is set back, except the control that has just gained the focus and lblPay, which
        // is always bold.
        for (QWidget* child : frame->findChildren<QWidget*>()) {
            if (child == w && in) continue;
            QFont cf = child->font();
            if (cf.bold() && !(child == lblPay)) {
                cf.setBold(false);
                child->setFont(cf);
            }
        }
        SetBold(lblPay, true);
    }
    // These labels stand inside the frames handled above, so they must be set after the loop,
    // which would otherwise remove their bold.
    if (w == cboMemos) SetBold(lblMemos, in);
    if (w == cboMatchDays[1]) SetBold(lblForChecks, in);
}

// Watches the controls for focus, hover, key and mouse events. Returning true keeps an event from
// its control; what is not handled goes on to the base class.
bool frmMVTrnOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        FocusFeedback(watched, event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::Enter && qobject_cast<QPushButton*>(watched))
        SetBold(static_cast<QWidget*>(watched), true);
    // A button with the focus stays bold when the mouse leaves it, since FocusFeedback has marked
    // it.
    if (event->type() == QEvent::Leave && qobject_cast<QPushButton*>(watched) && !static_cast<QWidget*>(watched)->hasFocus())
        SetBold(static_cast<QWidget*>(watched), false);
    const bool pay = watched == cboPay || (cboPay && watched == cboPay->lineEdit());
    const bool qual = watched == cboAcctQual || (cboAcctQual && watched == cboAcctQual->lineEdit());
    if (event->type() == QEvent::FocusIn) {
        // The text at this moment is what Escape restores and what later checks compare with.
        if (pay) m_payAtFocus = cboPay->currentText();
        if (qual) {
            m_qualAtFocus = cboAcctQual->currentText();
            if (cboAcctQual->lineEdit()) cboAcctQual->lineEdit()->selectAll();
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        const QWidget* to = QApplication::focusWidget();
        const bool stillPay = to == cboPay || (cboPay && to == cboPay->lineEdit());
        // Moving between the combo and its line edit, or opening a popup, is not leaving the box.
        // The visibility test keeps a payee from being checked once the window is hidden.
        if (pay && !stillPay && fe->reason() != Qt::PopupFocusReason && isVisible()) PayLeft();
    } else if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // F1 and F3 are the window's own keys, whichever control has the focus.
        if (ke->key() == Qt::Key_F1 || ke->key() == Qt::Key_F3) {
            keyPressEvent(ke);
            return true;
        }
        // The two text boxes return here, so a letter typed in them can never act as an access key
        // further down.
        if (pay) return PayKey(ke);
        if (qual) return QualKey(ke);
        if (watched == tvwMVTrnOpt) {
            // Only the plus and minus of the number pad are meant; the ones on the main keyboard
            // go on to the tree.
            const bool keypad = ke->modifiers() & Qt::KeypadModifier;
            const bool ctrl = ke->modifiers() & Qt::ControlModifier;
            if (keypad && ke->key() == Qt::Key_Plus) {
                if (ctrl) {
                    ExpandAllBelow();
                    tvwMVTrnOpt->setFocus();
                } else {
                    ExpandSelectedNode();
                }
                return true;
            }
            if (keypad && ke->key() == Qt::Key_Minus) {
                if (ctrl)
                    CollapseAllBelow();
                else
                    CollapseSelectedNode();
                return true;
            }
            if (ke->key() == Qt::Key_Menu) {
                ShowTreePopupMenu();
                return true;
            }
            return false;
        }
        // Home and End in an option group.
        auto* option = qobject_cast<QRadioButton*>(watched);
        if (option && (ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End)) {
            const bool home = ke->key() == Qt::Key_Home;
            // The lambda is generic because the arrays may differ in size. The ranges passed in
            // skip slot 0 in the groups that are numbered from 1.
            auto jump = [&](auto& group, size_t first, size_t last) {
                for (size_t i = first; i <= last; ++i)
                    if (group[i] == option) {
                        group[home ? first : last]->setFocus();
                        return true;
                    }
                return false;
            };
            if (jump(optStatus, 0, 1) || jump(optSelect, 1, 5) || jump(optRememberBy, 1, 2) ||
                jump(optAddSectoCOA, 1, 3) || jump(optPostMonth, 1, 2))
                return true;
        }
        if (!(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !ke->text().isEmpty() &&
            ke->text()[0] > QChar(' ') && AccessKey(watched, ke->text()[0].unicode()))
            return true;
    } else if (event->type() == QEvent::MouseButtonPress && watched == tvwMVTrnOpt->viewport()) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // The node under the mouse is made current first, because the menu and its commands
            // act on the current item. A click on empty space keeps the earlier one.
            if (QTreeWidgetItem* item = tvwMVTrnOpt->itemAt(me->pos())) tvwMVTrnOpt->setCurrentItem(item);
            ShowTreePopupMenu();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == lblMemos) {
        if (cboMemos->isEnabled()) cboMemos->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- opening

void ShowTrnOptionsWindow() {
    QWidget* parent = QApplication::activeWindow();
    frmMVTrnOptions window(parent);
    if (parent) {
        window.setWindowIcon(parent->windowIcon());
        // The constructor has already taken a picture from the dialog's own icon, so it is
        // replaced now that the parent's icon is known.
        window.imgMVTrnOpt[0]->setPixmap(parent->windowIcon().pixmap(32, 32));
    }
    window.exec();
}

// Lets the engine open this window through a function pointer, without depending on the window's
// code. It has to run before the engine first uses the hook.
void InstallTrnOptionsWindowHooks() {
    TrnEngineHooks().showTrnOptionsWindow = ShowTrnOptionsWindow;
}

} // namespace mv
