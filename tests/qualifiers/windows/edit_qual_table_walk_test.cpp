// A seeded walk of user steps through the qualifier-table editor: tables made, copied,
// renamed, deleted and chosen; the labels clicked (one shows every table or one); qualifiers added, edited (duplicates and empty texts too),
// removed, moved and sorted; Save, and Close with or without saving followed by a new opening.
// The walk keeps its own model of the tables, the grid's height, the current table and row,
// the rows shown and the unsaved mark, from the editor's rules, and after every step
// compares everything the window shows and the file holds with it.
#include "platform/grid/grid_views.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmAddQual.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "shell/globals.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace mv;

namespace {

struct Table {
    QString name;
    QStringList cells; // rows 1 and down of the table's column
};

bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the editor must hold and show, and what the file must hold, after each step.
struct Model {
    std::vector<Table> tables;
    int height = 1; // rows of the qualifier grid, the name row included
    int table = -1; // the current table (the current column)
    int row = 0;    // the current row of the qualifier grid
    std::vector<bool> hidden; // rows of the current table hidden, by row (0 unused)
    bool showAll = false;     // every table's column and every row shown
    bool dirty = false;
    QString saved; // the file's text

    int Count() const { return int(tables.size()); }
    QString& Cell(int r) { return tables[size_t(table)].cells[r - 1]; }
    QString CellOf(int t, int r) const { return tables[size_t(t)].cells[r - 1]; }
    // Qualifiers from the top down to the first empty cell.
    int Filled() const {
        if (table < 0) return 0;
        for (int r = 1; r < height; ++r)
            if (CellOf(table, r).isEmpty()) return r - 1;
        return height - 1;
    }
    bool TableExists(const QString& name) const {
        return std::any_of(tables.begin(), tables.end(), [&](const Table& t) { return SameText(t.name, name); });
    }
    bool InTable(const QString& text) const {
        if (text.isEmpty() || table < 0) return false;
        for (int r = 1; r < height; ++r)
            if (SameText(CellOf(table, r), text)) return true;
        return false;
    }
    bool RowShown(int r) const { return r >= 1 && r < height && !hidden[size_t(r)]; }
    // The current row never rests on a row out of sight: the nearest one shown above, else
    // below; a table without a qualifier shown keeps it.
    void KeepRowShown() {
        if (table < 0 || row < 1 || row >= height || !hidden[size_t(row)]) return;
        for (int r = row - 1; r >= 1; --r)
            if (!hidden[size_t(r)]) {
                row = r;
                return;
            }
        for (int r = row + 1; r < height; ++r)
            if (!hidden[size_t(r)]) {
                row = r;
                return;
            }
    }
    // A table becomes the one shown: its empty rows hidden.
    void Show(int t) {
        table = t;
        hidden.assign(size_t(height), false);
        if (t >= 0 && !showAll)
            for (int r = 1; r < height; ++r)
                hidden[size_t(r)] = CellOf(t, r).isEmpty();
        KeepRowShown();
    }
    QString FileText() const {
        QString text;
        for (const Table& t : tables)
            text += t.name + (t.cells.isEmpty() ? QString() : ";" + t.cells.join(';')) + '\r';
        return text;
    }
    // An opening: the file's tables sorted by name, the first one shown on its first row.
    void Open() {
        tables.clear();
        int width = 0;
        for (const QString& line : saved.split('\r', Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(';');
            if (cells.front().isEmpty()) continue;
            width = std::max(width, int(cells.size()));
            tables.push_back({cells.front(), cells.mid(1)});
        }
        for (Table& t : tables)
            while (t.cells.size() < width - 1)
                t.cells.append(QString());
        std::stable_sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) {
            const int c = a.name.compare(b.name, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.name < b.name;
        });
        height = tables.empty() ? 1 : width;
        row = 0;
        showAll = false;
        Show(tables.empty() ? -1 : 0);
        if (height >= 2 && !tables.empty()) {
            row = 1;
            KeepRowShown();
        }
        dirty = false;
    }
    void AddTable(const QString& name, const QStringList& cells) {
        tables.push_back({name, cells});
        dirty = true;
        Show(Count() - 1);
    }
    void Insert(const QString& text) {
        if (height < 2 || !CellOf(table, height - 1).isEmpty()) {
            ++height;
            for (Table& t : tables)
                t.cells.append(QString());
            hidden.push_back(!showAll);
        }
        const int k = Filled();
        const int p = k < row ? k + 1 : row + 1;
        const int last = height - 1;
        for (int r = last - 1; r >= p; --r) {
            Cell(r + 1) = Cell(r);
            if (!Cell(r + 1).isEmpty()) hidden[size_t(r + 1)] = false;
        }
        Cell(p) = text;
        hidden[size_t(p)] = false;
        row = p;
        dirty = true;
    }
    // The cells below the current row move up one row and the last row empties: a qualifier
    // is never left twice. A row shows while it holds a qualifier (all rows in show-all mode).
    void Remove() {
        const int last = height - 1;
        for (int r = row; r < last; ++r)
            Cell(r) = Cell(r + 1);
        Cell(last).clear();
        for (int r = row; r <= last; ++r)
            hidden[size_t(r)] = !showAll && Cell(r).isEmpty();
        dirty = true;
        if (Cell(row).isEmpty() && row > 1) --row;
        KeepRowShown();
    }
    void Sort() {
        const QString kept = Cell(row);
        QStringList items;
        for (int r = 1; r < height; ++r)
            if (!Cell(r).isEmpty()) items << Cell(r);
        std::stable_sort(items.begin(), items.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (int r = 1; r < height; ++r) {
            if (r <= items.size()) {
                if (Cell(r) != items[r - 1]) {
                    Cell(r) = items[r - 1];
                    dirty = true;
                }
            } else {
                Cell(r).clear();
            }
        }
        row = 1;
        for (int r = 1; r < height; ++r)
            if (Cell(r) == kept) {
                row = r;
                break;
            }
        KeepRowShown();
    }
    bool EditEnabled() const { return row > 0 && Count() > 0 && Filled() > 0 && RowShown(row); }
};

const char* const kNames[] = {"Banks", "BANKS", "Funds", "Cash", "cash", "Joint", "Trust", "Z"};
const char* const kQualifiers[] = {"A1", "B2", "C3", "JOINT", "X", "Y9", "K", "M4"};

class EditQualTableWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAcctQualifier();
        ResetAddQualList();
        SetQualifierListLoader([](QualifierList& list) { list.Items = {QStringLiteral("JOINT")}; });
        frmEditQualTable::ResetSearchState();
        EntityName = QStringLiteral("ACME");
        GetQualTablePath(path, owner);
    }
    static QString FileText(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(f.readAll());
    }
    std::unique_ptr<frmEditQualTable> Open() {
        auto w = std::make_unique<frmEditQualTable>();
        hands::Show(w.get());
        return w;
    }

