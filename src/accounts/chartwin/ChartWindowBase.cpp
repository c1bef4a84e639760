#include "accounts/chartwin/ChartWindowBase.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_keys.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "engine/trn_engine.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

namespace mv {

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;
constexpr int kSelImageRole = Qt::UserRole + 4;
constexpr int kGridCols = 25;
const QColor kYellow(255, 255, 0);

QString Crlf() {
    return QStringLiteral("\r\n");
}

QString StrN(long long n) {
    return vb::Str(n);
}

// The control's key code of a key event: the classic codes, with the context-menu key and
// the numeric keypad's plus and minus.
int ChartKeyCode(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Menu) return 93;
    if (e->modifiers() & Qt::KeypadModifier) {
        if (e->key() == Qt::Key_Plus) return 107;
        if (e->key() == Qt::Key_Minus) return 109;
    }
    return vb::VirtualKeyOf(e->key());
}

int ChartShiftOf(const QKeyEvent* e) {
    return vb::ShiftStateOf(e->modifiers() & ~Qt::KeypadModifier);
}

QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

QString SafeTaxDesc(qint16 code, const TaxCodeTable& table) {
    try {
        return TaxCodeDesc(code, table);
    } catch (const std::exception&) {
        return QString();
    }
}
QString SafeTaxForm(qint16 code, const TaxCodeTable& table) {
    try {
        return TaxCodeForm(code, table);
    } catch (const std::exception&) {
        return QString();
    }
}
QString SafeSection(qint16 pass) {
    try {
        return SectionName(pass);
    } catch (const std::exception&) {
        return QString();
    }
}

QString DateRaw(qint16 packed) {
    if (packed == 0) return QString();
    const QDate d = PackedDateToDate(packed);
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// A stored value as plain decimal text (the cell type shows it with its decimals).
QString Num(double v) {
    QString t = QString::number(v, 'f', 6);
    int end = int(t.size());
    while (end > 0 && t[end - 1] == QLatin1Char('0'))
        --end;
    if (end > 0 && t[end - 1] == QLatin1Char('.')) --end;
    t.truncate(end);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

} // namespace

// ================================================================ ChartTree

ChartTree::ChartTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // labels are never edited here
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                if (before) ShowImageOf(before, false);
                if (now) ShowImageOf(now, true);
            });
}

QIcon ChartTree::ChartImage(const QString& key) {
    static QHash<QString, QIcon> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto folder = [&](const QColor& c, bool open) {
        p.setPen(c.darker(160));
        p.setBrush(c);
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 6, 3);
        if (open) {
            p.setBrush(c.lighter(130));
            QPolygon flap;
            flap << QPoint(3, 7) << QPoint(15, 7) << QPoint(13, 14) << QPoint(1, 14);
            p.drawPolygon(flap);
        }
    };
    const bool open = key.endsWith(QLatin1String("open"));
    if (key.startsWith(QLatin1String("asset")))
        folder(QColor(70, 150, 70), open);
    else if (key.startsWith(QLatin1String("liab")))
        folder(QColor(200, 80, 60), open);
    else if (key.startsWith(QLatin1String("equity")))
        folder(QColor(150, 100, 200), open);
    else if (key.startsWith(QLatin1String("income")))
        folder(QColor(60, 120, 210), open);
    else if (key.startsWith(QLatin1String("expense")))
        folder(QColor(220, 160, 40), open);
    else if (key == QLatin1String("coa") || key == QLatin1String("coaopen")) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(key == QLatin1String("coa") ? QColor(120, 90, 60) : QColor(170, 130, 90));
        p.drawRect(2, 1, 11, 14);
        p.setPen(Qt::white);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
    } else if (key == QLatin1String("acct") || key == QLatin1String("line")) {
        p.setPen(QColor(90, 90, 90));
        p.setBrush(key == QLatin1String("acct") ? QColor(255, 250, 200) : Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 9, 11);
    } else if (key.startsWith(QLatin1String("coasel"))) {
        p.setPen(QPen(QColor(0, 130, 0), 2.5));
        p.drawLine(2, 8, 6, 13);
        p.drawLine(6, 13, 14, 3);
    } else {
        p.setPen(QColor(90, 90, 90));
        p.drawEllipse(4, 4, 8, 8);
    }
    p.end();
    QIcon icon(pm);
    cache.insert(key, icon);
    return icon;
}

void ChartTree::ShowImageOf(QTreeWidgetItem* node, bool selected) {
    const QString key = node->data(0, selected ? kSelImageRole : kImageRole).toString();
    node->setIcon(0, ChartImage(key));
}

QTreeWidgetItem* ChartTree::AddNode(const QString& relative, Relationship relationship, const QString& key,
                                    const QString& text, const QString& image, const QString& selectedImage) {
    if (m_byKey.contains(key))
        throw ChartTreeError(kTreeDuplicateKeyError, QStringLiteral("Key is not unique in collection"));
    QTreeWidgetItem* rel = nullptr;
    if (!relative.isEmpty()) {
        rel = m_byKey.value(relative);
        if (!rel) throw ChartTreeError(35601, QStringLiteral("Element not found"));
    }
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kKeyRole, key);
    node->setData(0, kTagRole, QVariant());
    node->setData(0, kImageRole, image);
    node->setData(0, kSelImageRole, selectedImage);
    node->setIcon(0, ChartImage(image));
    if (!rel)
        addTopLevelItem(node);
    else if (relationship == Child)
        rel->addChild(node);
    else if (QTreeWidgetItem* parent = rel->parent())
        parent->insertChild(parent->indexOfChild(rel) + 1, node);
    else
        insertTopLevelItem(indexOfTopLevelItem(rel) + 1, node);
    m_byKey.insert(key, node);
    m_nodes.push_back(node);
    return node;
}

void ChartTree::ClearNodes() {
    m_byKey.clear();
    m_nodes.clear();
    clear();
}

QTreeWidgetItem* ChartTree::Node(int index) const {
    return index >= 1 && index <= int(m_nodes.size()) ? m_nodes[size_t(index - 1)] : nullptr;
}

int ChartTree::IndexOf(const QTreeWidgetItem* node) const {
    if (!node) return 0;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i] == node) return int(i) + 1;
    return 0;
}

QTreeWidgetItem* ChartTree::NodeByKey(const QString& key) const {
    return m_byKey.value(key);
}

QString ChartTree::Key(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toString() : QString();
}

void ChartTree::SetKey(QTreeWidgetItem* node, const QString& key) {
    if (!node) return;
    const QString old = Key(node);
    if (old == key) return;
    if (m_byKey.contains(key))
        throw ChartTreeError(kTreeDuplicateKeyError, QStringLiteral("Key is not unique in collection"));
    m_byKey.remove(old);
    m_byKey.insert(key, node);
    node->setData(0, kKeyRole, key);
}

long ChartTree::Tag(const QTreeWidgetItem* node) {
    return node ? long(node->data(0, kTagRole).toLongLong()) : 0;
}

void ChartTree::SetTag(QTreeWidgetItem* node, long tag) {
    if (node) node->setData(0, kTagRole, qlonglong(tag));
}

QString ChartTree::Image(const QTreeWidgetItem* node) {
    return node ? node->data(0, kImageRole).toString() : QString();
}
QString ChartTree::SelectedImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kSelImageRole).toString() : QString();
}

void ChartTree::SetImages(QTreeWidgetItem* node, const QString& image, const QString& selectedImage) {
    if (!node) return;
    node->setData(0, kImageRole, image);
    node->setData(0, kSelImageRole, selectedImage);
    ShowImageOf(node, node == currentItem());
}

QString ChartTree::FullPath(const QTreeWidgetItem* node) {
    QStringList parts;
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QLatin1Char('\\'));
}

QTreeWidgetItem* ChartTree::FirstSibling(QTreeWidgetItem* node) {
    if (!node) return nullptr;
    if (QTreeWidgetItem* parent = node->parent()) return parent->child(0);
    QTreeWidget* tree = node->treeWidget();
    return tree ? tree->topLevelItem(0) : node;
}

QTreeWidgetItem* ChartTree::NextSibling(QTreeWidgetItem* node) {
    if (!node) return nullptr;
    if (QTreeWidgetItem* parent = node->parent()) return parent->child(parent->indexOfChild(node) + 1);
    QTreeWidget* tree = node->treeWidget();
    return tree ? tree->topLevelItem(tree->indexOfTopLevelItem(node) + 1) : nullptr;
}

QTreeWidgetItem* ChartTree::FirstChild(QTreeWidgetItem* node) {
    return node && node->childCount() > 0 ? node->child(0) : nullptr;
}

bool ChartTree::IsShown(QTreeWidgetItem* node) const {
    if (!node) return false;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        if (!p->isExpanded()) return false;
    const QRect r = visualItemRect(node);
    return r.isValid() && viewport()->rect().contains(r);
}

int ChartTree::VisibleCount() const {
    const int row = std::max(1, sizeHintForRow(0));
    return std::max(1, viewport()->height() / row);
}

void ChartTree::keyPressEvent(QKeyEvent* event) {
    int key = ChartKeyCode(event);
    const int shift = ChartShiftOf(event);
    QTreeWidgetItem* before = currentItem();
    emit KeyDown(key, shift);
    if (key == 0) return;
    // Space and Enter are taken by the key-down handling; the tree neither beeps nor searches.
    if (key == 32 || key == 13) return;
    if ((key == 33 || key == 34) && shift == 2) return;
    if (key == 113) return; // F2: no label editor
    QTreeWidget::keyPressEvent(event);
    if (currentItem() && currentItem() != before) emit NodeClick(currentItem());
}

void ChartTree::keyReleaseEvent(QKeyEvent* event) {
    QTreeWidget::keyReleaseEvent(event);
}

void ChartTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit RightButtonDown();
        return;
    }
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    // A press on the expander only opens or closes the node.
    const QRect r = node ? visualItemRect(node) : QRect();
    const bool onExpander = node && event->position().toPoint().x() < r.left();
    QTreeWidget::mousePressEvent(event);
    m_pressed = onExpander ? nullptr : node;
    if (m_pressed && currentItem() != m_pressed) setCurrentItem(m_pressed);
    if (m_pressed) emit NodeClick(m_pressed);
}

void ChartTree::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = nullptr;
    QTreeWidget::mouseReleaseEvent(event);
}

void ChartTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click does nothing beyond its first click.
    event->accept();
}

// ================================================================ ChartWindowBase

