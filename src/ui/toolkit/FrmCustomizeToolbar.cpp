/*
 * Lets the user edit a live toolbar in a modal dialog: which buttons it has, their order, captions
 * and icon size. The ordered key list m_current is the state the rest follows: an edit changes it,
 * ShowTB rebuilds the caller's toolbar from it and FillLists redraws the two list boxes. Changes
 * show at once and there is no cancel, since Close, Escape and the window's close button all
 * accept. The driver at the end has to set the key lists and pictures before the dialog is shown,
 * then reads the outcome back from it.
 */
#include "ui/toolkit/FrmCustomizeToolbar.h"

#include "shell/files.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/strings.h"
#include "ui/toolkit/toolbar_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace mv {

namespace {
// A menu caption as the menu shows it: access-key '&'s dropped, "&&" shown as "&".
QString CaptionShown(QString caption) {
    // A doubled "&&" is parked as character 1 while the single marks are removed, or it would be
    // lost with them: "Cut && &Paste" becomes "Cut & Paste".
    caption.replace(QStringLiteral("&&"), QString(QChar(0x1)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0x1), QLatin1Char('&'));
    return caption;
}
} // namespace


namespace {

// Indexes into cmdTb. They have to follow the order of the constructor's button table, which
// supplies each caption and tip by the same number.
constexpr int kClose = 0, kReset = 1, kHelp = 2, kUp = 3, kDown = 4, kAdd = 5, kRemove = 6, kAddAll = 7,
              kRemoveAll = 8;

// The item's user data holds the raw key, as its visible text has lost the access marks. No item
// gives an empty key.
QString KeyOf(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void CopyImages(ImageList* to, const ImageList& from) {
    to->Clear();
    if (from.Count() > 0) to->CopyFrom(from);
}

} // namespace

FrmCustomizeToolbar::FrmCustomizeToolbar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmCustomizeToolbar"));
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog's own picture lists, used for the list boxes. They are apart from the caller's
    // two lists, which are attached to the toolbar itself.
    imlToolbarLarge = new ImageList(32);
    imlToolbarSmall = new ImageList(24);

    QFont frameFont = font();
    frameFont.setBold(true);
    auto makeFrame = [&](const char* name, const char* caption, const char* tip, QListWidget*& list,
                         const char* listName) {
        auto* frame = new QGroupBox(QString::fromLatin1(caption), this);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setToolTip(QString::fromLatin1(tip));
        frame->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
        list = new QListWidget(frame);
        list->setObjectName(QString::fromLatin1(listName));
        list->setToolTip(QString::fromLatin1(tip));
        list->setIconSize(QSize(24, 24));
        list->setMinimumSize(TwipsToPx(2175), TwipsToPx(2415));
        auto* l = new QVBoxLayout(frame);
        l->addWidget(list);
        return frame;
    };
    fraAvail = makeFrame("fraAvail", "A&vailable Buttons:", "List of Available Toolbar Buttons to Add", ListView1,
                         "ListView1");
    fraCurrent = makeFrame("fraCurrent", "&Toolbar Buttons:", "List of Current Toolbar Buttons", ListView2,
                           "ListView2");

    const struct {
        const char* caption;
        const char* tip;
    } buttons[] = {
        {"&Close", "Close Customize Toolbar"},
        {"R&eset", "Reset Toolbar to Default"},
        {"&Help", "Help"},
        {"Move &Up", "Move Current Toolbar Button Up One Level"},
        {"Move &Down", "Move Current Toolbar Button Down One Level"},
        {"&Add ->", "Add Highlighted Available Button to Current Toolbar"},
        {"<- &Remove", "Remove Highlighted Toolbar Button from Current Toolbar"},
        {"Add A&ll Buttons", "Add All Toolbar Buttons"},
        {"Re&move All Buttons", "Remove All Toolbar Buttons"},
    };
    for (int i = 0; i < 9; ++i) {
        cmdTb[i] = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        cmdTb[i]->setObjectName(QStringLiteral("cmdTb_%1").arg(i));
        cmdTb[i]->setToolTip(QString::fromLatin1(buttons[i].tip));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        cmdTb[i]->setAutoDefault(false);
        connect(cmdTb[i], &QPushButton::clicked, this, [this, i] { cmdTb_Click(i); });
    }
    // The four graphical buttons carry a picture above the caption.
    cmdTb[kUp]->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmdTb[kDown]->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdTb[kAdd]->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmdTb[kRemove]->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    for (int i : {kAdd, kRemove, kUp, kDown})
        cmdTb[i]->setMinimumHeight(TwipsToPx(495));

