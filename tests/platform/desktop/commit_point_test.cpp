// The commit point: a name typed into a window's box and not ended is taken by the window's own
// step before any command of the window runs, by every way a user starts one; a name the step
// refuses stops the command; Alt with a letter never types the letter. A window with no step
// of its own has its open cell editor ended first. Driven with keys and clicks on a small window.
#include "platform/desktop/commit_point.h"
#include "support/hands.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWheelEvent>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window with a name box whose value its step takes (an unknown name is refused: the box
// shows the name it had again), a grid, a tree, a menu, buttons and a field; every command
// notes the name it found.
class Probe : public QDialog {
public:
    enum class Leaving { Nothing, TakesAndPullsBack };

    explicit Probe(bool stated, Leaving leaving = Leaving::Nothing) {
        setObjectName("Probe");
        auto* column = new QVBoxLayout(this);
        bar = new QMenuBar(this);
        QMenu* file = bar->addMenu("&File");
        post = file->addAction("&Post", this, [this] { Run("Post"); });
        post->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
        column->setMenuBar(bar);
        label = new QLabel("&Name:", this);
        box = new QComboBox(this);
        box->setObjectName("box");
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(held);
        label->setBuddy(box);
        field = new QLineEdit(this);
        field->setObjectName("field");
        grid = new QTableWidget(3, 2, this);
        grid->setObjectName("grid");
        grid->setHorizontalHeaderLabels({"Account", "Amount"});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) grid->setItem(r, c, new QTableWidgetItem(QString("cell %1 %2").arg(r).arg(c)));
        tree = new QTreeWidget(this);
        tree->setObjectName("tree");
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        new QTreeWidgetItem(tree, QStringList{"Buy"});
        new QTreeWidgetItem(tree, QStringList{"Sell"});
        ok = new QPushButton("O&K", this);
        ok->setObjectName("ok");
        ok->setAutoDefault(false);
        ok->setDefault(true);
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(box), static_cast<QWidget*>(field),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(tree), static_cast<QWidget*>(ok)})
            column->addWidget(w);
        connect(ok, &QPushButton::clicked, this, [this] { Run("OK"); });
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { Run("header"); });
        connect(grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this] { Run("sort"); });
        connect(tree, &QTreeWidget::itemClicked, this, [this] { Run("tree"); });
        connect(tree, &QWidget::customContextMenuRequested, this, [this] {
            auto* menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction("&Expand", this, [this] { Run("Expand"); });
            menu->popup(QCursor::pos());
        });
        if (stated) desk::StateTakeStep(this, [this] { return Take(); });
        if (leaving == Leaving::TakesAndPullsBack) box->installEventFilter(this);
        resize(420, 520);
    }
    // The window's one step: the name in the box is the value's, or refused.
    bool Take() {
        ++takes;
        const QString typed = box->currentText();
        if (typed == held) return true;
        if (typed == "Nowhere") {
            ++refusals;
            box->setEditText(held);
            return false;
        }
        held = typed;
        return true;
    }
    void Run(const QString& name) { ran << name + "=" + held; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Leaving the box takes its name; a refused one brings the user back to it.
        if (watched == box && event->type() == QEvent::FocusOut && !Take()) box->setFocus();
        return QDialog::eventFilter(watched, event);
    }
    void closeEvent(QCloseEvent* event) override {
        Run("close");
        QDialog::closeEvent(event);
    }
    // The window lays itself out as the main window does: the box hidden and shown again at each
    // resize and scroll.
    void HideBoxOnLayout() {
        hidesOnLayout = true;
        grid->setRowCount(60);
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Relayout(); });
    }
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        if (hidesOnLayout) Relayout();
    }
    void Relayout() {
        box->hide();
        box->show();
    }
    bool hidesOnLayout = false;

    QMenuBar* bar = nullptr;
    QAction* post = nullptr;
    QLabel* label = nullptr;
    QComboBox* box = nullptr;
    QLineEdit* field = nullptr;
    QTableWidget* grid = nullptr;
    QTreeWidget* tree = nullptr;
    QPushButton* ok = nullptr;
    QString held = "Utilities";
    QStringList ran;
    int takes = 0;
    int refusals = 0;
};