    // Everything shown and stored against the model; the first difference is reported.
    QString Compare(const frmEditQualTable& w, const Model& m) const {
        const vb::FlexGrid& g = *w.grdQualifiers;
        const vb::FlexGrid& list = *w.grdTables;
        auto differ = [](const QString& what, QString is, QString want) {
            is.replace('\r', "\\r");
            want.replace('\r', "\\r");
            return what + ": is \"" + is + "\", should be \"" + want + "\"";
        };
        if (FileText(path) != m.saved) return differ("file", FileText(path), m.saved);
        if (g.Cols() != m.Count()) return differ("tables", QString::number(g.Cols()), QString::number(m.Count()));
        if (list.Rows() != m.Count())
            return differ("table list rows", QString::number(list.Rows()), QString::number(m.Count()));
        if (g.Rows() != m.height) return differ("grid rows", QString::number(g.Rows()), QString::number(m.height));
        for (int t = 0; t < m.Count(); ++t) {
            const QString name = m.tables[size_t(t)].name;
            if (g.TextMatrix(0, t) != name) return differ(QString("name of column %1").arg(t), g.TextMatrix(0, t), name);
            if (list.TextMatrix(t, 0) != name) return differ(QString("name in list row %1").arg(t), list.TextMatrix(t, 0), name);
            for (int r = 1; r < m.height; ++r)
                if (g.TextMatrix(r, t) != m.CellOf(t, r))
                    return differ(QString("cell %1 of %2").arg(r).arg(name), g.TextMatrix(r, t), m.CellOf(t, r));
        }
        if (w.TablesChanged != m.dirty) return differ("unsaved mark", QString::number(w.TablesChanged), QString::number(m.dirty));
        if (w.cmdEditQualTable[12]->isEnabled() != m.dirty) return "Save enabled differs from the unsaved mark";
        if (m.Count() == 0) return QString();
        if (list.Row() != m.table) return differ("current table", QString::number(list.Row()), QString::number(m.table));
        if (g.Col() != m.table) return differ("current column", QString::number(g.Col()), QString::number(m.table));
        for (int t = 0; t < m.Count(); ++t)
            if (g.ColHidden(t) != (!m.showAll && t != m.table)) return QString("column %1 shown wrongly").arg(t);
        if (w.ShowAllTables != m.showAll) return differ("show all", QString::number(w.ShowAllTables), QString::number(m.showAll));
        if (m.height < 2) return QString();
        if (g.Row() != m.row) return differ("current row", QString::number(g.Row()), QString::number(m.row));
        for (int r = 1; r < m.height; ++r)
            if (g.RowHidden(r) != m.hidden[size_t(r)])
                return differ(QString("row %1 hidden").arg(r), QString::number(g.RowHidden(r)),
                              QString::number(m.hidden[size_t(r)]));
        if (w.cmdEditQualTable[16]->isEnabled() != m.EditEnabled())
            return differ("Edit enabled", QString::number(w.cmdEditQualTable[16]->isEnabled()),
                          QString::number(m.EditEnabled()));
        return QString();
    }