    Label1 = new QLabel(QStringLiteral("Sho&w: "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(QStringLiteral("Show Icons Only Or Icons With Text"));
    cboDisplay = new QComboBox(this);
    cboDisplay->setObjectName(QStringLiteral("cboDisplay"));
    cboDisplay->setToolTip(QStringLiteral("Show Icons Only Or Icons With Text"));
    Label1->setBuddy(cboDisplay);
    chkSize = new QCheckBox(QStringLiteral("Small &Icons"), this);
    chkSize->setObjectName(QStringLiteral("chkSize"));
    chkSize->setToolTip(QStringLiteral("Show Small Icons on the Toolbar"));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(cmdTb[kAdd]);
    middle->addWidget(cmdTb[kRemove]);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    for (int i : {kClose, kReset, kHelp})
        right->addWidget(cmdTb[i]);
    right->addSpacing(8);
    right->addWidget(cmdTb[kUp]);
    right->addWidget(cmdTb[kDown]);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(fraAvail);
    top->addLayout(middle);
    top->addWidget(fraCurrent);
    top->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1);
    bottom->addWidget(cboDisplay);
    bottom->addWidget(chkSize);
    bottom->addStretch();
    bottom->addWidget(cmdTb[kAddAll]);
    bottom->addWidget(cmdTb[kRemoveAll]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Form load: the combo's two entries, sorted.
    cboDisplay->addItems({QStringLiteral(" Icons"), QStringLiteral(" Icons & Text")});

    // A double-click does not pass through cmdTb_Click, so it has to refresh the button states
    // itself.
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] {
        Add();
        UpdateButtonStates();
    });
    connect(ListView2, &QListWidget::itemDoubleClicked, this, [this] {
        if (ListView2->count() > 0) Remove();
        UpdateButtonStates();
    });
    connect(ListView2, &QListWidget::currentRowChanged, this, [this] { UpdateButtonStates(); });
    // The activated signal comes from the user's choice alone, so the setCurrentIndex in ShowText
    // does not call back into this handler. The clicked signal of chkSize is used below for the
    // same reason.
    connect(cboDisplay, &QComboBox::activated, this, [this](int index) {
        if (index == 0) ShowText(false);
        if (index == 1) ShowText(true);
    });
    connect(chkSize, &QCheckBox::clicked, this, [this](bool checked) { SmallIcon(checked); });
    cboDisplay->installEventFilter(this);
    // Key preview: the shortcut letters work wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    std::vector<QWidget*> feedback(cmdTb.begin(), cmdTb.end());
    InstallFocusFeedback(this, feedback);
}

// The two picture lists have no Qt parent to delete them. The caller's lists are not owned and
// stay untouched.
FrmCustomizeToolbar::~FrmCustomizeToolbar() {
    delete imlToolbarLarge;
    delete imlToolbarSmall;
}

// ---- Public methods ----

void FrmCustomizeToolbar::ShowAll() {
    ShowTB(JoinTBList(m_allKeys));
}

void FrmCustomizeToolbar::RefreshTB() {
    ShowTB(JoinTBList(m_current));
}

void FrmCustomizeToolbar::ShowDefault() {
    ShowTB(JoinTBList(m_default));
}

// Each change of the whole list comes through here. It replaces m_current and rebuilds the toolbar
// but leaves the list boxes alone, so a caller that shows them has to run FillLists as well.
void FrmCustomizeToolbar::ShowTB(const QString& list) {
    m_current = SplitTBList(list);
    BuildToolbar(m_toolbar, m_callerLarge, list, m_showText, true);
}

// The default list has to be set before this call, because SmallIcon falls back to it when a
// button has no picture. The pointers are kept, so the toolbar and both image lists must outlive
// the dialog.
void FrmCustomizeToolbar::Init(TBToolbar* oTB, ImageList* oIMLSMALL, ImageList* oIMLLARGE) {
    m_toolbar = oTB;
    m_callerSmall = oIMLSMALL;
    m_callerLarge = oIMLLARGE;
    LoadTBImageKeys(oTB, oIMLSMALL, oIMLLARGE, m_allKeys, m_allTips);
    SmallIcon(true);
}