QPoint SectionMiddle(QHeaderView* header, int section) {
    return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
}

QPoint ItemMiddle(QTreeWidget* tree, int row) {
    return tree->visualItemRect(tree->topLevelItem(row)).center();
}

struct Route {
    const char* name;
    const char* command; // what the command notes, "" for none (a switch of windows)
    std::function<void(Probe&)> run;
};

const std::vector<Route>& Routes() {
    static const std::vector<Route> routes = {
        {"a click on the button", "OK", [](Probe& w) { QTest::mouseClick(w.ok, Qt::LeftButton); }},
        {"a click through the window system", "OK",
         [](Probe& w) {
             QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.ok->mapTo(&w, w.ok->rect().center()));
         }},
        {"its access key", "OK", [](Probe& w) { hands::PressAccessKey(&w, 'K'); }},
        {"Tab, then Space on the button", "OK",
         [](Probe& w) {
             w.ok->setFocus(); // as Tab brings it; the box's own leaving takes nothing
             QTest::keyClick(w.ok, Qt::Key_Space);
         }},
        {"Enter in another field, to the default button", "OK",
         [](Probe& w) {
             hands::ClickWidget(w.field);
             QTest::keyClick(w.field, Qt::Key_Return);
         }},
        {"the menu item's shortcut", "Post", [](Probe& w) { hands::Press(&w, Qt::Key_T, Qt::ControlModifier); }},
        // Refused, the menu stays shut: the item is not there to click.
        {"the menu item clicked", "Post", [](Probe& w) { hands::ClickMenu(&w, "File|Post"); }},
        // The item chosen by its own key: a click into a menu the keys opened depends on where
        // earlier cases left the pointer and its clicks' times.
        {"the menu opened by its access key", "Post",
         [](Probe& w) {
             hands::Press(&w, Qt::Key_F, Qt::AltModifier);
             if (QWidget* menu = QApplication::activePopupWidget()) hands::Press(menu, Qt::Key_P);
         }},
        {"a header clicked", "header",
         [](Probe& w) {
             QHeaderView* h = w.grid->horizontalHeader();
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, SectionMiddle(h, 1));
         }},
        {"a header double-clicked", "sort",
         [](Probe& w) {
             QHeaderView* h = w.grid->horizontalHeader();
             QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, SectionMiddle(h, 0));
         }},
        {"a tree node clicked", "tree",
         [](Probe& w) { QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, ItemMiddle(w.tree, 1)); }},
        {"a pop-up item", "Expand",
         [](Probe& w) {
             hands::RightClickTreeItem(w.tree, w.tree->topLevelItem(0));
             if (QApplication::activePopupWidget()) hands::ClickInPopup("Expand");
         }},
        {"the title-bar close", "close", [](Probe& w) { w.windowHandle()->close(); }},
        {"the window's own close", "close", [](Probe& w) { w.close(); }},
        {"a switch to another window", "",
         [](Probe&) {
             auto* other = new QWidget;
             other->setAttribute(Qt::WA_DeleteOnClose);
             other->setObjectName("other");
             hands::Show(other);
             other->close();
         }},
    };
    return routes;
}

class CommitPoint : public ::testing::TestWithParam<size_t> {
protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "other") delete w;
    }
    // The name typed over the box's, not ended: no Enter, no Tab.
    static void TypeName(Probe& w, const QString& name) {
        hands::Show(&w);
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.box, name);
        ASSERT_EQ(w.box->currentText(), name);
        ASSERT_EQ(w.held, "Utilities");
    }
};

} // namespace

TEST_P(CommitPoint, TheTypedNameIsTakenBeforeTheCommand) {
    const Route& route = Routes()[GetParam()];
    Probe w(true);
    ASSERT_NO_FATAL_FAILURE(TypeName(w, "Water"));
    route.run(w);
    hands::Settle();
    EXPECT_EQ(w.held, "Water") << route.name;
    if (*route.command) EXPECT_EQ(w.ran, QStringList{QString(route.command) + "=Water"}) << route.name;
}

// The routes that run a command (all but the switch of windows, the last).
class CommitPointRefusal : public CommitPoint {};