    // Types over the open cell editor's text and ends with Return; an empty text erases it.
    static void TypeInEditor(QWidget* window, QAbstractItemView* view, const QString& text) {
        QWidget* editor = hands::CellEditor(view);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            hands::Press(window, Qt::Key_Backspace);
        else
            hands::Type(window, text);
        hands::Press(window, Qt::Key_Return);
        hands::Settle();
    }

    // A refused text leaves the editor open with it; Escape gives the edit up.
    static void GiveUpRefusedEdit(QWidget* window, QAbstractItemView* view, const QString& typed) {
        QWidget* editor = hands::CellEditor(view);
        ASSERT_NE(editor, nullptr) << "a refused text closes the editor";
        EXPECT_EQ(editor->property("text").toString(), typed);
        hands::Press(window, Qt::Key_Escape);
        hands::Settle();
        EXPECT_EQ(hands::CellEditor(view), nullptr);
    }

    void Walk(quint32 seed, int steps) {
        QRandomGenerator random(seed);
        auto pick = [&](int n) { return int(random.bounded(n)); };
        auto chance = [&](int percent) { return pick(100) < percent; };
        testsupport::ScopedPrompter prompter;
        dialogtest::Driver<frmAddQual> add;

        // MARAVEL_WALK_TRACE=1 prints every step.
        const bool trace = qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE");
        Model m;
        // A file of two to four tables of one width, some cells empty.
        {
            const int width = 2 + pick(3);
            QStringList used;
            for (int n = 2 + pick(3); n > 0; --n) {
                const QString name = QString::fromLatin1(kNames[pick(8)]);
                if (std::any_of(used.begin(), used.end(), [&](const QString& u) { return SameText(u, name); })) continue;
                used << name;
                QStringList row{name};
                for (int c = 1; c < width; ++c)
                    row << (chance(70) ? QString::fromLatin1(kQualifiers[pick(8)]) : QString());
                // Qualifiers of a table are unique.
                for (int c = 1; c < row.size(); ++c)
                    for (int d = 1; d < c; ++d)
                        if (SameText(row[c], row[d])) row[c].clear();
                m.saved += row.join(';') + '\r';
            }
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(m.saved.toUtf8());
        }
        m.Open();
        auto w = Open();

        for (int i = 0; i < steps; ++i) {
            QString step = QString("seed %1 step %2: ").arg(seed).arg(i);
            const int action = pick(16);
            QWidget* win = w.get();
            // The desktop gives the window back its activation when a dialog over it closes.
            if (QApplication::activeWindow() != win) hands::Show(win);
            auto button = [&](int index) { return hands::ClickButton(win, QString("cmdEditQualTable_%1").arg(index)); };
            switch (action) {
            case 0: { // a table chosen in the list
                if (m.Count() == 0) continue;
                const int t = pick(m.Count());
                step += "click table " + m.tables[size_t(t)].name;
                hands::ClickCell(w->grdTablesView, t, 0);
                m.Show(t);
                break;
            }
            case 1: { // a qualifier chosen
                if (m.Count() == 0) continue;
                QList<int> shown;
                for (int r = 1; r < m.height; ++r)
                    if (m.RowShown(r)) shown << r;
                if (shown.isEmpty()) continue;
                const int r = shown[pick(int(shown.size()))];
                step += QString("click qualifier row %1").arg(r);
                hands::ClickCell(w->grdQualifiersView, r - 1, m.table);
                m.row = r;
                break;
            }
            case 2:
            case 3: { // New, or Copy of the current table
                const bool copy = action == 3;
                const QString name = chance(10) ? QString() : QString::fromLatin1(kNames[pick(8)]);
                step += (copy ? "copy as \"" : "new \"") + name + '"';
                if (copy && m.Count() == 0) {
                    EXPECT_FALSE(button(3)) << step.toStdString();
                    break;
                }
                prompter.Input(name);
                const bool duplicate = !name.isEmpty() && m.TableExists(name);
                if (duplicate) prompter.Answer(vb::vbOK);
                ASSERT_TRUE(button(copy ? 3 : 0)) << step.toStdString();
                if (name.isEmpty() || duplicate) break;
                const QStringList cells = copy ? m.tables[size_t(m.table)].cells : QStringList();
                QStringList empty;
                for (int r = 1; r < m.height; ++r)
                    empty << QString();
                m.AddTable(name, copy ? cells : empty);
                break;
            }
            case 4: { // Delete, answered Yes, No or Cancel
                if (m.Count() == 0) {
                    EXPECT_FALSE(button(1)) << step.toStdString();
                    break;
                }
                const int answer = chance(70) ? vb::vbYes : (chance(50) ? vb::vbNo : vb::vbCancel);
                step += "delete " + m.tables[size_t(m.table)].name + QString(" answering %1").arg(answer);
                prompter.Answer(answer);
                ASSERT_TRUE(button(1)) << step.toStdString();
                if (answer != vb::vbYes) break;
                m.tables.erase(m.tables.begin() + m.table);
                m.dirty = true;
                m.Show(m.Count() == 0 ? -1 : std::min(m.table, m.Count() - 1));
                break;
            }
            case 5: { // Rename in place
                if (m.Count() == 0) continue;
                const QString name = chance(10) ? QString() : QString::fromLatin1(kNames[pick(8)]);
                const QString old = m.tables[size_t(m.table)].name;
                step += "rename " + old + " to \"" + name + '"';
                ASSERT_TRUE(button(2)) << step.toStdString();
                TypeInEditor(win, w->grdTablesView, name);
                const bool taken = SameText(name, old) || (!name.isEmpty() && !m.TableExists(name));
                if (taken) {
                    if (name != old) m.dirty = true;
                    m.tables[size_t(m.table)].name = name;
                } else {
                    GiveUpRefusedEdit(win, w->grdTablesView, name);
                }
                break;
            }
            case 6: { // Add through the Add Qualifier dialog
                const QString text = chance(25) && m.Filled() > 0 ? m.Cell(1 + pick(m.Filled())).toLower()
                                                                    : QString::fromLatin1(kQualifiers[pick(8)]);
                step += "add " + text;
                if (m.Count() == 0) {
                    EXPECT_FALSE(button(5)) << step.toStdString();
                    break;
                }
                add.Then([text](frmAddQual* d) {
                    hands::TypeIntoField(d->cboAcctQual, text);
                    ASSERT_TRUE(hands::ClickButton(d, "cmdAcctQual_0"));
                });
                const QString stored = text.toUpper();
                const bool duplicate = m.InTable(stored);
                if (duplicate) prompter.Answer(vb::vbOK);
                ASSERT_TRUE(button(5)) << step.toStdString();
                if (!duplicate) m.Insert(stored);
                break;
            }
            case 7: { // Remove
                const bool enabled = m.row > 0 && m.Count() > 0 && m.Filled() > 0;
                step += QString("remove row %1").arg(m.row);
                EXPECT_EQ(button(6), enabled) << step.toStdString();
                if (enabled) m.Remove();
                break;
            }
            case 8: { // Edit in place: a new text, the same in another case, a duplicate or nothing
                const int k = m.Filled();
                QString text;
                const int kind = pick(4);
                if (kind == 0 && k > 0) text = m.Cell(1 + pick(k)).toLower();
                else if (kind == 1 && m.EditEnabled()) text = m.Cell(m.row).toLower();
                else if (kind == 2) text = QString();
                else text = QString::fromLatin1(kQualifiers[pick(8)]);
                step += QString("edit row %1 to \"%2\"").arg(m.row).arg(text);
                const bool enabled = m.EditEnabled();
                ASSERT_EQ(button(16), enabled) << step.toStdString();
                if (!enabled) break;
                TypeInEditor(win, w->grdQualifiersView, text);
                const QString old = m.Cell(m.row);
                // The cell's own text does not count against it.
                QString& cell = m.Cell(m.row);
                cell.clear();
                const bool duplicate = !SameText(text, old) && m.InTable(text);
                cell = old;
                if (duplicate) {
                    GiveUpRefusedEdit(win, w->grdQualifiersView, text);
                } else {
                    if (text != old) m.dirty = true;
                    cell = text;
                }
                break;
            }
            case 9:
            case 10: { // Move Up, Move Down
                const bool up = action == 9;
                const bool enabled = m.Count() > 0 && (up ? m.row > 1 : m.row >= 1 && m.row <= m.Filled() - 1);
                step += up ? "move up" : "move down";
                EXPECT_EQ(button(up ? 7 : 8), enabled) << step.toStdString();
                if (!enabled) break;
                const int other = up ? m.row - 1 : m.row + 1;
                std::swap(m.Cell(m.row), m.Cell(other));
                m.row = other;
                m.dirty = true;
                m.KeepRowShown();
                break;
            }
            case 11: { // Sort
                const bool enabled = m.Filled() > 1;
                step += "sort";
                EXPECT_EQ(button(9), enabled) << step.toStdString();
                if (enabled) m.Sort();
                break;
            }
            case 14:
            case 15: { // a click on a label, as the desktop delivers it (the button down meanwhile)
                const int label = action - 14;
                step += QString("click label %1").arg(label);
                hands::ClickAsTheDesktop(w->lblEditQualTable[size_t(label)]);
                // "Qualifiers in Table:" shows every table or the current one alone.
                if (label == 1) {
                    m.showAll = !m.showAll;
                    m.Show(m.table);
                }
                break;
            }
            case 12: { // Save
                step += "save";
                EXPECT_EQ(button(12), m.dirty) << step.toStdString();
                if (!m.dirty) break;
                m.saved = m.FileText();
                m.dirty = false;
                break;
            }
            default: { // Close, answering the question when there are unsaved changes, and open again
                const int answer = !m.dirty ? 0 : chance(45) ? vb::vbYes : chance(80) ? vb::vbNo : vb::vbCancel;
                step += QString("close answering %1, open again").arg(answer);
                if (answer) prompter.Answer(answer);
                ASSERT_TRUE(button(13)) << step.toStdString();
                hands::Settle();
                if (answer == vb::vbCancel) {
                    EXPECT_TRUE(w->isVisible()) << step.toStdString();
                    break;
                }
                EXPECT_FALSE(w->isVisible()) << step.toStdString();
                if (answer == vb::vbYes) m.saved = m.FileText();
                w.reset();
                w = Open();
                m.Open();
                break;
            }
            }
            hands::Settle();
            if (trace) qInfo("%s", qPrintable(step));
            const QString fault = Compare(*w, m);
            if (!fault.isEmpty() || HasFailure()) {
                ADD_FAILURE() << step.toStdString() << " -- " << fault.toStdString() << " (seed " << seed << ")";
                return;
            }
        }
    }

    QString path, owner;
    dialogtest::Folders folders;
};

} // namespace

// Seeds of their own: MARAVEL_WALK_SEED=n runs the walk once more with that seed.
TEST_F(EditQualTableWalk, EveryStepLeavesWhatTheRulesSay) {
    for (quint32 seed : {11u, 2026u, 68068u}) {
        SCOPED_TRACE(seed);
        Walk(seed, 300);
        if (HasFailure()) return;
    }
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")), 300);
}