void FrmCustomizeToolbar::SetimlToolbarLarge(const ImageList& imlList) {
    CopyImages(imlToolbarLarge, imlList);
}

void FrmCustomizeToolbar::SetimlToolbarSmall(const ImageList& imlList) {
    CopyImages(imlToolbarSmall, imlList);
}

void FrmCustomizeToolbar::SetAll(const QString& list) {
    SplitTBKeyTips(list, m_allKeys, m_allTips);
}

QString FrmCustomizeToolbar::GetAll() const {
    return JoinTBList(m_allKeys);
}

void FrmCustomizeToolbar::SetDefault(const QString& list) {
    m_default = SplitTBList(list);
}

QString FrmCustomizeToolbar::GetDefault() const {
    return JoinTBList(m_default);
}

// Needs SetAll first: with no known keys the list is taken as it stands. With A and B on offer,
// the entries A, X, A, empty, B, empty become A, B, empty. Separators may repeat.
void FrmCustomizeToolbar::SetCurrent(const QString& list) {
    m_current = SplitTBList(list);
    if (m_allKeys.isEmpty()) return;
    // A stored list may have been edited by hand: keys this window does not offer, a key
    // twice or empty entries in its middle would leave the toolbar list's positions out of
    // step with the list. They are dropped; a final ":" is kept.
    const bool finalColon = !m_current.isEmpty() && m_current.last().isEmpty();
    QStringList clean;
    for (const QString& entry : m_current) {
        if (entry.isEmpty()) continue;
        if (IsTBSeparator(entry) || (m_allKeys.contains(entry) && !clean.contains(entry))) clean << entry;
    }
    if (finalColon) clean << QString();
    m_current = clean;
}

QString FrmCustomizeToolbar::GetCurrent() const {
    return JoinTBList(m_current);
}

// Sets the captions on the toolbar at once and brings the combo into line: entry 0 is icons alone,
// entry 1 icons with text.
void FrmCustomizeToolbar::ShowText(bool bText) {
    m_showText = bText;
    ShowTBText(m_toolbar, bText);
    cboDisplay->setCurrentIndex(bText ? 1 : 0);
}

// Attaches the small or large image list to the toolbar and looks up each button's picture again
// by key, as an index from one list need not hold in the other. Without a toolbar it just ticks
// the box.
void FrmCustomizeToolbar::SmallIcon(bool bIcon) {
    m_smallIcon = bIcon;
    if (!m_toolbar) {
        chkSize->setChecked(bIcon);
        return;
    }
    ImageList* attached = bIcon ? m_callerSmall : m_callerLarge;
    m_toolbar->AttachImageList(attached);
    chkSize->setChecked(bIcon);
    for (int i = 1; i <= m_toolbar->Count(); ++i) {
        TBButton* b = m_toolbar->Button(i);
        if (b->key.isEmpty()) continue;
        const int image = attached ? attached->IndexOfKey(b->key) : 0;
        // Index 0 means the key has no picture in the attached list, or no list is attached. The
        // default toolbar is built instead, and the loop ends because the buttons it was walking
        // have been rebuilt.
        if (image == 0) {
            ShowDefault();
            return;
        }
        b->image = image;
    }
    m_toolbar->RefreshAll();
}

// The stored entry is trimmed before the comparison, the argument is not: " Open" in the list
// matches "Open".
bool FrmCustomizeToolbar::CheckVisible(const QString& sButton) const {
    for (const QString& entry : m_current)
        if (entry.trimmed() == sButton) return true;
    return false;
}

// ---- The two lists ----

// A button's entry: its menu caption and its small picture.
QListWidgetItem* FrmCustomizeToolbar::ButtonItem(const QString& key, int image) const {
    auto* item = new QListWidgetItem(CaptionShown(key));
    item->setData(Qt::UserRole, key);
    // The index was found in imlToolbarLarge but is used on imlToolbarSmall, so both lists have to
    // hold the keys in the same order.
    if (const ImageList::Image* picture = imlToolbarSmall->Item(image)) item->setIcon(picture->picture);
    return item;
}