TEST_P(CommitPointRefusal, ARefusedNameStopsTheCommand) {
    const Route& route = Routes()[GetParam()];
    ASSERT_TRUE(*route.command);
    Probe w(true);
    ASSERT_NO_FATAL_FAILURE(TypeName(w, "Nowhere"));
    route.run(w);
    hands::Settle();
    EXPECT_TRUE(w.ran.isEmpty()) << route.name << ": " << w.ran.join(", ").toStdString();
    EXPECT_GE(w.refusals, 1) << route.name;
    EXPECT_EQ(w.box->currentText(), "Utilities") << route.name;
    EXPECT_TRUE(w.isVisible()) << route.name;
    EXPECT_FALSE(QApplication::activePopupWidget()) << route.name;
}

std::string RouteName(const ::testing::TestParamInfo<size_t>& info) {
    QString name = Routes()[info.param].name;
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, CommitPoint, ::testing::Range(size_t(0), Routes().size()), RouteName);
INSTANTIATE_TEST_SUITE_P(Routes, CommitPointRefusal, ::testing::Range(size_t(0), Routes().size() - 1), RouteName);

// Alt with a letter runs the window's keys, never types the letter: not over a selected name,
// not after a typed one; the window's own handling of the key still sees it.
TEST(CommitPointKeys, AltWithALetterNeverTypesIt) {
    Probe w(true);
    hands::Show(&w);
    int seen = 0;
    struct Counter : QObject {
        int* seen;
        explicit Counter(int* s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_L &&
                static_cast<QKeyEvent*>(e)->modifiers() == Qt::AltModifier)
                ++*seen;
            return false;
        }
    } counter(&seen);
    w.box->installEventFilter(&counter);
    w.box->setFocus();
    w.box->lineEdit()->selectAll();
    QTest::keyClick(w.box, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(w.box->currentText(), "Utilities");
    EXPECT_EQ(w.box->lineEdit()->selectedText(), "Utilities");
    EXPECT_EQ(seen, 1);
    QTest::keyClick(w.box, Qt::Key_End);
    QTest::keyClicks(w.box, " Water");
    QTest::keyClick(w.box, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(w.box->currentText(), "Utilities Water");
    QTest::keyClick(w.field, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(w.field->text(), "");
    // Letters without Alt still type.
    QTest::keyClicks(w.field, "p");
    EXPECT_EQ(w.field->text(), "p");
}

// A box whose leaving takes the name and, refused, brings the user back: the button clicked
// meanwhile does not run, whichever way the click comes.
TEST(CommitPointKeys, AButtonClickedAsTheBoxRefusesItsNameDoesNotRun) {
    for (const bool throughWindow : {false, true}) {
        Probe w(true, Probe::Leaving::TakesAndPullsBack);
        ASSERT_NO_FATAL_FAILURE(hands::Show(&w));
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.box, "Nowhere");
        if (throughWindow)
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.ok->mapTo(&w, w.ok->rect().center()));
        else
            QTest::mouseClick(w.ok, Qt::LeftButton);
        hands::Settle();
        EXPECT_TRUE(w.ran.isEmpty()) << throughWindow;
        EXPECT_EQ(w.refusals, 1) << throughWindow;
        EXPECT_TRUE(w.box->hasFocus()) << throughWindow;
    }
}

// A refused press whose release never came back (a box took the mouse, the window went): the
// next click, once the name is mended, still clicks.
TEST(CommitPointKeys, AClickAfterARefusedPressWithoutItsReleaseStillClicks) {
    for (const bool throughWindow : {false, true}) {
        Probe w(true);
        ASSERT_NO_FATAL_FAILURE(hands::Show(&w));
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.box, "Nowhere");
        const QPoint at = w.ok->mapTo(&w, w.ok->rect().center());
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
        hands::Settle();
        ASSERT_EQ(w.refusals, 1) << throughWindow;
        ASSERT_TRUE(w.ran.isEmpty()) << throughWindow;
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.box, "Water");
        if (throughWindow)
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(w.ok, Qt::LeftButton);
        hands::Settle();
        EXPECT_EQ(w.ran, QStringList{"OK=Water"}) << throughWindow;
    }
}