ChartWindowBase::ChartWindowBase(const ChartWindowSpec& spec, QWidget* parent)
    : QMainWindow(parent), m_spec(spec) {
    setObjectName(QStringLiteral("ChartWindowBase"));
    setWindowTitle(spec.section);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    SetDesignSize(this, 15180, 10065);
    resize(15180 / 15, 10065 / 15);

    tbrToolbar = new TBToolbar(this);
    tbrToolbar->setObjectName(QStringLiteral("tbrToolbar"));
    tbrToolbar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, tbrToolbar);
    tbrToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    tbrToolbar->installEventFilter(this);
    connect(tbrToolbar, &TBToolbar::ButtonClick, this,
            [this](const QString& key) { ToolbarButtonClick(key); });
    connect(tbrToolbar, &TBToolbar::DblClick, this, [this] { Customize(); });

    fraCOA = new QWidget(this);
    fraCOA->setObjectName(QStringLiteral("fraCOA"));
    fraCOA->setAccessibleName(QStringLiteral("Chart of &Accounts"));
    fraCOA->installEventFilter(this);
    setCentralWidget(fraCOA);

    linToolbar = new QFrame(fraCOA);
    linToolbar->setObjectName(QStringLiteral("linToolbar"));
    linToolbar->setFrameShape(QFrame::HLine);
    linToolbar->setFrameShadow(QFrame::Sunken);

    const char* captions[] = {"", "Chart of &Accounts", "        Class/Group/Category/Account",
                              "Account P&roperties", "        Contents of:"};
    for (int i = 1; i <= 4; ++i) {
        lblCOA[size_t(i)] = new QLabel(QString::fromLatin1(captions[i]), fraCOA);
        lblCOA[size_t(i)]->setObjectName(QStringLiteral("lblCOA_%1").arg(i));
        lblCOA[size_t(i)]->setTextFormat(Qt::PlainText);
    }

    tvwCOA = new ChartTree(fraCOA);
    tvwCOA->setObjectName(QStringLiteral("tvwCOA"));
    tvwCOA->installEventFilter(this);
    connect(tvwCOA, &ChartTree::NodeClick, this, [this](QTreeWidgetItem* node) {
        ClickedNodeIndex = tvwCOA->IndexOf(node);
        SetCmdEnabled();
        ShowNodeStatus();
        StartGridTimer();
        OnNodeClick(node);
    });
    connect(tvwCOA, &ChartTree::KeyDown, this, [this](int& key, int shift) { TreeKeyDown(key, shift); });
    connect(tvwCOA, &ChartTree::RightButtonDown, this, [this] { ShowChartPopupMenu(); });
    connect(tvwCOA, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (m_treeHidden) return;
        if (SingleSelectMode() && KeyPrefix(ChartTree::Key(node)) == QLatin1String("C_"))
            node->setExpanded(false);
        SetCmdEnabled();
    });
    connect(tvwCOA, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem*) {
        if (!m_treeHidden) SetCmdEnabled();
    });

    picSplit = new QWidget(fraCOA);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setCursor(Qt::SizeHorCursor);
    picSplit->setToolTip(QStringLiteral("move to change size of viewing area"));
    picSplit->setFixedWidth(5);
    picSplit->installEventFilter(this);

    grdAcct.setObjectName(QStringLiteral("grdAcctModel"));
    grdAcct.SetMaxCols(kGridCols);
    grdAcct.SetMaxRows(0);
    grdAcctView = new vb::SpreadView(&grdAcct, fraCOA);
    grdAcctView->setObjectName(QStringLiteral("grdAcct"));
    // The labels' access keys take the user to the tree and the grid.
    lblCOA[1]->setBuddy(tvwCOA);
    lblCOA[3]->setBuddy(grdAcctView);
    grdAcctView->installEventFilter(this);
    grdAcctView->setContextMenuPolicy(Qt::PreventContextMenu);
    grdAcctView->verticalHeader()->setDefaultSectionSize(grdAcctView->fontMetrics().height() + 4);
    connect(&grdAcct, &vb::SpreadGrid::Click, this, [this](int c, int r) { grdAcct_Click(c, r); });
    connect(&grdAcct, &vb::SpreadGrid::DblClick, this, [this](int c, int r) { grdAcct_DblClick(c, r); });
    connect(&grdAcct, &vb::SpreadGrid::RightClick, this, [this](int, int) { ShowGridPopupMenu(); });
    connect(&grdAcct, &vb::SpreadGrid::KeyDown, this, [this](int& k, int s) { grdAcct_KeyDown(k, s); });
    connect(&grdAcct, &vb::SpreadGrid::KeyPress, this, [this](int& a) { grdAcct_KeyPress(a); });
    connect(&grdAcct, &vb::SpreadGrid::LeaveCell, this,
            [this](int c, int r, int nc, int nr, bool&) { grdAcct_LeaveCell(c, r, nc, nr); });
    connect(grdAcctView->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                const int col = logical + 1;
                if (newSize * vb::TwipsPerPixel == grdAcct.ColWidth(col)) return; // set by the window
                grdAcct.SetColWidth(col, newSize * vb::TwipsPerPixel);
                grdAcct_ColWidthChange(col, col);
            });
    // A heading double click reaches grdAcct_DblClick once, through the grid's DblClick (row 0).

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        grdShowData();
        Timer1->stop();
    });

    sbrCOA = new QStatusBar(this);
    sbrCOA->setObjectName(QStringLiteral("sbrCOA"));
    sbrCOA->setSizeGripEnabled(false);
    sbrPanel1 = new QLabel(sbrCOA);
    sbrPanel1->setObjectName(QStringLiteral("sbrCOA_1"));
    sbrCOA->addWidget(sbrPanel1, 1);
    sbrCOA->installEventFilter(this);
    setStatusBar(sbrCOA);

    BuildSharedActions();
}

ChartWindowBase::~ChartWindowBase() {
    // The views go before the grid model they show and the handlers they call.
    Timer1->stop();
    for (QObject* o :
         {static_cast<QObject*>(tvwCOA), static_cast<QObject*>(grdAcctView), static_cast<QObject*>(picSplit),
          static_cast<QObject*>(fraCOA), static_cast<QObject*>(tbrToolbar), static_cast<QObject*>(sbrCOA)})
        o->removeEventFilter(this);
    disconnect(&grdAcct, nullptr, this, nullptr);
    delete grdAcctView;
    grdAcctView = nullptr;
    delete tvwCOA;
    tvwCOA = nullptr;
}

COAIdxArrays& ChartWindowBase::Chart() const {
    return CurCOAIdx;
}

// The Options and Help menus, the same in both chart windows.
void ChartWindowBase::AddOptionsAndHelpMenus(QMenuBar* bar) {
    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuviewdetails = mnuOptions->addMenu(QStringLiteral("Show &Columns"));
    mnuviewdetails->setObjectName(QStringLiteral("mnuviewdetails"));
    for (int i = 1; i <= 25; ++i)
        mnuviewdetails->addAction(mnuViewDetailItems[size_t(i)]);
    mnuviewdetails->addSeparator()->setObjectName(QStringLiteral("mnucolline1"));
    mnuviewdetails->addAction(mnuColDefault);
    mnuviewdetails->addAction(mnuColShowALInfo);
    mnuviewdetails->addAction(mnuColShowAll);
    mnuviewprop = mnuOptions->addMenu(QStringLiteral("&View Properties By"));
    mnuviewprop->setObjectName(QStringLiteral("mnuviewprop"));
    for (int i = 1; i <= 3; ++i)
        mnuviewprop->addAction(mnuViewAccounts[size_t(i)]);
    mnuOptions->addSeparator()->setObjectName(QStringLiteral("mnuoptionsline3"));
    mnuOptions->addAction(mnuShowToolbar);
    mnuOptions->addAction(mnuShowToolBarText);
    mnuOptions->addAction(mnuToolBarIcons[1]);
    mnuOptions->addAction(mnuToolBarIcons[2]);
    mnuOptions->addAction(mnuToolBarCustomize);
    mnuOptions->addAction(mnuToolBarReset);
    mnuOptions->addAction(mnuViewStatusbar);

    mnuHelpMenu = bar->addMenu(QStringLiteral("&Help"));
    mnuHelpMenu->setObjectName(QStringLiteral("mnuHelpMenu"));
    mnuHelpMenu->addAction(mnuHelp);
}