// The order matters: FillToolbarList may put the default list into m_current, and
// FillAvailableList works out what is left over from m_current.
void FrmCustomizeToolbar::FillLists() {
    FillToolbarList();
    FillAvailableList();
}

void FrmCustomizeToolbar::FillToolbarList() {
    // Keeps currentRowChanged from running UpdateButtonStates on a half-filled list. Both ways out
    // unblock the signals, and the callers refresh the states afterwards.
    ListView2->blockSignals(true);
    ListView2->clear();
    QStringList seen;
    for (int i = 0; i < m_current.size(); ++i) {
        const QString entry = m_current[i];
        if (entry.isEmpty()) continue;
        QListWidgetItem* item = nullptr;
        if (IsTBSeparator(entry)) {
            // Separators are renamed by their zero-based place so that each has its own key: A,
            // separator, B stores "Separator1". The name goes back into m_current, and Move relies
            // on it to find the separator again.
            m_current[i] = QStringLiteral("Separator") + QString::number(i);
            item = new QListWidgetItem(QStringLiteral("Separator"));
            item->setData(Qt::UserRole, m_current[i]);
        } else {
            const int image = imlToolbarLarge->IndexOfKey(entry);
            // A key met twice or without a picture drops the whole edited list in favour of the
            // default one.
            if (seen.contains(entry) || image == 0) {
                ListView2->blockSignals(false);
                ShowDefault();
                return;
            }
            seen << entry;
            item = ButtonItem(entry, image);
        }
        ListView2->addItem(item);
    }
    ListView2->blockSignals(false);
}

// Lists the offered keys that are not on the toolbar, in their original order. m_available keeps
// the length of m_allKeys with blanks at the end: for A, B, C with B in use it holds A, C, blank.
void FrmCustomizeToolbar::FillAvailableList() {
    m_available = QStringList();
    for (int i = 0; i < m_allKeys.size(); ++i)
        m_available << QString();
    ListView1->clear();
    // The separator takes row 0 and is not used up by adding it, so the toolbar can have several.
    auto* separator = new QListWidgetItem(QStringLiteral("Separator"));
    separator->setData(Qt::UserRole, QStringLiteral("Separator"));
    ListView1->addItem(separator);
    if (m_current.isEmpty()) {
        m_available = m_allKeys;
    } else {
        int n = 0;
        for (const QString& key : m_allKeys)
            if (!key.isEmpty() && !m_current.contains(key)) m_available[n++] = key;
    }
    for (const QString& key : m_available) {
        if (key.isEmpty()) continue;
        // A key without a picture cannot be put on the toolbar, so it is not offered.
        const int image = imlToolbarLarge->IndexOfKey(key);
        if (image == 0) continue;
        ListView1->addItem(ButtonItem(key, image));
    }
}

void FrmCustomizeToolbar::UpdateButtonStates() {
    const int count = ListView2->count();
    if (count == 0) {
        cmdTb[kRemove]->setEnabled(false);
        return;
    }
    // Up and Down are switched on first and then off at the ends. A single row is both first and
    // last, so it turns off both.
    cmdTb[kUp]->setEnabled(true);
    cmdTb[kDown]->setEnabled(true);
    cmdTb[kRemove]->setEnabled(true);
    const int row = ListView2->currentRow();
    // With no row highlighted the buttons stay on, and Move and Remove then act on the first row.
    if (row < 0) return;
    if (row == 0) cmdTb[kUp]->setEnabled(false);
    if (row == count - 1) cmdTb[kDown]->setEnabled(false);
}

// ---- Editing the current list ----

void FrmCustomizeToolbar::InsertAt(int position, const QString& key) {
    // Room is made at the end and the tail shifted up: X at position 2 of A, B gives A, X, B. An
    // empty list first gets a blank entry, so the result is the key followed by a blank, the form
    // of a list with a final ":".
    if (m_current.isEmpty()) m_current << QString();
    m_current << QString();
    const int target = position > 0 ? position - 1 : 0;
    for (int j = int(m_current.size()) - 1; j > target; --j)
        m_current[j] = m_current[j - 1];
    m_current[target] = key;
}

