#pragma once
// What the two account list windows (Select Account and the lots of a split sell) are alike:
// a modal dialog over a grid of accounts that answers with the tag of its OK button ("1" OK,
// "True" Cancel, "-1" Qualifier, "-2" Symbol, "-3" Refresh), with the list buttons, the pop-up
// menu's items, the shared keys, Find and Print, and the View choice.
#include "accounts/select/act_list_menu.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

namespace mv {

class ActListDialog : public QDialog, public ActListMenuItems {
public:
    ~ActListDialog() override;

    vb::FlexGrid* flexActList = nullptr;
    vb::FlexView* flexActListView = nullptr;
    // 1 OK, 2 Cancel, 3 Help, 4 Menu, 5 Qualifier, 6 Symbol (only where the list takes one)
    std::array<QPushButton*, 7> cmdListBox{};
    QLabel* lblSymbol = nullptr;

    // The answer (the tag of cmdListBox(1)).
    QString Tag() const { return m_tag; }

    // What each list does its own way: a list button pressed; the rows a Show Only choice or
    // Include Sold leaves; a column sorted, hidden, or all shown again; the default columns;
    // the export; the grid's current row made the view's, scrolled into view.
    virtual void ClickButton(int index) = 0;
    virtual void ShowOnlyClass(int k) = 0;
    virtual void ShowClassGroup(int g) = 0;
    virtual void ShowFormatGroup(int f) = 0;
    virtual void ShowAllClasses() = 0;
    virtual void ToggleIncludeSold() = 0;
    virtual void SortByColumn(int col) = 0;
    virtual void HideColumn(int col) = 0;
    virtual void ShowAllColumns() = 0;
    virtual void ResetColumns() = 0;
    virtual void ExportList() = 0;
    virtual void ShowCurrentRow() = 0;

    // A View item chosen: checked, and the list is built again for it.
    void ChooseView(int item);
    // The Hide and Sort checks as the grid stands, then the pop-up at the point.
    void UpdatePopupChecks();
    void ShowPopup(const QPoint& globalPos);
    void FindInList(bool findNext);
    void PrintList();
    // The key handling of the window, its buttons and the grid (VB key code and shift).
    bool HandleKeyDown(int key, int shift);

protected:
    explicit ActListDialog(QWidget* parent);
    // The commands of the menu, the buttons and the keys, bound to the window (a list adds
    // its Qualifier and Symbol requests).
    virtual ActListCommands Commands();
    // The list buttons 1 to count (captions[i]; tips[i], "" for none), each pressing
    // ClickButton, and the hidden symbol label; the buttons' row, right-aligned, in the order.
    QHBoxLayout* BuildListButtons(int count, const char* const captions[], const char* const tips[],
                                  std::initializer_list<int> order);
    // The grid with its header row and cols columns (column sets up each), no fixed column
    // and no rows yet.
    void SetUpListGrid(int cols, const std::function<void(vb::FlexGrid& grid, int col)>& column);
    // Ends the window with the answer.
    void Answer(const QString& tag);
    // The buttons both lists have: 2 Cancel, 3 Help on the topic, 4 Menu.
    void ClickListButton(int index, const QString& helpTopic);
    // Without the qualifier right, or with the qualifier dialog open, the Qualifier button and
    // item are disabled: true then.
    bool DisableQualifierChoice();
    void keyPressEvent(QKeyEvent* event) override;

    QString m_section;
    QString m_tag;
    int m_showClass = 0, m_showGroup = 0, m_showFormat = 0;

private:
    struct FindSettings;
    std::unique_ptr<FindSettings> m_find;
};

} // namespace mv
