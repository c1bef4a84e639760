// The chart window's tree of headings and accounts.
#include "accounts/chartwin/ChartWindowBase.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/chart_window_parts.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "engine/rows/trn_engine.h"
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

// ================================================================ ChartTree

ChartTree::ChartTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // labels are never edited here
    // Equal row heights spare the view from measuring each row, and VisibleCount relies on them
    // when it divides by the height of row 0.
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    // Keeps the selected picture on the current node alone: the node being left gets its plain
    // picture back and the new one gets its selected picture. Either pointer can be null, at the
    // first selection or when the tree is emptied.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                if (before) ShowImageOf(before, false);
                if (now) ShowImageOf(now, true);
            });
}

// Draws a 16 by 16 picture for the key once and keeps it in a cache shared by every tree in the
// process. Later calls return the cached icon. It paints on a QPixmap, so it belongs on the GUI
// thread.
QIcon ChartTree::ChartImage(const QString& key) {
    static QHash<QString, QIcon> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws the body and the tab of a folder, and for the open form a lighter slanted flap over
    // them. The account classes differ in colour alone.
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
    // The end of the key picks the open form and the start picks the colour, so a key such as
    // "assetopen" needs no case of its own.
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
        // A key starting with "coasel" gets this far because the chart book above is matched by
        // whole key, not by prefix.
        p.setPen(QPen(QColor(0, 130, 0), 2.5));
        p.drawLine(2, 8, 6, 13);
        p.drawLine(6, 13, 14, 3);
    } else {
        p.setPen(QColor(90, 90, 90));
        p.drawEllipse(4, 4, 8, 8);
    }
    // Painting has to end before the pixmap is copied into the icon.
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
    // Both checks run before the node is created, so a throw leaves the tree and the lookups
    // unchanged and leaks nothing.
    if (m_byKey.contains(key))
        throw ChartTreeError(kTreeDuplicateKeyError, QStringLiteral("Key is not unique in collection"));
    QTreeWidgetItem* rel = nullptr;
    if (!relative.isEmpty()) {
        rel = m_byKey.value(relative);
        if (!rel) throw ChartTreeError(35601, QStringLiteral("Element not found"));
    }
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kKeyRole, key);
    // An empty tag reads back as 0 until SetTag stores a number.
    node->setData(0, kTagRole, QVariant());
    node->setData(0, kImageRole, image);
    node->setData(0, kSelImageRole, selectedImage);
    node->setIcon(0, ChartImage(image));
    // Without a relative the node becomes the last top-level item. Child appends it under the
    // relative; otherwise it goes directly behind the relative, not at the end of the siblings:
    // with A and B present, a node added next to A gives A, new, B.
    if (!rel)
        addTopLevelItem(node);
    else if (relationship == Child)
        rel->addChild(node);
    else if (QTreeWidgetItem* parent = rel->parent())
        parent->insertChild(parent->indexOfChild(rel) + 1, node);
    else
        insertTopLevelItem(indexOfTopLevelItem(rel) + 1, node);
    m_byKey.insert(key, node);
    // m_nodes keeps the order of creation, which is what Node and IndexOf count by. It differs
    // from the order on screen once a node is inserted between others.
    m_nodes.push_back(node);
    return node;
}

void ChartTree::ClearNodes() {
    // The lookups hold plain pointers to items the tree owns. They are emptied before clear()
    // deletes the items, so a handler that runs during the deletion cannot find a dead node
    // through them.
    m_byKey.clear();
    m_nodes.clear();
    clear();
}

QTreeWidgetItem* ChartTree::Node(int index) const {
    // Indexes count from 1, so index 1 is the first node created. Anything outside the range gives
    // null.
    return index >= 1 && index <= int(m_nodes.size()) ? m_nodes[size_t(index - 1)] : nullptr;
}