// Position counts from 1, and one outside the list is ignored. The last remaining entry is
// replaced by a blank whatever the position, so the list does not become empty here.
void FrmCustomizeToolbar::DeleteAt(int position) {
    if (m_current.size() == 1) {
        m_current = QStringList{QString()};
        return;
    }
    if (position < 1 || position > m_current.size()) return;
    // The entry is swapped step by step to the end and cut off there, which keeps the others in
    // order: removing position 2 of A, B, C gives A, C, B and then A, C.
    for (int j = position - 1; j < m_current.size() - 1; ++j)
        m_current.swapItemsAt(j, j + 1);
    m_current.removeLast();
}

void FrmCustomizeToolbar::SwapAt(int a, int b) {
    if (a < 1 || b < 1 || a > m_current.size() || b > m_current.size()) return;
    m_current.swapItemsAt(a - 1, b - 1);
}

void FrmCustomizeToolbar::Add() {
    ListView1->setFocus();
    // With nothing highlighted the first row is taken, which is the separator.
    const int availRow = std::max(0, ListView1->currentRow());
    const int availPos = availRow + 1;
    const QString key = KeyOf(ListView1->item(availRow));
    if (key.isEmpty()) return;
    const bool hadEntries = ListView2->count() > 0;
    // The row number serves as a position in m_current. That holds as long as m_current has no
    // blanks before its end, since FillToolbarList gives those no row.
    const int p = hadEntries ? std::max(0, ListView2->currentRow()) + 1 : 0;
    InsertAt(p, key);
    RefreshTB();
    FillLists();
    const int count = ListView1->count();
    // An added button leaves this list, so the same row now holds the next key. From five rows,
    // adding the third keeps the third row highlighted; adding the fourth leaves four rows and
    // highlights the third.
    if (availPos < count) ListView1->setCurrentRow(availPos - 1);
    else if (availPos != 1) ListView1->setCurrentRow(availPos - 2);
    ListView2->setCurrentRow(p); // the entry highlighted before, or the new one
}

void FrmCustomizeToolbar::Remove() {
    ListView1->setFocus();
    const int availPos = std::max(0, ListView1->currentRow()) + 1;
    if (ListView2->count() == 0) return;
    const int p = std::max(0, ListView2->currentRow()) + 1;
    DeleteAt(p);
    RefreshTB();
    FillLists();
    // The highlight moves to the entry above the removed one: removing the third row highlights
    // the second. After removing the first row no highlight is set here.
    if (p >= 2) {
        ListView1->setCurrentRow(std::min(availPos, ListView1->count()) - 1);
        ListView2->setCurrentRow(p - 2);
    }
}

// Just the sign of step counts: negative moves up one place, positive down one. At either end
// nothing is swapped, and the same entry is highlighted again.
void FrmCustomizeToolbar::Move(int step) {
    ListView2->setFocus();
    if (ListView2->count() == 0) return;
    const int p = std::max(0, ListView2->currentRow()) + 1;
    const QString key = KeyOf(ListView2->item(p - 1));
    int moved = p;
    if (step < 0 && p > 1) {
        SwapAt(p, p - 1);
        moved = p - 1;
    } else if (step > 0 && p < ListView2->count()) {
        SwapAt(p, p + 1);
        moved = p + 1;
    }
    // The lists are filled first because that renumbers the separators by their new places, and
    // the toolbar is then built with those names.
    FillLists();
    RefreshTB();
    // A button keeps its key, but a separator is renamed by the fill: moved from position 3 to 2
    // it is now "Separator1", as the names count from 0.
    const QString wanted = IsTBSeparator(key) ? QStringLiteral("Separator") + QString::number(moved - 1) : key;
    for (int row = 0; row < ListView2->count(); ++row)
        if (KeyOf(ListView2->item(row)) == wanted) {
            ListView2->setCurrentRow(row);
            break;
        }
}