// A window with no step of its own: the amount still in its cell's editor is the cell's before
// a command that takes no focus from the editor runs (a button that takes none, as a toolbar's,
// and a shortcut).
TEST(CommitPointKeys, AWindowWithoutAStepOfItsOwnEndsItsCellEditor) {
    desk::InstallCommitPoint();
    for (const bool shortcut : {false, true}) {
        Probe w(false);
        w.ok->setFocusPolicy(Qt::NoFocus);
        QString seen;
        const auto look = [&] { seen = w.grid->item(1, 1)->text(); };
        QObject::connect(w.ok, &QPushButton::clicked, &w, look);
        QObject::connect(w.post, &QAction::triggered, &w, look);
        hands::Show(&w);
        hands::TypeIntoCell(w.grid, 1, 1, "125.50", Qt::Key_unknown);
        ASSERT_NE(hands::CellEditor(w.grid), nullptr);
        if (shortcut)
            hands::Press(&w, Qt::Key_T, Qt::ControlModifier);
        else
            QTest::mouseClick(w.ok, Qt::LeftButton);
        EXPECT_EQ(seen, "125.50") << shortcut;
        EXPECT_EQ(hands::CellEditor(w.grid), nullptr) << shortcut;
    }
}

// A window with no step of its own whose box takes its name on leaving: a command that takes no
// focus from the box (a shortcut, a button that takes none) runs after the box's own leaving.
TEST(CommitPointKeys, AWindowWithoutAStepOfItsOwnHasItsEditorLeftBeforeTheCommand) {
    desk::InstallCommitPoint();
    for (const bool shortcut : {false, true}) {
        Probe w(false, Probe::Leaving::TakesAndPullsBack);
        w.ok->setFocusPolicy(Qt::NoFocus);
        hands::Show(&w);
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.box, "Water");
        ASSERT_EQ(w.held, "Utilities");
        if (shortcut)
            hands::Press(&w, Qt::Key_T, Qt::ControlModifier);
        else
            QTest::mouseClick(w.ok, Qt::LeftButton);
        hands::Settle();
        EXPECT_EQ(w.ran, QStringList{QString(shortcut ? "Post" : "OK") + "=Water"}) << shortcut;
        EXPECT_TRUE(w.box->hasFocus()) << shortcut;
        EXPECT_TRUE(desk::TakeCovers(w.box));
    }
}

// The steps a user takes between typing and a command move or hide the box, never leave it: the
// name typed is not taken, not asked about, and stays in the box with the focus; the command
// after takes it. Ending the typing with Tab takes it at once, as before.
TEST(CommitPointKeys, ResizesScrollsAndASwitchOfProgramsLeaveNothing) {
    desk::InstallCommitPoint();
    struct Step {
        const char* name;
        std::function<void(Probe&)> run;
    };
    const Step steps[] = {
        {"a resize", [](Probe& w) { w.resize(w.width() + 60, w.height() + 40); }},
        {"maximised", [](Probe& w) { w.showMaximized(); }},
        {"a wheel over the grid",
         [](Probe& w) {
             QWidget* port = w.grid->viewport();
             const QPointF at(port->width() / 2.0, port->height() / 2.0);
             QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(port, &wheel);
         }},
        {"a click on the scroll bar, through the window system",
         [](Probe& w) {
             QScrollBar* bar = w.grid->verticalScrollBar();
             const QPoint at = bar->mapTo(&w, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
             QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
         }},
        {"another program's window and back",
         [](Probe& w) {
             QApplication::setActiveWindow(nullptr);
             hands::Settle();
             QApplication::setActiveWindow(&w);
         }},
    };
    for (const bool stated : {true, false})
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (stated ? ", a step stated" : ", no step stated"));
            Probe w(stated, Probe::Leaving::TakesAndPullsBack);
            w.HideBoxOnLayout();
            hands::Show(&w);
            w.box->setFocus();
            QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w.box, "Water");
            const int scrolled = w.grid->verticalScrollBar()->value();
            step.run(w);
            hands::Settle();
            if (QString(step.name).contains("scroll") || QString(step.name).contains("wheel"))
                ASSERT_NE(w.grid->verticalScrollBar()->value(), scrolled) << "the grid scrolled";
            EXPECT_EQ(w.takes, 0);
            EXPECT_EQ(w.held, "Utilities");
            EXPECT_EQ(w.box->currentText(), "Water");
            EXPECT_TRUE(w.box->hasFocus());
            hands::Press(&w, Qt::Key_T, Qt::ControlModifier);
            hands::Settle();
            EXPECT_EQ(w.ran, QStringList{"Post=Water"});
        }
    // The control: Tab ends the typing, and the name is taken there and then.
    Probe w(true, Probe::Leaving::TakesAndPullsBack);
    w.HideBoxOnLayout();
    hands::Show(&w);
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.box, "Water");
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(w.held, "Water");
}