void ChartWindowBase::BuildSharedActions() {
    auto make = [this](const QString& name, const QString& text, auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        // A checkable item's mark is the window's to set: the handler sees the mark as it was.
        connect(a, &QAction::triggered, this, [a, handler] {
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            handler();
        });
        return a;
    };
    auto checkable = [](QAction* a, bool checked) {
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    };
    mnuPrintScreen = make("mnuPrintScreen", "Print &Screen", [this] { PrintScreenCommand(); });
    mnuPrintProp = make("mnuPrintProp", "Print &Properties", [this] { PrintPropertiesCommand(); });
    mnuClose = make("mnuClose", "&Close", [this] { CloseCommand(); });
    mnuClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuEditCopy = make("mnuEditCopy", "&Copy", [this] { CopyCommand(); });
    mnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuRefresh = make("mnuRefresh", "&Refresh", [this] { Refresh(); });
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuCustomMaster[1] =
        checkable(make("mnuCustomMaster_1", "&Custom", [this] { CustomMasterClick(1); }), true);
    mnuCustomMaster[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    mnuCustomMaster[2] =
        checkable(make("mnuCustomMaster_2", "&Master", [this] { CustomMasterClick(2); }), false);
    mnuCustomMaster[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuCustomMaster[2]->setEnabled(false);
    mnuQualifier = make("mnuQualifier", "Account &Qualifier...", [this] { QualifierClick(); });
    mnuQualifier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    const char* active[] = {"", "Active Accounts Only For &Current Year",
                            "&Inactive Accounts Only For Current Year", "&All Accounts For All Years"};
    for (int i = 1; i <= 3; ++i)
        mnuViewActive[size_t(i)] = checkable(
            make(QStringLiteral("mnuViewActive_%1").arg(i), active[i], [this, i] { ViewActiveClick(i); }),
            i == 1);
    mnuIncludeSold =
        checkable(make("mnuIncludeSold", "Include &Sold", [this] { IncludeSoldClick(); }), false);
    mnuExpand = make("mnuExpand", "Expand(&+)\t+", [this] { ExpandNode(); });
    mnuCollapse = make("mnuCollapse", "Collapse(&-)\t-", [this] { CollapseNode(); });
    const char* levels[] = {"", "C&lass", "&Group", "&Category", "&Account"};
    for (int i = 1; i <= 4; ++i)
        mnuExpandtoLevel[size_t(i)] =
            make(QStringLiteral("mnuExpandtoLevel_%1").arg(i), levels[i], [this, i] { ExpandToLevel(i); });
    mnuExpandtoLevel[4]->setText(QStringLiteral("&Account\tCtrl +"));
    for (int i = 1; i <= 3; ++i)
        mnuCollapsetoLevel[size_t(i)] = make(QStringLiteral("mnuCollapsetoLevel_%1").arg(i), levels[i],
                                             [this, i] { CollapseToLevel(i); });
    mnuCollapsetoLevel[1]->setText(QStringLiteral("C&lass\tCtrl -"));
    mnuFindinChart = make("mnuFindinChart", "&Find in Chart...", [this] { FindInChart(false); });
    mnuFindinChart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFindNextinChart = make("mnuFindNextinChart", "Find Ne&xt in Chart", [this] { FindInChart(true); });
    mnuFindNextinChart->setShortcut(QKeySequence(Qt::Key_F3));
    mnuGotoChart = make("mnuGotoChart", "&Go to Chart", [this] { GotoChart(); });
    mnuGotoChart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    const char* classes[] = {"&Assets", "&Liabilities", "E&quity", "&Income", "&Expenses"};
    for (int i = 0; i <= 4; ++i)
        mnugotoClass[size_t(i)] =
            make(QStringLiteral("mnugotoClass_%1").arg(i),
                 QString::fromLatin1(classes[i]) + QStringLiteral("\tCtrl + %1").arg(i + 1),
                 [this, i] { GotoClass(i); });
    const char* cols[] = {"",
                          "N&ame",
                          "Account &Number",
                          "Starting &Balance",
                          "Cu&rrent Balance",
                          "&Format Type",
                          "&Tax Code",
                          "&Schedule",
                          "S&ection",
                          "C&lass",
                          "&Group",
                          "&Category",
                          "&Qualifier",
                          "Active From",
                          "Active To",
                          "&1",
                          "&2",
                          "&3",
                          "&4",
                          "&5",
                          "&6",
                          "&7",
                          "&8",
                          "&9",
                          "&0",
                          "Desc"};
    for (int i = 1; i <= 25; ++i) {
        mnuProp[size_t(i)] =
            make(QStringLiteral("mnuProp_%1").arg(i), cols[i], [this, i] { GotoPropColumn(i); });
        mnuViewDetailItems[size_t(i)] = checkable(make(QStringLiteral("mnuViewDetailItems_%1").arg(i),
                                                       cols[i], [this, i] { ViewDetailItemClick(i); }),
                                                  false);
        mnuViewAcctsSortByItems[size_t(i + 1)] =
            checkable(make(QStringLiteral("mnuViewAcctsSortByItems_%1").arg(i + 1), cols[i],
                           [this, i] { SortByClick(i + 1); }),
                      false);
    }
    mnuProp[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuProp[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    mnuProp[6]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuProp[8]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuViewAcctsSortByItems[1] =
        checkable(make("mnuViewAcctsSortByItems_1", "&Chart of Accounts", [this] { SortByClick(1); }), true);
    mnuFindinProp = make("mnuFindinProp", "&Find in Properties...", [this] { FindInProperties(false); });
    mnuFindNextinProp =
        make("mnuFindNextinProp", "Find Ne&xt in Properties", [this] { FindInProperties(true); });
    mnuColDefault = make("mnuColDefault", "Reset to &Default", [this] { ColDefault(); });
    mnuColShowALInfo = make("mnuColShowALInfo", "Show A/L &Info", [this] { ColShowALInfo(); });
    mnuColShowAll = make("mnuColShowAll", "Sho&w All", [this] { ColShowAll(); });
    const char* props[] = {"", "&Accounts", "Al&l Accounts", "&Folders"};
    for (int i = 1; i <= 3; ++i)
        mnuViewAccounts[size_t(i)] = checkable(
            make(QStringLiteral("mnuViewAccounts_%1").arg(i), props[i], [this, i] { ViewAccountsClick(i); }),
            i == 1);
    mnuShowToolbar = checkable(make("mnuShowToolbar", "Show Tool&bar", [this] { ShowToolbarClick(); }), true);
    mnuShowToolBarText = checkable(
        make("mnuShowToolBarText", "Show Toolbar Te&xt", [this] { ShowToolbarTextClick(); }), false);
    mnuToolBarIcons[1] =
        checkable(make("mnuToolBarIcons_1", "&Small Icons", [this] { ToolBarIconsClick(1); }), false);
    mnuToolBarIcons[2] =
        checkable(make("mnuToolBarIcons_2", "&Large Icons", [this] { ToolBarIconsClick(2); }), false);
    mnuToolBarCustomize =
        make("mnuToolBarCustomize", "Customi&ze Toolbar...", [this] { ToolBarCustomizeClick(); });
    mnuToolBarReset = make("mnuToolBarReset", "R&eset Toolbar", [this] { ToolBarResetClick(); });
    mnuViewStatusbar =
        checkable(make("mnuViewStatusbar", "Show Stat&us Bar", [this] { ViewStatusbarClick(); }), true);
    mnuHelp = make("mnuHelp", "&Help", [this] { ShowHelpTopic(); });
}

// ---------------------------------------------------------------- load

void ChartWindowBase::LoadWindow() {
    // Each step runs under the window's load trap with the phase it is in.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"2", [this] { InitToolbar(); }},
        {"3T", [this] { SetALInfoCaptions(); }},
        {"4", [this] { SetGridColWidths(); }},
        {"5",
         [this] {
             ApplyRights();
             if (SingleSelectMode()) mnuExpandtoLevel[4]->setEnabled(false);
         }},
        {"9",
         [this] {
             if ((ActIdxList.empty() ? 0 : ActIdxList[0]) <= 1) {
                 mnuCustomMaster[1]->setChecked(false);
                 mnuCustomMaster[2]->setChecked(true);
                 SetCustomMasterEnabled();
             }
         }},
        {"10", [this] { LoadWindowSettings(); }},
        {"11",
         [this] {
             grdAcct.SetMaxCols(kGridCols);
             SetGridColTypes();
             HighlightedRow = 0;
         }},
        {"12",
         [this] {
             FillTaxCodeTable(TaxCodes);
             BalanceTaxCodeChoices = TaxCodeListforClass(1, TaxCodes);
             IncomeTaxCodeChoices = TaxCodeListforClass(3, TaxCodes);
             ExpenseTaxCodeChoices = TaxCodeListforClass(4, TaxCodes);
             SectionChoices = SectionList();
             FillFormatNames(FormatNames);
         }},
        {"13", [this] { LoadChart(); }},
        {"14",
         [this] {
             if (SingleSelectMode())
                 ExpandToLevel(3);
             else
                 ExpandChart();
         }},
        {"14a", [this] { grdShowData(); }},
        {"15",
         [this] {
             SetCmdEnabled();
             SetCustomMasterEnabled();
             SetViewPropEnabled();
         }},
    };
    for (const auto& [phase, step] : steps)
        if (!RunLoadStep(QString::fromLatin1(phase), step)) break;
    ArrangeControls();
}

bool ChartWindowBase::RunLoadStep(const QString&, const std::function<void()>& step) {
    step();
    return true;
}

void ChartWindowBase::ApplyRights() {
    const long col = CurUserViewCol();
    if (NoPermission(col, 407)) {
        mnuQualifier->setEnabled(false);
        if (mnuPUCOAQualifier) mnuPUCOAQualifier->setEnabled(false);
        if (mnuPUPropQualifier) mnuPUPropQualifier->setEnabled(false);
    }
    ApplyToolbarRights();
    m_colDenied.fill(false);
    const bool d402 = NoPermission(col, 402);
    const bool d404 = NoPermission(col, 404);
    const bool d401 = NoPermission(col, 401);
    for (int c : {3, 4})
        m_colDenied[size_t(c)] = d402;
    for (int c : {6, 7})
        m_colDenied[size_t(c)] = d404;
    m_colDenied[5] = d401;
    for (int c = 15; c <= 25; ++c)
        m_colDenied[size_t(c)] = d401;
    if (d401) mnuColShowALInfo->setEnabled(false);
}

void ChartWindowBase::ApplyToolbarRights() {
    if (NoPermission(CurUserViewCol(), 407)) EnableTBButton(tbrToolbar, QStringLiteral("Qualifier"), false);
}

bool ChartWindowBase::ColumnDenied(int col) const {
    return col >= 1 && col <= 25 && m_colDenied[size_t(col)];
}

void ChartWindowBase::LoadChart() {
    LoadChartData(Chart(), Data);
    LoadChartTree();
}

long ChartWindowBase::NodePosition(const QTreeWidgetItem* node) const {
    return std::labs(ChartTree::Tag(node));
}

bool ChartWindowBase::IsRowInactive(qint32 position) const {
    const COAIdxArrays& c = Chart();
    if (position < 1 || size_t(position) >= c.Group_No.size()) return false;
    const AccountInfo& a = Data.Account(c.Group_No[size_t(position)]);
    return chartwin::IsInactiveinYear(a.activeFrom, a.activeTo);
}

bool ChartWindowBase::ShowByViewActive(qint32 position) const {
    if (mnuViewActive[1]->isChecked()) return !IsRowInactive(position);
    if (mnuViewActive[2]->isChecked()) return IsRowInactive(position);
    return mnuViewActive[3]->isChecked();
}

void ChartWindowBase::SetTreeVisible(bool visible) {
    m_treeHidden = !visible;
    tvwCOA->setUpdatesEnabled(visible);
}

QString ChartWindowBase::LoadErrorText(int number, const QString& description, const QString& key,
                                       const QString&) const {
    return QStringLiteral("Error:") + StrN(number) + QLatin1Char(' ') + description + Crlf() +
           QStringLiteral("while loading data for Chart of Accounts.") + Crlf() + QStringLiteral("Key:") +
           key;
}

void ChartWindowBase::AddRootNode() {
    QString title = QStringLiteral("Chart of Accounts");
    if (mnuCustomMaster[1]->isChecked())
        title = QStringLiteral("Chart of Accounts");
    else if (mnuCustomMaster[2]->isChecked())
        title = QStringLiteral("Master Chart of Accounts");
    else
        vb::MsgBox(QStringLiteral("Not Custom or Master checked"));
    const QString text = title + AcctQualCaptionText();
    // Adding the root is the step that can fail (a tree that still holds one): Retry adds it
    // again, Ignore and Abort leave the tree as it is.
    for (;;) {
        try {
            QTreeWidgetItem* root = tvwCOA->AddNode(QString(), ChartTree::Child, RootNodeKey(), text,
                                                    QStringLiteral("coa"), QStringLiteral("coaopen"));
            SelectNode(root);
            return;
        } catch (const ChartTreeError& e) {
            HourglassOff();
            const int answer = vb::MsgBox(QStringLiteral("Error:") + StrN(e.Number()) + QLatin1Char(' ') +
                                              QString::fromStdString(e.what()) + Crlf() +
                                              QStringLiteral("while Adding Root in Chart of Accounts in phase: ") +
                                              QStringLiteral("4 Set Root Node") + ErrorBoxTrailer(),
                                          vb::vbAbortRetryIgnore);
            if (answer != vb::vbRetry) return;
        }
    }
}

void ChartWindowBase::LoadChartTree() {
    HourglassOn();
    MarkQualifiedRows(Data, Chart());
    SetTreeVisible(false);
    tvwCOA->ClearNodes();
    try {
        AddRootNode();
    } catch (const ChartTreeError&) {
    }
    // The status bar's simple text covers the panels while the tree is built.
    sbrCOA->showMessage(QStringLiteral("Loading Chart of Accounts..."));
    sbrCOA->repaint();
    QString anchor[5];
    ChartTree::Relationship rel[5] = {ChartTree::Child, ChartTree::Child, ChartTree::Child, ChartTree::Child,
                                      ChartTree::Child};
    anchor[1] = RootNodeKey();
    const bool custom = mnuCustomMaster[1]->isChecked();
    int duplicates = 0;
    const qint32 count = ChartCount(Chart());
    for (qint32 p = 1; p <= count; ++p) {
        if (size_t(p) >= Chart().Group_Type.size()) break;
        AddChartRow(p, custom, anchor, rel, duplicates);
        if (m_loadAborted) break;
    }
    m_loadAborted = false;
    if (QTreeWidgetItem* root = tvwCOA->Node(1); root && root->childCount() > 0) root->setExpanded(true);
    SetTreeVisible(true);
    sbrCOA->clearMessage();
    HourglassOff();
}

void ChartWindowBase::AddChartRow(qint32 p, bool custom, QString anchor[5], ChartTree::Relationship rel[5],
                                  int& duplicates) {
    const COAIdxArrays& c = Chart();
    const bool shown = Data.QualifiedRows[size_t(p)] || !custom || ForceRowShown(p);
    if (!shown) return;
    const qint16 type = c.Group_Type[size_t(p)];
    const qint32 groupNo = c.Group_No[size_t(p)];
    const qint32 code = c.Account_Code[size_t(p)];
    QString key, text, image, selImage, levelWord, levelName;
    int level = 0;
    switch (type) {
    case 1:
    case 2:
    case 3:
        level = type;
        text = Data.GroupName(groupNo);
        key = FolderNodeKey(type, groupNo);
        image = ClassClosedImage(code);
        selImage = ClassOpenImage(code);
        levelWord = type == 2   ? QStringLiteral("Group")
                    : type == 3 ? QStringLiteral("Category")
                                : QStringLiteral("Account");
        levelName = type == 1 ? m_lastAccountName : text;
        break;
    case 4: {
        level = 4;
        QString name = Data.Account(groupNo).name;
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        m_lastAccountName = name;
        if (!AcctQualifierText().isEmpty() && !AccountPassesQualifier(name)) return;
        if (!chartwin::IncludeFormat(Data.Account(groupNo).formatType, mnuIncludeSold->isChecked())) return;
        if (!ShowByViewActive(p)) return;
        text = name;
        key = AccountNodeKey(name);
        image = QStringLiteral("line");
        selImage = QStringLiteral("acct");
        levelWord = QStringLiteral("Account");
        levelName = name;
        break;
    }
    default:
        vb::MsgBox(QStringLiteral("Invalid type in loading Chart of Accounts") + StrN(type));
        return;
    }
    QTreeWidgetItem* node = nullptr;
    for (;;) {
        try {
            node = tvwCOA->AddNode(anchor[level], rel[level], key, text, image, selImage);
            break;
        } catch (const ChartTreeError& e) {
            SetTreeVisible(true);
            HourglassOff();
            if (e.Number() == kTreeDuplicateKeyError) {
                int answer = vb::vbIgnore;
                if (!m_ignoreAllDuplicates) {
                    const QString box =
                        QStringLiteral("Duplicate ") + levelWord + QStringLiteral(" Name:") + Crlf() +
                        QStringLiteral("     ") + levelName + Crlf() + Crlf() +
                        QStringLiteral("Change name for ") + levelWord + QStringLiteral(" number ") +
                        QString::number(groupNo) + QStringLiteral(" with index: ") + QString::number(p) +
                        Crlf() + Crlf() +
                        QStringLiteral(
                            "Run Test & Correct for Chart of Account Index to remove duplicates.") +
                        Crlf() + Crlf() + QStringLiteral("Select Abort to Ignore All.");
                    answer = vb::MsgBox(box, vb::vbAbortRetryIgnore | vb::vbDefaultButton3);
                }
                if (answer == vb::vbAbort) {
                    m_ignoreAllDuplicates = true;
                    answer = vb::vbIgnore;
                }
                if (answer == vb::vbIgnore) {
                    ++duplicates;
                    key += QString::number(groupNo) + QString::number(duplicates);
                }
                continue;
            }
            static const char* phases[] = {"", "8 Class", "8 Group", "8 Category", "8 Account"};
            const int answer = vb::MsgBox(LoadErrorText(e.Number(), QString::fromStdString(e.what()), key,
                                                        QString::fromLatin1(phases[level])),
                                          vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            if (answer == vb::vbAbort) m_loadAborted = true;
            return;
        }
    }
    ChartTree::SetTag(node, p);
    if (level < 4) {
        anchor[level] = key;
        rel[level] = ChartTree::Next;
        anchor[level + 1] = key;
        rel[level + 1] = ChartTree::Child;
    } else {
        anchor[4] = key;
        rel[4] = ChartTree::Next;
    }
    NodeAdded(node, p);
}

void ChartWindowBase::SelectNode(QTreeWidgetItem* node) {
    if (!node) return;
    tvwCOA->setCurrentItem(node);
    SetCmdEnabled();
    ShowNodeStatus();
}

void ChartWindowBase::SelectNodeByKey(const QString& key) {
    QTreeWidgetItem* node = tvwCOA->NodeByKey(key);
    if (!node) return;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    tvwCOA->setCurrentItem(node);
    tvwCOA->scrollToItem(node);
}

int ChartWindowBase::SelectedLevel() const {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return 0;
    return LevelOfKey(ChartTree::Key(node));
}

void ChartWindowBase::ShowNodeStatus() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    static const char* words[] = {"", "Class: ", "Group: ", "Category: ", "Account: "};
    const int level = SelectedLevel();
    QString text = QString::fromLatin1(words[std::clamp(level, 0, 4)]) + node->text(0) +
                   QString(10, QLatin1Char(' ')) + QStringLiteral(" Path: ") + ChartTree::FullPath(node);
    if (KeyPrefix(ChartTree::Key(node)) == QLatin1String("C_"))
        text += QString(10, QLatin1Char(' ')) + StrN(node->childCount()) + QStringLiteral(" Account(s)");
    sbrPanel1->setText(text);
}

void ChartWindowBase::EnableExpand(bool enabled) {
    EnableTBButton(tbrToolbar, QStringLiteral("Expand"), enabled);
    mnuExpand->setEnabled(enabled);
    if (mnuPUCOAExpand) mnuPUCOAExpand->setEnabled(enabled);
}

void ChartWindowBase::EnableCollapse(bool enabled) {
    EnableTBButton(tbrToolbar, QStringLiteral("Collapse"), enabled);
    mnuCollapse->setEnabled(enabled);
    if (mnuPUCOACollapse) mnuPUCOACollapse->setEnabled(enabled);
}

namespace {
void EnableItems(std::initializer_list<QAction*> items, bool enabled) {
    for (QAction* a : items)
        if (a) a->setEnabled(enabled);
}
} // namespace

void ChartWindowBase::EnableAddCmd(bool enabled) {
    EnableTBButton(tbrToolbar, QStringLiteral("Add"), enabled);
    EnableItems({mnuAdd}, enabled);
}
void ChartWindowBase::EnableDeleteCmd(bool enabled) {
    EnableTBButton(tbrToolbar, QStringLiteral("Delete"), enabled);
    EnableItems({mnuDelete}, enabled);
}
void ChartWindowBase::EnableRenameCmd(bool enabled) {
    EnableTBButton(tbrToolbar, QStringLiteral("Rename"), enabled);
    EnableItems({mnuRename}, enabled);
}
void ChartWindowBase::EnableMoveUpCmd(bool enabled) {
    EnableTBButton(tbrToolbar, QStringLiteral("Up"), enabled);
    EnableItems({mnuUp}, enabled);
}
void ChartWindowBase::EnableMoveDownCmd(bool enabled) {
    EnableTBButton(tbrToolbar, QStringLiteral("Down"), enabled);
    EnableItems({mnuDown}, enabled);
}
void ChartWindowBase::EnableSortCmd(bool enabled) {
    EnableItems({mnuSort, mnuPUCOASort}, enabled);
}

QString ChartWindowBase::Newkey(const QString& newName) const {
    static const char* prefixes[] = {"", "F_", "G_", "C_", "A_"};
    const int level = SelectedLevel();
    if (level <= 0 || level > 4) return RootNodeKey();
    return QString::fromLatin1(prefixes[level]) + newName;
}

long ChartWindowBase::NodePositionOfKey(const QString& key) const {
    QTreeWidgetItem* node = tvwCOA->NodeByKey(key);
    if (!node) throw ChartTreeError(35601, QStringLiteral("Element not found"));
    return ChartTree::Tag(node);
}

void ChartWindowBase::SetDragIcon(int state) {
    if (state == 0) DragIconKey = QStringLiteral("nodrag");
    if (state == 1) DragIconKey = QStringLiteral("drag");
}

void ChartWindowBase::grdLockUnlessEditable(bool flag, int col, int row) {
    if (flag) return;
    LockSpreadCell(grdAcct, col, row);
    ShadeSpreadCell(grdAcct, col, row);
}

void ChartWindowBase::SetCmdEnabled() {
    const int level = SelectedLevel();
    if (level < 0 || level > 4) {
        vb::MsgBox(QStringLiteral("Invalid level for SetCmdEnabled"));
    } else {
        // Expand to Class, Group, Category; Collapse to Class, Group, Category.
        static const bool table[5][6] = {{true, true, true, true, true, true},
                                         {false, true, true, true, true, true},
                                         {false, false, true, true, true, true},
                                         {false, false, false, false, false, true},
                                         {false, false, false, false, false, false}};
        for (int i = 1; i <= 3; ++i) {
            mnuExpandtoLevel[size_t(i)]->setEnabled(table[level][i - 1]);
            mnuCollapsetoLevel[size_t(i)]->setEnabled(table[level][i + 2]);
        }
    }
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    if (SingleSelectMode() && (level == 3 || level == 4) && node->isExpanded()) node->setExpanded(false);
    if (node->isExpanded()) {
        EnableCollapse(level != 4);
        EnableExpand(false);
    } else {
        EnableCollapse(false);
        EnableExpand(level != 4 && !(SingleSelectMode() && level == 3));
    }
}

void ChartWindowBase::ShowChartPopupMenu() {
    const int level = SelectedLevel();
    if (level > 4) {
        vb::MsgBox(QStringLiteral("Invalid level selected for Popup menu"));
        return;
    }
    if (mnuPUCOAGotoProp) mnuPUCOAGotoProp->setVisible(level == 4);
    if (mnuPUCOA) mnuPUCOA->popup(QCursor::pos());
}

// ---------------------------------------------------------------- grid

void ChartWindowBase::StartGridTimer() {
    Timer1->start(100);
}

void ChartWindowBase::grdShowData() {
    HourglassOn();
    grdAcct.SetReDraw(false);
    SetSpreadCellBold(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow(), false);
    grdAcct.SetMaxRows(0);
    HighlightedRow = 0;
    m_filledRows = 0;
    // Every view lists each chart row at most once.
    grdAcct.SetMaxRows(std::max<qint32>(ChartCount(Chart()), 1));
    const QString month =
        QString(5, QLatin1Char(' ')) + QStringLiteral("For current month: ") + FiscalMonthAbbr(CurMonthNo - 1);
    const QString contents = QStringLiteral("       Contents of: ");
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (mnuViewAccounts[2]->isChecked()) {
        QTreeWidgetItem* root = tvwCOA->Node(1);
        lblCOA[4]->setText(contents + (root ? root->text(0) : QString()) + month);
        if (root) ShowFolderAccounts(root);
    } else if (node) {
        const int level = SelectedLevel();
        if (level > 4) {
            vb::MsgBox(QStringLiteral("Invalid level in grdShowData"));
        } else if (level == 3 || level == 4) {
            QTreeWidgetItem* category = level == 3 ? node : node->parent();
            lblCOA[4]->setText(contents + (category ? category->text(0) : QString()) + month);
            grdAcct.SetCellRaw(1, 0, QStringLiteral("Account Name"));
            if (category) ShowCategoryAccounts(category);
        } else {
            lblCOA[4]->setText(contents + node->text(0) + month);
            if (mnuViewAccounts[1]->isChecked()) {
                ShowFolderAccounts(node);
            } else if (mnuViewAccounts[3]->isChecked()) {
                ShowChildFolders(node);
                static const char* names[] = {"Class", "Group", "Category"};
                grdAcct.SetCellRaw(1, 0, QString::fromLatin1(names[level]) + QStringLiteral(" Name"));
            } else {
                vb::MsgBox(QStringLiteral("Invalid for View accounts for Grid Show Data"));
            }
        }
    }
    grdAcct.SetMaxRows(m_filledRows);
    // What the user may not see is not in the grid at all, so copy, print, find and export
    // cannot reach it.
    for (int col = 1; col <= kGridCols; ++col) {
        if (!ColumnDenied(col)) continue;
        for (int r = 1; r <= m_filledRows; ++r)
            grdAcct.SetCellRaw(col, r, QString());
    }
    if (PropertiesEditable()) {
        for (int col : {2, 4, 7, 9, 10, 11, 12})
            ShadeSpreadCol(grdAcct, col);
    } else {
        for (int col = 1; col <= kGridCols; ++col)
            ShadeSpreadCol(grdAcct, col);
    }
    grdAcct.SetReDraw(true);
    HourglassOff();
    GridRowsReplaced();
}

void ChartWindowBase::ShowFolderAccounts(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (KeyPrefix(ChartTree::Key(child)) != QLatin1String("C_"))
            ShowFolderAccounts(child);
        else
            ShowCategoryAccounts(child);
    }
}

void ChartWindowBase::ShowCategoryAccounts(QTreeWidgetItem* category) {
    const COAIdxArrays& c = Chart();
    QTreeWidgetItem* group = category->parent();
    QTreeWidgetItem* cls = group ? group->parent() : nullptr;
    const QString className = cls ? cls->text(0) : QString();
    const QString groupName = group ? group->text(0) : QString();
    const QString categoryName = category->text(0);
    int r = m_filledRows;
    auto blankLocked = [this](int col, int row) {
        grdAcct.SetCellRaw(col, row, QString());
        LockSpreadCell(grdAcct, col, row);
        ShadeSpreadCell(grdAcct, col, row);
    };
    for (int i = 0; i < category->childCount(); ++i) {
        QTreeWidgetItem* child = category->child(i);
        ++r;
        if (r > grdAcct.MaxRows()) grdAcct.SetMaxRows(r);
        const long p = NodePosition(child);
        if (p < 1 || size_t(p) >= c.Group_No.size()) continue;
        const AccountInfo& a = Data.Account(c.Group_No[size_t(p)]);
        const bool incExp = IsIncExpCode(c.Account_Code[size_t(p)]);
        const qint16 tax = c.Tax_Code[size_t(p)];
        grdAcct.SetRowData(r, qlonglong(p));
        grdAcct.SetCellRaw(1, r, child->text(0));
        const bool editable = PropertiesEditable();
        if (editable) {
            // The grid model has no italic face: an inactive account's name shows in grey.
            if (IsRowInactive(qint32(p))) {
                grdAcct.SetBlockMode(false);
                grdAcct.SetCol(1);
                grdAcct.SetRow(r);
                grdAcct.SetForeColor(QColor(90, 90, 90));
            }
            grdLockUnlessEditable(PropEditFlags.Name, 1, r);
        }
        grdAcct.SetCellRaw(2, r, QString::number(c.Group_No[size_t(p)]));
        if (incExp) {
            blankLocked(3, r);
        } else {
            grdAcct.SetCellRaw(3, r, Num(a.startBalance / 100));
            if (editable) grdLockUnlessEditable(CanEditStartBal(), 3, r);
        }
        grdAcct.SetCellRaw(4, r, Num(a.currentBalance / 100));
        grdAcct.SetCellRaw(5, r, incExp ? QString() : FormatText(FormatNames, a.formatType));
        grdAcct.SetCellRaw(6, r, SafeTaxDesc(tax, TaxCodes));
        grdAcct.SetCellRaw(7, r, SafeTaxForm(tax, TaxCodes));
        grdAcct.SetCellRaw(8, r, SafeSection(c.Pass[size_t(p)]));
        grdAcct.SetCellRaw(9, r, className);
        grdAcct.SetCellRaw(10, r, groupName);
        grdAcct.SetCellRaw(11, r, categoryName);
        grdAcct.SetCellRaw(12, r, QualifierOfActName(child->text(0)));
        grdAcct.SetCellRaw(13, r, a.activeFrom);
        grdAcct.SetCellRaw(14, r, a.activeTo);
        grdAcct.SetCellRaw(18, r, Num(a.payment / 100));
        if (editable) {
            grdLockUnlessEditable(PropEditFlags.TaxCode, 6, r);
            grdLockUnlessEditable(PropEditFlags.Section, 8, r);
            if (incExp)
                blankLocked(5, r);
            else
                grdLockUnlessEditable(PropEditFlags.Format, 5, r);
            grdLockUnlessEditable(PropEditFlags.ActiveFrom, 13, r);
            grdLockUnlessEditable(PropEditFlags.ActiveTo, 14, r);
            grdLockUnlessEditable(PropEditFlags.Info, 18, r);
            if (!incExp)
                for (int col : {15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
                    grdLockUnlessEditable(PropEditFlags.Info, col, r);
        }
        if (incExp) {
            for (int col : {15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
                blankLocked(col, r);
        } else {
            grdAcct.SetCellRaw(15, r, Num(a.price));
            grdAcct.SetCellRaw(16, r, DateRaw(a.evalDate));
            grdAcct.SetCellRaw(17, r, QString::number(a.lastCheckNo));
            grdAcct.SetCellRaw(19, r, DateRaw(a.dateAcquired));
            grdAcct.SetCellRaw(20, r, Num(a.costBasis / 100));
            grdAcct.SetCellRaw(21, r, Num(a.taxBasis / 100));
            grdAcct.SetCellRaw(22, r, Num(a.qty));
            grdAcct.SetCellRaw(23, r, DateRaw(a.dateSold));
            grdAcct.SetCellRaw(24, r, Num(a.proceeds / 100));
            grdAcct.SetCellRaw(25, r, a.description);
        }
    }
    m_filledRows = r;
}

void ChartWindowBase::ShowChildFolders(QTreeWidgetItem* node) {
    const COAIdxArrays& c = Chart();
    grdAcct.SetMaxRows(node->childCount() + 1);
    int i = 0;
    for (; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        const long p = NodePosition(child);
        const int row = i + 1;
        grdAcct.SetRowData(row, qlonglong(p));
        grdAcct.SetCellRaw(1, row, child->text(0));
        if (p < 1 || size_t(p) >= c.Group_No.size()) continue;
        const qint16 tax = c.Tax_Code[size_t(p)];
        grdAcct.SetCellRaw(5, row, FormatText(FormatNames, Data.GroupFormat(c.Group_No[size_t(p)])));
        grdAcct.SetCellRaw(6, row, SafeTaxDesc(tax, TaxCodes));
        grdAcct.SetCellRaw(7, row, SafeTaxForm(tax, TaxCodes));
        grdAcct.SetCellRaw(8, row, SafeSection(c.Pass[size_t(p)]));
        if (PropertiesEditable()) {
            grdLockUnlessEditable(PropEditFlags.Name, 1, row);
            grdLockUnlessEditable(PropEditFlags.TaxCode, 6, row);
            grdLockUnlessEditable(PropEditFlags.Section, 8, row);
            if (IsIncExpCode(c.Account_Code[size_t(p)])) {
                grdAcct.SetCellRaw(5, row, QString());
                ShadeSpreadCell(grdAcct, 5, row);
            }
            grdLockUnlessEditable(PropEditFlags.Format, 5, row);
        }
    }
    m_filledRows = i;
}

bool ChartWindowBase::ShownByDefault(int col) const {
    return col == 1 || (col >= 3 && col <= 7);
}

void ChartWindowBase::SetGridColWidths() {
    struct Sample {
        int count;
        char ch;
    };
    static const Sample samples[26] = {
        {0, ' '},  {26, 'A'}, {5, '9'},  {15, '9'}, {15, '9'}, {28, 'a'}, {25, 'a'}, {9, 'a'},  {15, 'a'},
        {10, 'A'}, {26, 'A'}, {26, 'a'}, {20, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'},
        {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}};
    const QFontMetrics fm(font());
    for (int k = 1; k <= kGridCols; ++k) {
        const double twips = fm.horizontalAdvance(QString(samples[k].count, QLatin1Char(samples[k].ch))) *
                             double(vb::TwipsPerPixel);
        const long w = long(vb::RoundHalfEven(twips / 144.0 * 1.2));
        DefaultColWidths[size_t(k)] = ShownByDefault(k) ? w : -w;
    }
    for (int k = 1; k <= kGridCols; ++k)
        ColHeadings[size_t(k)] = StripAmpersands(mnuViewDetailItems[size_t(k)]->text());
    ColHeadings[2] = QStringLiteral("No");
    ColHeadings[4] = FiscalMonthAbbr(CurMonthNo - 1) + QStringLiteral(" Balance");
}

void ChartWindowBase::SetGridColTypes() {
    SetColTypeEdit(grdAcct, 1);
    SetColTypeInteger(grdAcct, 2);
    LockSpreadCol(grdAcct, 2);
    SetColTypeFloat(grdAcct, 3, true, 2);
    SetColTypeFloat(grdAcct, 4, true, 2);
    LockSpreadCol(grdAcct, 4);
    SetColTypeStatic(grdAcct, 5);
    SetColTypeStatic(grdAcct, 7);
    for (int c = 9; c <= 14; ++c)
        SetColTypeStatic(grdAcct, c);
    for (int c : {15, 18, 20, 21, 22, 24})
        SetColTypeFloat(grdAcct, c, true, 2);
    SetColTypeFloat(grdAcct, 17, false, 0);
    for (int c : {16, 19, 23})
        SetColTypeDate(grdAcct, c);
    SetColTypeEdit(grdAcct, 25);
    ApplyGridColumns();
}

long ChartWindowBase::GridTwipsOfWidth(long width) {
    return std::labs(width) * 120;
}

long ChartWindowBase::GridWidthOfCol(int col) const {
    return long(vb::RoundHalfEven(grdAcct.ColWidth(col) / 120.0));
}

void ChartWindowBase::ApplyGridColumns() {
    for (int k = 1; k <= kGridCols; ++k) {
        grdAcct.SetCellRaw(k, 0, ColHeadings[size_t(k)]);
        const bool shown = mnuViewDetailItems[size_t(k)]->isChecked();
        grdAcct.SetColWidth(k, shown ? GridTwipsOfWidth(ColWidths[size_t(k)]) : 0);
        grdAcct.SetColHiddenAt(k, !shown || ColWidths[size_t(k)] == 0);
    }
    grdAcct.SetCellRaw(1, 0, QStringLiteral("Account Name"));
}

void ChartWindowBase::HideFolderColumns() {
    for (int k : {2, 3, 4, 9, 10, 11, 12}) {
        grdAcct.SetColWidth(k, 0);
        grdAcct.SetColHiddenAt(k, true);
    }
}

void ChartWindowBase::SetALInfoCaptions() {
    static const char* names[] = {"",     "Price", "Entry Date", "Check No", "Payment", "Start Date",
                                  "Cost", "Tax",   "Qty",        "End Date", "Proceeds"};
    for (int n = 1; n <= 10; ++n) {
        const QString caption =
            QStringLiteral("&") + QString::number(n % 10) + QLatin1Char(' ') + QString::fromLatin1(names[n]);
        mnuProp[size_t(n + 14)]->setText(caption);
        mnuViewDetailItems[size_t(n + 14)]->setText(caption);
        mnuViewAcctsSortByItems[size_t(n + 15)]->setText(caption);
    }
}

void ChartWindowBase::SortGridBy(int item) {
    if (item == 1)
        grdShowData();
    else
        SortGridOnColumn(item - 1, 0);
}

void ChartWindowBase::SortGridOnColumn(int column, int order) {
    SetSpreadCellBold(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow(), false);
    ResetRowCellTypes(grdAcct.ActiveRow());
    SortSpreadOnCol(grdAcct, column, order);
    MoveGridHilite(grdAcct.ActiveRow());
    GridRowsReplaced();
}

void ChartWindowBase::MoveGridHilite(long row) {
    if (row <= 0 || row == HighlightedRow) return;
    ResetRowCellTypes(HighlightedRow);
    HighlightedRow = row;
    HiliteGridRow(row);
}

void ChartWindowBase::ResetRowCellTypes(long row) {
    if (row <= 0) return;
    for (int col : {5, 8, 6, 13, 14}) {
        grdAcct.SetBlockMode(false);
        grdAcct.SetCol(col);
        grdAcct.SetRow(int(row));
        grdAcct.SetCellType(vb::CellTypeStaticText);
    }
}

void ChartWindowBase::HiliteGridRow(long row) {
    if (PaintedRow > 0) grdAcctUnHiliteRow(PaintedRow);
    if (row > 0) SetRowBackColor(row, kYellow);
    PaintedRow = row;
}

void ChartWindowBase::grdAcctUnHiliteRow(long row) {
    if (row <= 0 || row > grdAcct.MaxRows()) return;
    if (PropertiesEditable()) {
        SetRowBackColor(row, Qt::white);
        for (int col : {2, 4, 7, 9, 10, 11, 12})
            ShadeSpreadCell(grdAcct, col, int(row));
        const long p = grdAcct.RowData(int(row)).toLongLong();
        if (p > 0 && size_t(p) < Chart().Account_Code.size() && IsIncExpCode(Chart().Account_Code[size_t(p)]))
            for (int col : {15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
                ShadeSpreadCell(grdAcct, col, int(row));
        return;
    }
    SetRowBackColor(row, ButtonFace());
    for (int col : {2, 4, 7, 9, 10, 11, 12, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
        ShadeSpreadCell(grdAcct, col, int(row));
}

void ChartWindowBase::SetRowBackColor(long row, const QColor& colour) {
    if (row <= 0 || row > grdAcct.MaxRows()) return;
    grdAcct.SetBlockMode(false);
    grdAcct.SetRow(int(row));
    for (int col = 1; col <= grdAcct.MaxCols(); ++col) {
        grdAcct.SetCol(col);
        if (grdAcct.BackColor() != colour) grdAcct.SetBackColor(colour);
    }
}

// ---------------------------------------------------------------- layout

void ChartWindowBase::ArrangeControls() {
    if (!fraCOA) return;
    const int a = fraCOA->width();
    const int b = picSplit->width();
    const int c = 5;
    const int lineHeight = lblCOA[1]->sizeHint().height();
    // Room for a caption in bold (the label of the control that has the focus).
    auto boldWidth = [](QLabel* label) {
        QFont f = label->font();
        f.setBold(true);
        return QFontMetrics(f).horizontalAdvance(label->text()) + 12;
    };
    lblCOA[1]->setGeometry(8, 4, boldWidth(lblCOA[1]), lineHeight);
    lblCOA[2]->setGeometry(8, 4 + lineHeight, boldWidth(lblCOA[2]), lineHeight);
    const int e = 8 + 2 * lineHeight;
    const int d = fraCOA->height();
    linToolbar->setGeometry(0, 0, a, 2);
    const int treeLeft = 8;
    const int g = int(long(SplitPercent) * long(vb::RoundHalfEven(a - b - b / 2.0)) / 100);
    tvwCOA->setGeometry(treeLeft, e, std::max(0, g), std::max(0, d - e - c));
    const int h = std::min(int(vb::RoundHalfEven(treeLeft + g)), a - 2 * c);
    picSplit->setGeometry(h, 0, b, std::max(0, d - c));
    int m = h + b;
    int o = a - m - c;
    // With the bar at its rightmost place the grid would have no width left: it keeps 4c.
    if (o <= 0) {
        o = 4 * c;
        m -= 4 * c;
    }
    lblCOA[3]->setGeometry(c + m, 4, boldWidth(lblCOA[3]), lineHeight);
    lblCOA[4]->setGeometry(c + m, 4 + lineHeight, std::max(0, a - c - m), lineHeight);
    grdAcctView->setGeometry(m, e, o, std::max(0, d - e - c));
}

void ChartWindowBase::MoveSplit(long left, double x) {
    const double b = picSplit->width();
    const long position = vb::CInt(x + double(left) - b);
    const double usable = fraCOA->width() - b;
    if (usable <= 0) return;
    SplitPercent = vb::CInt(double(position) / usable * 100.0);
    ArrangeControls();
}

void ChartWindowBase::DragScroll(int labelIndex, int y) {
    const QRect tree = tvwCOA->geometry();
    const int direction = tree.top() + tree.height() / 2 > y ? -1 : 1;
    const long selected = tvwCOA->IndexOf(tvwCOA->currentItem());
    if (selected != DragScrollState.LastIndex) {
        DragScrollState.ScanTarget = direction == -1 ? 1 : tvwCOA->NodeCount();
        DragScrollState.ScrollTarget = DragScrollState.ScanTarget;
        DragScrollState.LastIndex = selected;
        bool stopped = false;
        while (direction * DragScrollState.LastIndex < direction * DragScrollState.ScanTarget) {
            if (tvwCOA->IsShown(tvwCOA->Node(int(DragScrollState.ScanTarget)))) {
                stopped = true;
                break;
            }
            DragScrollState.ScanTarget -= direction;
        }
        if (!stopped) return;
        DragScrollState.ScrollTarget = DragScrollState.ScanTarget;
    }
    ScrollTreeTo(DragScrollState.ScrollTarget, labelIndex, direction);
}

void ChartWindowBase::ScrollTreeTo(long target, int labelIndex, int direction) {
    const long old = target;
    if (labelIndex == 1)
        target = long(vb::RoundHalfEven(tvwCOA->VisibleCount() * direction / 2.0 + double(target)));
    else if (labelIndex == 2)
        target += direction;
    if (target > 0)
        target = std::min<long>(target, tvwCOA->NodeCount());
    else
        target = 1;
    if (target == old) return;
    if (QTreeWidgetItem* node = tvwCOA->Node(int(target))) {
        tvwCOA->scrollToItem(node);
        tvwCOA->viewport()->update();
    }
    DragScrollState.ScrollTarget = target;
}

void ChartWindowBase::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ArrangeControls();
}

// ---------------------------------------------------------------- expand and collapse

void ChartWindowBase::ExpandNode() {
    if (QTreeWidgetItem* n = tvwCOA->currentItem()) n->setExpanded(true);
}

void ChartWindowBase::CollapseNode() {
    if (QTreeWidgetItem* n = tvwCOA->currentItem()) n->setExpanded(false);
}

void ChartWindowBase::ExpandChart() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    HourglassOn();
    SetTreeVisible(false);
    if (node->text(0).isEmpty()) vb::MsgBox(QStringLiteral("No Item selected"));
    node->setExpanded(true);
    if (node->childCount() > 0) SetSubtreeExpanded(node->child(0), true);
    tvwCOA->scrollToItem(node);
    SetTreeVisible(true);
    HourglassOff();
}

void ChartWindowBase::CollapseChart() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    HourglassOn();
    SetTreeVisible(false);
    node->setExpanded(false);
    if (node->childCount() > 0) SetSubtreeExpanded(node->child(0), false);
    tvwCOA->scrollToItem(node);
    if (SelectedLevel() == 0) node->setExpanded(true);
    SetTreeVisible(true);
    tvwCOA->setFocus();
    HourglassOff();
}

void ChartWindowBase::SetSubtreeExpanded(QTreeWidgetItem* n, bool state) {
    QTreeWidgetItem* f = ChartTree::FirstSibling(n);
    if (!f || KeyPrefix(ChartTree::Key(f)) == QLatin1String("A_")) return;
    for (QTreeWidgetItem* s = f; s; s = ChartTree::NextSibling(s)) {
        if (s->childCount() > 0) {
            s->setExpanded(state);
            SetSubtreeExpanded(s->child(0), state);
        }
    }
}

void ChartWindowBase::ExpandToLevel(int item) {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    const int level = SelectedLevel();
    if (item == 4) {
        ExpandChart();
        tvwCOA->setFocus();
        return;
    }
    if (level == 0) {
        node->setExpanded(true);
        if (item == 2) ExpandBelowToDepth(node, 0);
        if (item == 3) ExpandBelowToDepth(node, 1);
    } else if (level == 1) {
        if (item == 2) node->setExpanded(true);
        if (item == 3) ExpandBelowToDepth(node, 0);
    } else if (level == 2) {
        if (item == 3) node->setExpanded(true);
    }
}

void ChartWindowBase::CollapseToLevel(int item) {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    const int level = SelectedLevel();
    if (item == 1) {
        CollapseChart();
        return;
    }
    if (level == 0) SetExpandedBelow(node, false, item);
    if (level == 1) SetExpandedBelow(node, false, item - 1);
    if (level == 2) SetExpandedBelow(node, false, item - 2);
    if (level == 3 && item == 3) node->setExpanded(false);
}

void ChartWindowBase::ExpandBelowToDepth(QTreeWidgetItem* node, int depth) {
    if (node->childCount() > 0) {
        HourglassOn();
        SetTreeVisible(false);
        ExpandLevelsToDepth(node->child(0), depth);
        SetTreeVisible(true);
        HourglassOff();
    }
    if (QTreeWidgetItem* sel = tvwCOA->currentItem()) tvwCOA->scrollToItem(sel);
    if (!SingleSelectMode()) tvwCOA->setFocus();
}

void ChartWindowBase::ExpandLevelsToDepth(QTreeWidgetItem* firstNode, int depth) {
    QTreeWidgetItem* first = ChartTree::FirstSibling(firstNode);
    const bool accounts = KeyPrefix(ChartTree::Key(first)) == QLatin1String("A_");
    for (QTreeWidgetItem* n = first; n; n = ChartTree::NextSibling(n)) {
        n->setExpanded(true);
        if (accounts) break;
        if (depth > 0 && n->childCount() > 0) ExpandLevelsToDepth(n->child(0), depth - 1);
    }
}

void ChartWindowBase::SetExpandedToDepth(QTreeWidgetItem* firstNode, bool expanded, int depth) {
    QTreeWidgetItem* first = ChartTree::FirstSibling(firstNode);
    for (QTreeWidgetItem* n = first; n; n = ChartTree::NextSibling(n)) {
        n->setExpanded(expanded);
        if (KeyPrefix(ChartTree::Key(n)) == QLatin1String("A_")) return;
        if (depth > 0 && n->childCount() > 0) SetExpandedToDepth(n->child(0), expanded, depth - 1);
    }
}

void ChartWindowBase::SetExpandedBelow(QTreeWidgetItem* node, bool expanded, int depth) {
    if (node->childCount() > 0) {
        HourglassOn();
        SetTreeVisible(false);
        SetExpandedInLevels(node->child(0), expanded, depth);
        SetTreeVisible(true);
        HourglassOff();
    }
    if (QTreeWidgetItem* sel = tvwCOA->currentItem()) tvwCOA->scrollToItem(sel);
    tvwCOA->setFocus();
}

void ChartWindowBase::SetExpandedInLevels(QTreeWidgetItem* firstNode, bool expanded, int depth) {
    QTreeWidgetItem* first = ChartTree::FirstSibling(firstNode);
    const bool accounts = KeyPrefix(ChartTree::Key(first)) == QLatin1String("A_");
    for (QTreeWidgetItem* n = first; n; n = ChartTree::NextSibling(n)) {
        if (depth <= 1) n->setExpanded(expanded);
        if (accounts) break;
        if (n->childCount() > 0) SetExpandedInLevels(n->child(0), expanded, depth - 1);
    }
}

// ---------------------------------------------------------------- navigation

void ChartWindowBase::GotoClass(int accountClass) {
    const COAIdxArrays& c = Chart();
    const qint32 count = ChartCount(c);
    for (qint32 p = 1; p <= count && size_t(p) < c.Group_Type.size(); ++p) {
        if (c.Group_Type[size_t(p)] != 1 || ClassofCode(c.Account_Code[size_t(p)]) != accountClass) continue;
        if (QTreeWidgetItem* node = tvwCOA->NodeByKey(FolderNodeKey(1, c.Group_No[size_t(p)]))) {
            tvwCOA->setCurrentItem(node);
            tvwCOA->scrollToItem(node);
            tvwCOA->setFocus();
        }
        return;
    }
}

void ChartWindowBase::GotoNextClass(long position, int direction) {
    const COAIdxArrays& c = Chart();
    // The root has no chart row and so no class to step from.
    if (position < 1 || size_t(position) >= c.Account_Code.size()) return;
    const int k = ClassofCode(c.Account_Code[size_t(position)]);
    if (direction == -1 && k > 0) GotoClass(k - 1);
    if (direction == 1 && k < 4) GotoClass(k + 1);
}

void ChartWindowBase::FindInChart(bool next) {
    if (ChartFind.text.isEmpty()) next = false;
    const long selected = tvwCOA->IndexOf(tvwCOA->currentItem());
    if (ChartFind.nextStart != selected + 1) ChartFind.nextStart = selected;
    int found = 0;
    if (next)
        FindNextInTree(tvwCOA, ChartFind, tvwCOA->NodeCount(), found);
    else
        FindInTree(tvwCOA, ChartFind, tvwCOA->NodeCount(), StripAmpersands(QStringLiteral("Find in Chart")),
                   found);
    if (found > 0) m_treeActive = true;
}

void ChartWindowBase::FindInProperties(bool next) {
    if (PropFind.text.isEmpty()) next = false;
    const int c0 = grdAcct.ActiveCol(), r0 = grdAcct.ActiveRow();
    if (PropFind.nextStart != r0 + 1) PropFind.nextStart = r0;
    int foundCol = 0, foundRow = 0;
    if (next)
        FindNextInSpread(grdAcct, PropFind, 1, grdAcct.MaxCols(), grdAcct.MaxRows(), foundCol, foundRow);
    else
        FindInSpread(grdAcct, PropFind, 1, grdAcct.MaxCols(), grdAcct.MaxRows(),
                     QStringLiteral("Find in Properties"), foundCol, foundRow);
    if (foundRow <= 0) {
        GotoSpreadCell(grdAcct, c0, r0);
        return;
    }
    SetSpreadCellBold(grdAcct, c0, r0, false);
    grdAcct_GotFocus();
}

QString ChartWindowBase::GridRowKey(long row, bool& ok) {
    ok = true;
    const QString name = GetSpreadText(grdAcct, 1, int(row));
    if (!mnuViewAccounts[3]->isChecked()) return AccountNodeKey(name);
    const long p = grdAcct.RowData(int(row)).toLongLong();
    const COAIdxArrays& c = Chart();
    const qint16 type = p >= 0 && size_t(p) < c.Group_Type.size() ? c.Group_Type[size_t(p)] : qint16(0);
    if (type >= 1 && type <= 3) return FolderNodeKey(type, c.Group_No[size_t(p)]);
    if (type == 4) return AccountNodeKey(name);
    vb::MsgBox(QStringLiteral("Invalid type selected in Goto Chart ") + StrN(type));
    ok = false;
    return QString();
}

void ChartWindowBase::GotoChart() {
    const long row = grdAcct.ActiveRow();
    const QString name = GetSpreadText(grdAcct, 1, int(row));
    if (name.isEmpty()) {
        tvwCOA->setFocus();
        m_treeActive = true;
        return;
    }
    bool ok = true;
    const QString key = GridRowKey(row, ok);
    for (;;) {
        QTreeWidgetItem* node = tvwCOA->NodeByKey(key);
        if (node) {
            SelectNodeByKey(key);
            break;
        }
        HourglassOff();
        const int answer = vb::MsgBox(
            QStringLiteral("Error:") + StrN(35601) + QStringLiteral(" Element not found") + Crlf() +
                QStringLiteral("while Goto Chart for name: ") + name + Crlf() + QStringLiteral("Key: ") + key +
                ErrorBoxTrailer(),
            vb::vbAbortRetryIgnore);
        if (answer == vb::vbRetry) continue;
        if (answer == vb::vbAbort) return;
        break;
    }
    if (QTreeWidgetItem* sel = tvwCOA->currentItem()) tvwCOA->scrollToItem(sel);
    tvwCOA->setFocus();
    m_treeActive = true;
}

long ChartWindowBase::GridRowOfSelectedNode() const {
    const long p = NodePosition(tvwCOA->currentItem());
    for (int r = 1; r <= grdAcct.MaxRows(); ++r)
        if (grdAcct.RowData(r).toLongLong() == p && grdAcct.RowData(r).isValid()) return r;
    return 0;
}

void ChartWindowBase::GotoPropColumn(int column) {
    if (column < 1 || column > kGridCols) return;
    if (grdAcct.ColWidth(column) <= 0) ViewDetailItemClick(column);
    const long row = m_treeActive ? GridRowOfSelectedNode() : grdAcct.ActiveRow();
    if (row <= 0) return;
    GotoSpreadCell(grdAcct, column, int(row));
    m_treeActive = false;
    grdAcctView->setFocus();
}

void ChartWindowBase::ColDefault() {
    for (int i = 1; i <= kGridCols; ++i) {
        if (mnuViewDetailItems[size_t(i)]->isEnabled()) {
            ColWidths[size_t(i)] = DefaultColWidths[size_t(i)];
            mnuViewDetailItems[size_t(i)]->setChecked(ColWidths[size_t(i)] > 0);
        } else {
            ColWidths[size_t(i)] = 0;
        }
    }
    ApplyGridColumns();
}

void ChartWindowBase::ColShowALInfo() {
    for (int i = 1; i <= kGridCols; ++i)
        mnuViewDetailItems[size_t(i)]->setChecked(i <= 4 || i >= 15);
    ApplyGridColumns();
}

void ChartWindowBase::ColShowAll() {
    for (int i = 1; i <= kGridCols; ++i)
        if (mnuViewDetailItems[size_t(i)]->isEnabled()) mnuViewDetailItems[size_t(i)]->setChecked(true);
    ApplyGridColumns();
}

void ChartWindowBase::CopyCommand() {
    if (m_treeActive) {
        if (QTreeWidgetItem* node = tvwCOA->currentItem()) {
            ClipboardClear();
            ClipboardSetText(node->text(0));
        }
        return;
    }
    if (SpreadHasSelection(grdAcct)) {
        CopySpreadToClipboard(grdAcct);
        return;
    }
    ClipboardClear();
    ClipboardSetText(GetSpreadText(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow()));
}

void ChartWindowBase::IncludeSoldClick() {
    mnuIncludeSold->setChecked(!mnuIncludeSold->isChecked());
    RebuildTreeAndGrid();
}

void ChartWindowBase::PrintScreenCommand() {
    PrintFormRetry(this);
}

void ChartWindowBase::PrintPropertiesCommand() {
    PrintSpread(grdAcct, QStringLiteral("Account Properties"));
}

void ChartWindowBase::ShowHelpTopic() {
    CallHelp(m_spec.helpTopic);
}

void ChartWindowBase::RebuildTreeAndGrid() {
    LoadChartTree();
    grdShowData();
    tvwCOA->setFocus();
    m_treeActive = true;
}

void ChartWindowBase::Refresh() {
    LoadChart();
    ExpandChart();
    ReselectNode();
    fraCOA->update();
    tvwCOA->viewport()->update();
    grdAcctView->viewport()->update();
    tbrToolbar->update();
    ArrangeControls();
}

void ChartWindowBase::ReselectNode() {
    long index = ClickedNodeIndex;
    if (index <= 0 || index > tvwCOA->NodeCount()) index = 1;
    if (QTreeWidgetItem* node = tvwCOA->Node(int(index))) {
        tvwCOA->setCurrentItem(node);
        tvwCOA->scrollToItem(node);
    }
}

void ChartWindowBase::UncheckViewActive() {
    for (int i = 1; i <= 3; ++i)
        mnuViewActive[size_t(i)]->setChecked(false);
}

// ---------------------------------------------------------------- view menus

void ChartWindowBase::ViewActiveClick(int item) {
    for (int i = 1; i <= 3; ++i) {
        mnuViewActive[size_t(i)]->setChecked(i == item);
        mnuViewActive[size_t(i)]->setEnabled(i != item);
    }
    RebuildTreeAndGrid();
}

void ChartWindowBase::UncheckViewProp() {
    for (int i = 1; i <= 3; ++i)
        mnuViewAccounts[size_t(i)]->setChecked(false);
}

void ChartWindowBase::SetViewPropEnabled() {
    for (int i = 1; i <= 3; ++i)
        mnuViewAccounts[size_t(i)]->setEnabled(!mnuViewAccounts[size_t(i)]->isChecked());
}

void ChartWindowBase::SetCustomMasterEnabled() {
    const bool custom = mnuCustomMaster[1]->isChecked();
    mnuCustomMaster[1]->setEnabled(!custom);
    mnuCustomMaster[2]->setEnabled(custom);
}

void ChartWindowBase::ViewAccountsClick(int item) {
    if (mnuViewAccounts[size_t(item)]->isChecked()) return;
    UncheckViewProp();
    mnuViewAccounts[size_t(item)]->setChecked(true);
    SetViewPropEnabled();
    if (item == 3)
        HideFolderColumns();
    else
        ApplyGridColumns();
    grdShowData();
}

void ChartWindowBase::ViewDetailItemClick(int item) {
    QAction* a = mnuViewDetailItems[size_t(item)];
    a->setChecked(!a->isChecked());
    grdAcct.SetColWidth(item, a->isChecked() ? GridTwipsOfWidth(ColWidths[size_t(item)]) : 0);
    grdAcct.SetColHiddenAt(item, !a->isChecked() || ColWidths[size_t(item)] == 0);
}

void ChartWindowBase::QualifierClick() {
    const QString before = AcctQualifierText();
    const short excludeBefore = ChartQualifier().exclude ? ChartQualifier().exclude() : 0;
    if (ChartQualifier().showDialog) ChartQualifier().showDialog();
    const short excludeAfter = ChartQualifier().exclude ? ChartQualifier().exclude() : 0;
    if (AcctQualifierText() != before || excludeAfter != excludeBefore) RebuildTreeAndGrid();
}

void ChartWindowBase::CustomMasterClick(int item) {
    if (mnuCustomMaster[size_t(item)]->isChecked()) return;
    mnuCustomMaster[size_t(item)]->setChecked(true);
    mnuCustomMaster[size_t(3 - item)]->setChecked(false);
    SetCustomMasterEnabled();
    const QString key = ChartTree::Key(tvwCOA->currentItem());
    LoadChartTree();
    SelectNodeByKey(key);
    tvwCOA->setFocus();
    m_treeActive = true;
    ShowNodeStatus();
}

void ChartWindowBase::SortByClick(int item) {
    for (int i = 1; i <= 26; ++i)
        mnuViewAcctsSortByItems[size_t(i)]->setChecked(i == item);
    SortGridBy(item);
}

void ChartWindowBase::ViewStatusbarClick() {
    mnuViewStatusbar->setChecked(!mnuViewStatusbar->isChecked());
    sbrCOA->setVisible(mnuViewStatusbar->isChecked());
    ArrangeControls();
}

void ChartWindowBase::ShowToolbarClick() {
    mnuShowToolbar->setChecked(!mnuShowToolbar->isChecked());
    tbrToolbar->setVisible(mnuShowToolbar->isChecked());
    ArrangeControls();
}

void ChartWindowBase::ShowToolbarTextClick() {
    mnuShowToolBarText->setChecked(!mnuShowToolBarText->isChecked());
    ApplyToolbarText();
    WaitSeconds(0.01);
    Refresh();
    ReselectNode();
}

void ChartWindowBase::ToolBarIconsClick(int item) {
    if (mnuToolBarIcons[size_t(item)]->isChecked()) return;
    mnuToolBarIcons[1]->setChecked(item == 1);
    mnuToolBarIcons[2]->setChecked(item == 2);
    short size = short(item);
    SetTBImageList(tbrToolbar, &imlToolbarSmall, &imlToolbarLarge, item == 1);
    SetIconSizeMenu(size);
    WaitSeconds(0.01);
    Refresh();
}

void ChartWindowBase::ToolBarCustomizeClick() {
    Customize();
    ArrangeControls();
}

void ChartWindowBase::ToolBarResetClick() {
    ResetToolbar();
    WaitSeconds(0.01);
    Refresh();
}

// ---------------------------------------------------------------- toolbar

void ChartWindowBase::InitToolbar() {
    tbrToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SplitTBKeyTips(m_spec.buttonTable, AllButtonKeys, ButtonTips);
    SetDefaultButtons(m_spec.defaultList);
    FillImageList(imlToolbarSmall, AllButtonKeys);
    FillImageList(imlToolbarLarge, AllButtonKeys);
    LoadTBImageKeys(tbrToolbar, &imlToolbarSmall, &imlToolbarLarge, AllButtonKeys, ButtonTips);
    ToolbarIniFile = QMWinIniName();
    LoadToolbarSettings(ToolbarIniFile);
}

void ChartWindowBase::LoadToolbarSettings(const QString& file) {
    const QString& section = m_spec.section;
    const QString pref = GetIniValue(file, section, QStringLiteral("TBPreference")).trimmed();
    if (pref.isEmpty()) {
        ResetToolbar();
        tbrToolbar->setVisible(true);
        mnuShowToolbar->setChecked(true);
        SetTBImageList(tbrToolbar, &imlToolbarSmall, &imlToolbarLarge, false);
        short size = 2;
        SetIconSizeMenu(size);
        ShowTBText(tbrToolbar, true);
        mnuShowToolBarText->setChecked(true);
        return;
    }
    ApplyButtonList(pref, true, true);
    const bool shown = BoolFromIni(GetIniValue(file, section, QStringLiteral("ToolBar")));
    tbrToolbar->setVisible(shown);
    mnuShowToolbar->setChecked(shown);
    const bool small = BoolFromIni(GetIniValue(file, section, QStringLiteral("ToolBarIcons")));
    SetTBImageList(tbrToolbar, &imlToolbarSmall, &imlToolbarLarge, small);
    short size = small ? 1 : 2;
    SetIconSizeMenu(size);
    const bool text = BoolFromIni(GetIniValue(file, section, QStringLiteral("ToolBarText")));
    ShowTBText(tbrToolbar, text);
    mnuShowToolBarText->setChecked(text);
}

void ChartWindowBase::SaveToolbarSettings(const QString& file) {
    const QString& section = m_spec.section;
    PutIniValue(file, section, QStringLiteral("TBPreference"), JoinTBList(CurrentButtons));
    PutIniValue(file, section, QStringLiteral("ToolBar"), IniFromBool(tbrToolbar->isHidden() ? 0 : 1));
    PutIniValue(file, section, QStringLiteral("ToolBarText"),
                IniFromBool(mnuShowToolBarText->isChecked() ? 1 : 0));
    PutIniValue(file, section, QStringLiteral("ToolBarIcons"),
                IniFromBool(mnuToolBarIcons[1]->isChecked() ? 1 : 0));
}

void ChartWindowBase::ResetToolbar() {
    ApplyButtonList(JoinTBList(DefaultButtons), true, true);
}

void ChartWindowBase::ApplyButtonList(const QString& list, bool captions, bool pictures) {
    SetCurrentButtons(list);
    BuildToolbar(tbrToolbar, &imlToolbarLarge, list, captions, pictures);
    ApplyToolbarRights();
}

void ChartWindowBase::SetDefaultButtons(const QString& list) {
    DefaultButtons = SplitTBList(list);
}

void ChartWindowBase::SetCurrentButtons(const QString& list) {
    CurrentButtons = SplitTBList(list);
}

void ChartWindowBase::SetIconSizeMenu(short& size) {
    if (size != 1 && size != 2) size = 2;
    mnuToolBarIcons[1]->setChecked(size == 1);
    mnuToolBarIcons[1]->setEnabled(size != 1);
    mnuToolBarIcons[2]->setChecked(size == 2);
    mnuToolBarIcons[2]->setEnabled(size != 2);
}

void ChartWindowBase::ApplyToolbarText() {
    ShowTBText(tbrToolbar, mnuShowToolBarText->isChecked());
}

void ChartWindowBase::Customize() {
    if (!mnuToolBarCustomize->isEnabled()) return;
    bool smallIcons = mnuToolBarIcons[1]->isChecked();
    bool showText = mnuShowToolBarText->isChecked();
    QString result;
    RunCustomizeToolbar(tbrToolbar, JoinTBList(AllButtonKeys), JoinTBList(CurrentButtons),
                        JoinTBList(DefaultButtons), &imlToolbarLarge, &imlToolbarSmall, smallIcons, showText,
                        result);
    SetCurrentButtons(result);
    ApplyToolbarRights();
    mnuShowToolBarText->setChecked(showText);
    short size = smallIcons ? 1 : 2;
    SetIconSizeMenu(size);
    ArrangeControls();
}

void ChartWindowBase::ToolbarButtonClick(const QString& key) {
    static const QStringList classes = {QStringLiteral("Asset"), QStringLiteral("Liabilities"),
                                        QStringLiteral("Equity"), QStringLiteral("Income"),
                                        QStringLiteral("Expenses")};
    if (key == QLatin1String("Copy"))
        CopyCommand();
    else if (key == QLatin1String("Find"))
        FindInChart(false);
    else if (key == QLatin1String("COA Custom"))
        CustomMasterClick(1);
    else if (key == QLatin1String("COA Master"))
        CustomMasterClick(2);
    else if (key == QLatin1String("Expand"))
        ExpandNode();
    else if (key == QLatin1String("Collapse"))
        CollapseNode();
    else if (key == QLatin1String("Print Screen"))
        PrintScreenCommand();
    else if (key == QLatin1String("Print Properties"))
        PrintPropertiesCommand();
    else if (key == QLatin1String("Refresh"))
        Refresh();
    else if (key == QLatin1String("Qualifier")) {
        // A button the user added back with Customize Toolbar still needs the right.
        if (!NoPermission(CurUserViewCol(), 407)) QualifierClick();
    }
    else if (key == QLatin1String("Find Next"))
        FindInChart(true);
    else if (key == QLatin1String("Go to Chart"))
        GotoChart();
    else if (key == QLatin1String("Go to Prop"))
        GotoPropColumn(1);
    else if (classes.contains(key))
        GotoClass(int(classes.indexOf(key)));
    else if (key == QLatin1String("Find in Prop"))
        FindInProperties(false);
    else if (key == QLatin1String("Find Next in Prop"))
        FindInProperties(true);
    else if (key == QLatin1String("Sort A-Z"))
        SortGridOnColumn(grdAcct.ActiveCol(), 1);
    else if (key == QLatin1String("Sort Z-A"))
        SortGridOnColumn(grdAcct.ActiveCol(), 2);
    else if (key == QLatin1String("Help"))
        ShowHelpTopic();
    else if (key == QLatin1String("Close"))
        CloseCommand();
    else
        vb::MsgBox(m_unknownButtonText + Crlf() + key);
}

// ---------------------------------------------------------------- settings

void ChartWindowBase::LoadWindowSettings() {
    const QString& s = m_spec.section;
    LoadFormPosition(s, this, false, true);
    const bool status = BoolFromIni(ReadQMWinIniDefault(s, QStringLiteral("StatusBar"), QStringLiteral("1")));
    if (status != mnuViewStatusbar->isChecked()) ViewStatusbarClick();
    const QString sold = ReadQMWinIni(s, QStringLiteral("IncludeSold"));
    mnuIncludeSold->setChecked(sold.isEmpty() ? true : BoolFromIni(sold));
    const long viewProp = ReadQMWinIniNum(s, QStringLiteral("ViewProp"), 1);
    if (viewProp >= 1 && viewProp <= 3) {
        UncheckViewProp();
        mnuViewAccounts[size_t(viewProp)]->setChecked(true);
    } else {
        vb::MsgBox(QStringLiteral("Invalid ini settings for View Prop") + StrN(viewProp));
    }
    const long viewActive = ReadQMWinIniNum(s, QStringLiteral("ViewActive"), 1);
    if (viewActive >= 1 && viewActive <= 3) {
        UncheckViewActive();
        for (int i = 1; i <= 3; ++i)
            mnuViewActive[size_t(i)]->setEnabled(i != viewActive);
        mnuViewActive[size_t(viewActive)]->setChecked(true);
    } else {
        vb::MsgBox(QStringLiteral("Invalid ini settings for View Active") + StrN(viewActive));
    }
    const long split = ReadQMWinIniNum(s, QStringLiteral("Split"), 41);
    SplitPercent = short(split <= 0 || split > 32767 ? 41 : split);
    for (int i = 1; i <= kGridCols; ++i) {
        ColWidths[size_t(i)] =
            ReadQMWinIniNum(s, ColHeadings[size_t(i)] + QStringLiteral("COL"), DefaultColWidths[size_t(i)]);
        if (ColumnDenied(i)) {
            ColWidths[size_t(i)] = 0;
            mnuViewDetailItems[size_t(i)]->setEnabled(false);
            mnuProp[size_t(i)]->setEnabled(false);
        }
        if (ColWidths[size_t(i)] < 1) {
            mnuViewDetailItems[size_t(i)]->setChecked(false);
            if (ColWidths[size_t(i)] == 0) ColWidths[size_t(i)] = -std::labs(DefaultColWidths[size_t(i)]);
        } else {
            mnuViewDetailItems[size_t(i)]->setChecked(true);
        }
    }
}

void ChartWindowBase::SaveWindowSettings() {
    const QString& s = m_spec.section;
    SaveFormPosition(s, this);
    SaveToolbarSettings(ToolbarIniFile.isEmpty() ? QMWinIniName() : ToolbarIniFile);
    WriteQMWinIni(s, QStringLiteral("StatusBar"), IniFromBool(mnuViewStatusbar->isChecked() ? 1 : 0));
    WriteQMWinIni(s, QStringLiteral("IncludeSold"), IniFromBool(mnuIncludeSold->isChecked() ? 1 : 0));
    int viewProp = 1, viewActive = 1;
    for (int i = 3; i >= 1; --i) {
        if (mnuViewAccounts[size_t(i)]->isChecked()) viewProp = i;
        if (mnuViewActive[size_t(i)]->isChecked()) viewActive = i;
    }
    WriteQMWinIni(s, QStringLiteral("ViewProp"), QString::number(viewProp));
    WriteQMWinIni(s, QStringLiteral("ViewActive"), QString::number(viewActive));
    WriteQMWinIni(s, QStringLiteral("Split"), QString::number(SplitPercent));
    for (int i = 1; i <= kGridCols; ++i) {
        if (grdAcct.ColWidth(i) > 0)
            ColWidths[size_t(i)] = GridWidthOfCol(i);
        else
            ColWidths[size_t(i)] = -std::labs(ColWidths[size_t(i)]);
        if (ColWidths[size_t(i)] == 0) ColWidths[size_t(i)] = -std::labs(DefaultColWidths[size_t(i)]);
        if (!ColumnDenied(i))
            WriteQMWinIni(s, ColHeadings[size_t(i)] + QStringLiteral("COL"),
                          QString::number(ColWidths[size_t(i)]));
    }
}

void ChartWindowBase::closeEvent(QCloseEvent* event) {
    if (!m_settingsSaved) {
        m_settingsSaved = true;
        SaveWindowSettings();
    }
    event->accept();
}

// ---------------------------------------------------------------- keys and grid events

void ChartWindowBase::TreeKeyDown(int& keyCode, int shift) {
    if (keyCode == 34 && shift == 2) {
        GotoNextClass(NodePosition(tvwCOA->currentItem()), 1);
        keyCode = 0;
    } else if (keyCode == 33 && shift == 2) {
        GotoNextClass(NodePosition(tvwCOA->currentItem()), -1);
        keyCode = 0;
    } else if (keyCode == 33 || keyCode == 34) {
        // the tree pages as usual
    } else if (keyCode == 93) {
        ShowChartPopupMenu();
        keyCode = 0;
    } else {
        Form_KeyDown(keyCode, shift);
    }
}

void ChartWindowBase::Form_KeyDown(int& keyCode, int shift) {
    const bool ctrl = shift == 2;
    switch (keyCode) {
    case 107:
        if (ctrl) {
            ExpandChart();
            tvwCOA->setFocus();
            m_treeActive = true;
        }
        return;
    case 109:
        if (ctrl) CollapseChart();
        return;
    case 48:
        if (ctrl) {
            if (QTreeWidgetItem* root = tvwCOA->Node(1)) tvwCOA->setCurrentItem(root);
            tvwCOA->setFocus();
            m_treeActive = true;
            keyCode = 0;
        }
        return;
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
        if (ctrl) {
            GotoClass(keyCode - 49);
            keyCode = 0;
        }
        return;
    default:
        KeyDownPrintForm(keyCode, shift);
        return;
    }
}

void ChartWindowBase::grdAcct_Click(int, int row) {
    MoveGridHilite(row);
}

void ChartWindowBase::grdAcct_ColWidthChange(int col1, int) {
    if (col1 < 1 || col1 > kGridCols) return;
    QAction* item = mnuViewDetailItems[size_t(col1)];
    const int width = grdAcct.ColWidth(col1);
    if (width > 0 && !item->isChecked()) {
        item->setChecked(true);
        ColWidths[size_t(col1)] = GridWidthOfCol(col1);
    } else if (width <= 0 && item->isChecked()) {
        item->setChecked(false);
    }
}

void ChartWindowBase::grdAcct_DblClick(int col, int row) {
    if (row == 0) {
        SortGridOnColumn(col, -1);
    } else if (col == 3) {
        grdAcct.SetEditModeOn(false);
        grdAcctView->closePersistentEditor(grdAcctView->currentIndex());
    }
}

void ChartWindowBase::grdAcct_GotFocus() {
    LblGotFocus(lblCOA[3]);
    MoveGridHilite(grdAcct.ActiveRow());
    SetSpreadCellBold(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow(), true);
}

void ChartWindowBase::grdAcct_LostFocus() {
    LblLostFocus(lblCOA[3]);
}

void ChartWindowBase::grdAcct_KeyDown(int& keyCode, int shift) {
    const int col = grdAcct.ActiveCol();
    if (keyCode == 113) {
        if (col < 1 || col > kGridCols) {
            vb::MsgBox(QStringLiteral("Invalid columns for grdAcct_Keydown") + StrN(col));
            return;
        }
        grdAcct.SetEditModeOn(false);
        return;
    }
    if (keyCode == 9 && shift == 1 && col == 1) {
        tvwCOA->setFocus();
        m_treeActive = true;
        keyCode = 0;
        return;
    }
    if (keyCode == 93) {
        ShowGridPopupMenu();
        keyCode = 0;
        return;
    }
    Form_KeyDown(keyCode, shift);
}

void ChartWindowBase::grdAcct_KeyPress(int& keyAscii) {
    const int col = grdAcct.ActiveCol();
    if (col < 1 || col > kGridCols) {
        vb::MsgBox(QStringLiteral("Invalid Column before Edit") + StrN(col));
        return;
    }
    keyAscii = 0;
}

void ChartWindowBase::grdAcct_LeaveCell(int col, int row, int newCol, int newRow) {
    if (newRow != row && newRow != -1) MoveGridHilite(newRow);
    SetSpreadCellBold(grdAcct, col, row, false);
    if (newCol > 0 && newRow > 0) SetSpreadCellBold(grdAcct, newCol, newRow, true);
}

bool ChartWindowBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvwCOA) {
        if (event->type() == QEvent::FocusIn) {
            m_treeActive = true;
            LblGotFocus(lblCOA[1]);
            ShowNodeStatus();
        } else if (event->type() == QEvent::FocusOut) {
            LblLostFocus(lblCOA[1]);
        }
    } else if (watched == grdAcctView) {
        if (event->type() == QEvent::FocusIn) {
            m_treeActive = false;
            grdAcct_GotFocus();
        } else if (event->type() == QEvent::FocusOut) {
            grdAcct_LostFocus();
        } else if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const int code = ChartKeyCode(ke);
            if (code == 93 || code == 107 || code == 109) {
                int key = code;
                grdAcct_KeyDown(key, ChartShiftOf(ke));
                return true;
            }
        }
    } else if (watched == picSplit) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_splitGrab = static_cast<QMouseEvent*>(event)->position().toPoint().x();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const int x =
                picSplit->x() + static_cast<QMouseEvent*>(event)->position().toPoint().x() - m_splitGrab;
            MoveSplit(0, x + picSplit->width());
            return true;
        }
    } else if (watched == tbrToolbar || watched == sbrCOA) {
        if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            if (event->type() == QEvent::MouseButtonRelease || watched == sbrCOA)
                mnuOptions->popup(QCursor::pos());
            return true;
        }
    } else if (watched == fraCOA) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            mnuFile->popup(QCursor::pos());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ChartWindowBase::OnNodeClick(QTreeWidgetItem*) {}

void ChartWindowBase::AddSharedChartMenuItems() {
    auto sep = [this](const char* name) { mnuchart->addSeparator()->setObjectName(QString::fromLatin1(name)); };
    mnuchart->addAction(mnuCustomMaster[1]);
    mnuchart->addAction(mnuCustomMaster[2]);
    sep("mnuchartline3");
    mnuchart->addAction(mnuQualifier);
    sep("mnuchartline4");
    mnuChartView = mnuchart->addMenu(QStringLiteral("&View"));
    mnuChartView->setObjectName(QStringLiteral("mnuChartView"));
    for (int i = 1; i <= 3; ++i)
        mnuChartView->addAction(mnuViewActive[size_t(i)]);
    mnuchart->addAction(mnuIncludeSold);
    sep("mnuchartline4a");
    mnuchart->addAction(mnuExpand);
    mnuchart->addAction(mnuCollapse);
    mnuExpandto = mnuchart->addMenu(QStringLiteral("E&xpand to"));
    mnuExpandto->setObjectName(QStringLiteral("mnuExpandto"));
    for (int i = 1; i <= 4; ++i)
        mnuExpandto->addAction(mnuExpandtoLevel[size_t(i)]);
    mnuCollapseto = mnuchart->addMenu(QStringLiteral("C&ollapse to"));
    mnuCollapseto->setObjectName(QStringLiteral("mnuCollapseto"));
    for (int i = 1; i <= 3; ++i)
        mnuCollapseto->addAction(mnuCollapsetoLevel[size_t(i)]);
    sep("mnuchartline5");
    mnuchart->addAction(mnuFindinChart);
    mnuchart->addAction(mnuFindNextinChart);
    mnuchart->addAction(mnuGotoChart);
    mnugoto = mnuchart->addMenu(QStringLiteral("Go &to"));
    mnugoto->setObjectName(QStringLiteral("mnugoto"));
    for (int i = 0; i <= 4; ++i)
        mnugoto->addAction(mnugotoClass[size_t(i)]);
}

} // namespace mv