// The buttons, the shortcut letters, Escape and the window's close button all run their commands
// through here. Add, Remove and Move refresh the lists themselves; the commands that replace the
// whole list need FillLists after them.
void FrmCustomizeToolbar::cmdTb_Click(int index) {
    switch (index) {
    case kClose:
        accept();
        break;
    case kReset:
        ShowDefault();
        FillLists();
        break;
    case kHelp:
        ShowHelpTopic(this, HelpFilePath(), QStringLiteral("Customizing a Toolbar"));
        break;
    case kUp:
        Move(-1);
        break;
    case kDown:
        Move(1);
        break;
    case kAdd:
        Add();
        break;
    case kRemove:
        Remove();
        break;
    case kAddAll:
        ShowAll();
        FillLists();
        break;
    case kRemoveAll:
        ShowTB(QString());
        FillLists();
        break;
    default:
        break;
    }
    UpdateButtonStates();
}

// ---- Events ----

void FrmCustomizeToolbar::Activate() {
    // Filling the lists may fall back to the default toolbar, so captions and icon size are
    // applied after it, and the button states last, once the rows are known.
    FillLists();
    ShowText(m_showText);
    SmallIcon(m_smallIcon);
    UpdateButtonStates();
}

void FrmCustomizeToolbar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

// Returns true when the key was taken. The letters in the switch are fixed and have to match the
// access marks in the captions of the two frames, the check box and the combo's label. Modifiers
// are not looked at.
bool FrmCustomizeToolbar::HandleShortcut(int key) {
    // A command's letter is the access key of its button, enabled or not.
    for (int i = 0; i < int(cmdTb.size()); ++i)
        if (AccelKeyOf(cmdTb[i]->text(), true) == key) {
            cmdTb_Click(i);
            return true;
        }
    switch (key) {
    case Qt::Key_V:
        ListView1->setFocus();
        return true;
    case Qt::Key_T:
        ListView2->setFocus();
        return true;
    case Qt::Key_I:
        chkSize->setFocus();
        return true;
    case Qt::Key_W:
        cboDisplay->setFocus();
        return true;
    default:
        return false;
    }
}

// Serves keys that reach the dialog itself; the event filter sits on its child widgets and sees
// theirs first.
void FrmCustomizeToolbar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cmdTb_Click(kClose);
        return;
    }
    if (!HandleShortcut(event->key())) QDialog::keyPressEvent(event);
}

bool FrmCustomizeToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The letters run their commands through the key preview; their access keys must
        // not run them a second time.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            // Accepting the override makes Qt deliver the letter as an ordinary key press, which
            // the branch below then handles.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Left and Right leave the combo for the Remove button or the check box, where they would
        // otherwise change its entry.
        if (watched == cboDisplay && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            (key->key() == Qt::Key_Left ? static_cast<QWidget*>(cmdTb[kRemove]) : chkSize)->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            cmdTb_Click(kClose);
            return true;
        }
        // A letter is taken by its command alone, so a list does not also jump to an
        // entry beginning with it.
        if (HandleShortcut(key->key())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog calls this for the window's close button too. Going through Close gives the same result,
// as the edits are already on the toolbar.
void FrmCustomizeToolbar::reject() {
    cmdTb_Click(kClose);
}

// ---- Driver ----

void RunCustomizeToolbar(TBToolbar* toolbar, const QString& allList, const QString& currentList,
                         const QString& defaultList, ImageList* large, ImageList* small, bool& smallIcons,
                         bool& showText, QString& result) {
    FrmCustomizeToolbar dialog(toolbar ? toolbar->window() : nullptr);
    // SetAll has to come before SetCurrent, which checks the stored entries against these keys.
    dialog.SetAll(allList + QLatin1Char(':'));
    dialog.SetCurrent(currentList);
    dialog.SetDefault(defaultList);
    if (large) dialog.SetimlToolbarLarge(*large);
    if (small) dialog.SetimlToolbarSmall(*small);
    // Init switches to small icons, so the caller's own size and caption choice are applied after
    // it. Showing the dialog applies both once more.
    dialog.Init(toolbar, small, large);
    dialog.chkSize->setChecked(smallIcons);
    dialog.SmallIcon(smallIcons);
    dialog.ShowText(showText);
    dialog.exec();
    // Read back however the dialog was closed. Separators come back under the numbered names
    // FillToolbarList gave them, and combo entry 0 means no captions.
    result = dialog.GetCurrent();
    smallIcons = dialog.chkSize->isChecked();
    showText = dialog.cboDisplay->currentIndex() != 0;
}

} // namespace mv
