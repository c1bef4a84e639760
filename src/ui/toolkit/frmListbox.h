#pragma once
// The selection list window. The answer is the tag of cmdListBox[1] ("Tag" property):
// "True" after Cancel, "-1" after Delete All, anything else after OK.
#include "platform/desktop/printing.h"
#include "ui/toolkit/list_box.h"

#include <QDialog>

#include <array>
#include <memory>

class QListWidget;
class QPushButton;

namespace mv {

class frmListbox : public QDialog {
public:
    explicit frmListbox(QWidget* parent = nullptr);
    ~frmListbox() override;

    QListWidget* lstListBox = nullptr;
    // 1 OK, 2 Cancel, 3 Help, 4 Print, 5 Delete All (element 0 unused).
    std::array<QPushButton*, 6> cmdListBox{};
    CListSearch& Search() { return *m_search; }

    // Prints the caption and every line on the default printer.
    void PrintList();
    // The caption and the rows on the printer, with the caption and page number on later pages.
    desk::PrintResult PrintListOn(QPrinter& printer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ClickOK(int index);
    void Cancel();
    void Help();
    void DeleteAll();
    bool ButtonHotKey(QKeyEvent* event);
    std::unique_ptr<CListSearch> m_search;
};

} // namespace mv