// A box the window lays over the grid (a child of its viewport, as Automatic Entries' account box)
// holds the focus while a cell's editor of another row is open: the take ends that editor with
// what was typed, and hands the view no control of the window's as an editor of its own.
TEST(CommitPointKeys, TheTakeEndsTheViewsOwnEditorNotABoxLaidOverIt) {
    desk::InstallCommitPoint();
    Probe w(false);
    auto* overlay = new QComboBox(w.grid->viewport());
    overlay->setEditable(true);
    overlay->setGeometry(w.grid->visualRect(w.grid->model()->index(0, 0)));
    hands::Show(&w);
    w.grid->setCurrentCell(0, 0);
    w.grid->edit(w.grid->model()->index(2, 1));
    QWidget* editor = hands::CellEditor(w.grid);
    if (!editor) editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "77.25");
    // The window keeps the cell's editor open when its own box takes the focus.
    struct KeepOpen : QObject {
        bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::FocusOut; }
    } keepOpen;
    editor->installEventFilter(&keepOpen);
    overlay->setFocus();
    editor->removeEventFilter(&keepOpen);
    ASSERT_EQ(QApplication::focusWidget(), overlay);
    QStringList warnings;
    static QStringList* seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (seen) *seen << m;
    });
    const bool ended = desk::TakeEditors(&w);
    qInstallMessageHandler(previous);
    seen = nullptr;
    EXPECT_TRUE(ended);
    EXPECT_EQ(w.grid->item(2, 1)->text(), "77.25");
    EXPECT_TRUE(std::none_of(warnings.begin(), warnings.end(),
                             [](const QString& m) { return m.contains("does not belong to this view"); }))
        << warnings.join(" | ").toStdString();
}

// A press on a cell's check box while a name is typed: the step takes the name (asking in a box
// of its own, which takes the click's release), then the box clicked is ticked once; a name
// refused leaves it as it was.
TEST(CommitPointKeys, AClickOnACellsCheckBoxWhileTypingTicksItOnceTheNameIsTaken) {
    for (const QString name : {"Water", "Nowhere"}) {
        SCOPED_TRACE(name.toStdString());
        Probe w(true);
        QTableWidgetItem* cell = w.grid->item(1, 0);
        cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
        cell->setCheckState(Qt::Unchecked);
        int toggles = 0;
        QObject::connect(w.grid, &QTableWidget::itemChanged, &w, [&](QTableWidgetItem* i) { toggles += i == cell; });
        QPoint at;
        bool asked = false;
        desk::StateTakeStep(&w, [&] {
            QDialog box(&w);
            box.setObjectName("AskBox");
            hands::WhenShown("AskBox", [&](QWidget* shown) {
                QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
                asked = true;
                static_cast<QDialog*>(shown)->accept();
            });
            box.exec();
            return w.Take();
        });
        hands::Show(&w);
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.box, name);
        const QModelIndex i = w.grid->model()->index(1, 0);
        QStyleOptionViewItem opt;
        opt.initFrom(w.grid);
        opt.rect = w.grid->visualRect(i);
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = cell->text();
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QRect box = w.grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w.grid);
        at = w.grid->viewport()->mapTo(&w, box.center());
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
        hands::Settle();
        EXPECT_TRUE(asked);
        const bool taken = name != "Nowhere";
        EXPECT_EQ(w.held, taken ? name : "Utilities");
        EXPECT_EQ(cell->checkState(), taken ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(toggles, taken ? 1 : 0);
    }
}