int ChartTree::IndexOf(const QTreeWidgetItem* node) const {
    // The inverse of Node, by a linear search; 0 stands for a null or unknown node.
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
    // The unchanged key returns before the duplicate test, which would otherwise find the node's
    // own entry and throw.
    if (old == key) return;
    if (m_byKey.contains(key))
        throw ChartTreeError(kTreeDuplicateKeyError, QStringLiteral("Key is not unique in collection"));
    // The map and the key stored in the node change together, after the test that can throw, so
    // they stay in step.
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
    // Redraws at once, choosing the selected picture if the node is the current one.
    ShowImageOf(node, node == currentItem());
}

// Climbs from the node to its top-level ancestor, putting each text in front, so the root comes
// first. A backslash inside a text is not escaped, and a null node gives an empty path.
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
    // A node that is in no tree counts as its own first sibling.
    return tree ? tree->topLevelItem(0) : node;
}

QTreeWidgetItem* ChartTree::NextSibling(QTreeWidgetItem* node) {
    if (!node) return nullptr;
    // Behind the last sibling the index is out of range, for which Qt returns null, so a loop over
    // siblings ends there.
    if (QTreeWidgetItem* parent = node->parent()) return parent->child(parent->indexOfChild(node) + 1);
    QTreeWidget* tree = node->treeWidget();
    return tree ? tree->topLevelItem(tree->indexOfTopLevelItem(node) + 1) : nullptr;
}

QTreeWidgetItem* ChartTree::FirstChild(QTreeWidgetItem* node) {
    return node && node->childCount() > 0 ? node->child(0) : nullptr;
}

// True when each ancestor is open and the whole row lies inside the viewport; a row cut off at the
// edge counts as not shown.
bool ChartTree::IsShown(QTreeWidgetItem* node) const {
    if (!node) return false;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        if (!p->isExpanded()) return false;
    const QRect r = visualItemRect(node);
    return r.isValid() && viewport()->rect().contains(r);
}

int ChartTree::VisibleCount() const {
    // An empty tree has a row hint of -1, so the lower bound of 1 keeps the division valid. A
    // viewport 205 pixels high with rows of 20 gives 10, counting whole rows.
    const int row = std::max(1, sizeHintForRow(0));
    return std::max(1, viewport()->height() / row);
}

void ChartTree::keyPressEvent(QKeyEvent* event) {
    int key = ChartKeyCode(event);
    const int shift = ChartShiftOf(event);
    QTreeWidgetItem* before = currentItem();
    // The key is passed by reference: a handler that sets it to 0 has used it up, and the base
    // tree does not see it. The current item is noted beforehand, so a change made by the handler
    // also counts as a move below.
    emit KeyDown(key, shift);
    if (key == 0) return;
    // Space and Enter are taken by the key-down handling; the tree neither beeps nor searches.
    if (key == 32 || key == 13) return;
    if ((key == 33 || key == 34) && shift == 2) return;
    if (key == 113) return; // F2: no label editor
    QTreeWidget::keyPressEvent(event);
    // A move by keyboard raises the same signal as a mouse click, so listeners need one handler
    // for both.
    if (currentItem() && currentItem() != before) emit NodeClick(currentItem());
}

void ChartTree::keyReleaseEvent(QKeyEvent* event) {
    QTreeWidget::keyReleaseEvent(event);
}

void ChartTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Returning before the base class leaves the current node as it was, so the popup acts on
        // the existing selection and not on the node under the mouse.
        emit RightButtonDown();
        return;
    }
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    // A press on the expander only opens or closes the node.
    const QRect r = node ? visualItemRect(node) : QRect();
    // The item's rectangle starts right of the indentation and the expander, so a press left of it
    // did not hit the label.
    const bool onExpander = node && event->position().toPoint().x() < r.left();
    QTreeWidget::mousePressEvent(event);
    m_pressed = onExpander ? nullptr : node;
    // Makes the pressed node current before NodeClick, so handlers that read currentItem see the
    // node that was clicked.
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

} // namespace mv
