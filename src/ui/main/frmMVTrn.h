#pragma once
// The main transaction window: the one window that stays open from start-up to the end of
// the process. Closing it saves its place, unloads every other window and ends the program.
#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QToolBar;

namespace mv {

class frmMVTrn : public QMainWindow {
public:
    explicit frmMVTrn(QWidget* parent = nullptr);
    ~frmMVTrn() override;

    // Menus.
    QMenu* mnuFile = nullptr;
    QAction* mnuFileClose = nullptr;
    QMenu* mnuoptions = nullptr;
    QAction* mnuShowToolbar = nullptr;
    QAction* mnuToolBarCustomize = nullptr;
    QAction* mnuToolBarReset = nullptr;
    QAction* mnuShowStatusBar = nullptr;
    QAction* mnuSoftwareUpdateReminder = nullptr;
    QMenu* Help = nullptr;
    std::array<QAction*, 6> mnuHelp{}; // 1 to 5
    QAction* mnuHelpQMIontheWeb = nullptr;
    QAction* mnuHelpUpdateSoftware = nullptr;
    QAction* mnuHelpSendEmail = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QToolBar* tbrToolbar = nullptr;

    // Gives the review grid the focus when it holds rows (no grid yet: nothing).
    void FocusReviewGridIfFilled();
    void ShowWindowHelp();

    // What the unload does last: ends the program (tests replace it).
    using ExitHandler = std::function<void()>;
    static void SetExitHandler(ExitHandler handler);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Load();
    bool m_loaded = false;
    bool m_unloading = false;
};

} // namespace mv
