#pragma once
// The file selection window: the modal window in which the user picks the investment firm,
// the statement date (or a range of dates) and the statement file, or starts an OFX sign-on.
// The engine's open routine shows it; the window hands the chosen file and dates to the
// engine in its load step and closes. Closing it any other way means no file was chosen.
//
// The price program runs the same window as its main window (program code 1): the user picks
// a firm, the valuation date and one or several price files; Load converts them into the
// price import file, and closing the window ends that program.
#include "shell/ini_settings.h"
#include "ui/main/file_names.h"
#include "ui/main/options_help_menus.h"
#include "ui/main/window_toolbar.h"
#include "ui/toolkit/status_panel.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;

namespace mv {

class frmMVPrices : public QDialog, public OptionsHelpMenus {
public:
    explicit frmMVPrices(QWidget* parent = nullptr, int programCode = kTransactionProgramCode);
    ~frmMVPrices() override;

    // ---- Controls
    TBToolbar* tbrToolbar = nullptr;
    QStatusBar* sbrStatusBar = nullptr;
    StatusPanel* sbrPanel1 = nullptr; // first status-bar panel
    QGroupBox* fraBrokerBank = nullptr;
    QLabel* lblBroker = nullptr;
    std::array<QPushButton*, 7> cmdMVPrices{}; // 1 to 6
    QGroupBox* fraDate = nullptr;
    QLabel* lblBrokerageActNum = nullptr;
    QFrame* Line1 = nullptr;
    std::array<QLabel*, 4> lblMVPrices{};    // 0 to 3
    std::array<QLineEdit*, 2> txtMVPrices{}; // 0 to 1
    std::array<QScrollBar*, 2> vsbDate{};    // 0 to 1
    QLabel* imgMVPrices = nullptr;
    QFrame* fraFile = nullptr;
    std::array<QLabel*, 2> lblFileName{}; // 0 to 1

    // ---- Menus
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileLoad = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuMultiSelect = nullptr;
    QAction* mnuFileOpenUnposted = nullptr;
    QAction* mnuFileSignon = nullptr;
    QAction* mnuFileClose = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewCalendar = nullptr;
    QAction* mnuViewNotepad = nullptr;
    QAction* mnuViewline1 = nullptr;
    QAction* mnuViewOptionsFile = nullptr;
    QAction* mnuViewBrokerFile = nullptr;
    QAction* mnuViewPriceFile = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuMVTrnOptions = nullptr;

    // ---- Window state
    int ProgramCode = kTransactionProgramCode; // kPriceProgramCode in the price program
    QString PriceWord; // "Price" or "Transaction": the kind of file, in captions and messages
    QString FileExt;
    QString FirmFolder;
    int CurDateBox = 0;
    QString SavedDateText;
    std::array<long, 2> ScrollValues{};
    std::vector<QString> FirmNames; // 1..n display names, 0 the list caption
    std::vector<long> FirmOrder;    // 1..n
    std::unique_ptr<WindowToolbar> Toolbar;

    // ---- Public methods
    QString MVFileExt(const QString& brokerId) const;
    QString MVFilePrefix(const QString& brokerId) const;
    void SavemnuSoftwareUpdateReminder();
    bool IsPriceMode() const { return ProgramCode == kPriceProgramCode; }

    // ---- Operations
    QString SelectedBrokerId() const;
    QString FileNameForDate(const QString& mmddyy, const QString& ext) const;
    QString ShownFileExt() const;
    void ShowDateFileName(int box, const QString& mmddyy);
    // A statement on a file line that another copy's post archived meanwhile (its name's last
    // character made "9"): the line shows the archive, so it names what a load would open.
    void FollowArchivedFiles();
    // The window's default height: what its controls need in this mode.
    void FitDesignHeight();
    static QString YesterdayText();
    void BrowseForFile(long helpContext, bool& cancelled);
    void ShowOpenDialog(QString& path, const QString& ext, long helpContext, bool& cancelled);
    void LoadByDate();
    void LoadShownFile();
    void LoadStatementFile(const QString& brokerId, const QString& mmddyy, const QString& path, bool& failed);
    void LoadFileList(const QString& brokerId, const QString& mmddyy, const QString& nameList, bool& failed);
    void ChangeFirm();
    int FirmListPosition(const QString& displayName) const;
    void OpenFirmWebSite();
    void SetFileStatusText(const QString& text);
    bool ValidateDateBox(QString& text, int box);
    void SelectFirmById(const QString& brokerId);
    void RefreshFirmControls();
    void ShowBrokerageAcctCaption();
    void CalendarForDate(int box);
    void ApplyMenuRights(long column);
    void SetTestModeMenus(bool visible);
    void ApplyTestModeMenus();
    void ClearButtonBold();
    void LoadWindowSettings();
    void SaveWindowSettings();
    // The window's settings as its close writes them, remembered as shown at the end of its
    // load; the firm's folder and extension each time a firm is shown.
    void ShowWindowSettings();
    void ShowFirmSettings(const QString& brokerId);
    void SaveFirmFolder(const QString& brokerId);
    // The statement date the close keeps for the account.
    QString DateToKeep() const;
    void ShowWindowHelp();
    static long BrowseHelpContext() { return 103; }
    static long PriceFileDialogHelpId() { return 80103; }
    static QString BAAPriceFilePrefix() { return mv::BAAPriceFilePrefix(); }
    // The open dialog's help context of the window's program.
    long FileDialogHelpId() const { return IsPriceMode() ? PriceFileDialogHelpId() : BrowseHelpContext(); }

    // The folder an open dialog starts in for the folder or suggested path given.
    QString StartFolder(const QString& initial) const;

    // ---- Price mode
    // The open dialog for price files; result -1 when cancelled or no firm is chosen.
    void ShowOpenPriceFileDialog(QString& path, const QString& ext, long helpContext, int& result);
    // Load: converts the file (or the multiple selection) shown in the first file label;
    // after a load whose last conversion wrote prices the window closes (ending the program).
    // askDate: the date box was empty when Load was asked for, and a file was then chosen
    // whose name may have filled it: the valuation date is asked for all the same.
    void LoadSelectedPriceFiles(bool askDate = false);
    // One file into the price import file; a missing file asks to browse and counts as not
    // loaded (result 1). The valuation date ("mmddyy") comes back as the update left it.
    void LoadOnePriceFile(const QString& brokerId, QString& mmddyy, const QString& path, int appendFlag,
                          int& result);
    // Each file of a multiple selection ("folder; name; name"), into one price import file.
    void LoadPriceFileList(const QString& brokerId, QString& mmddyy, const QString& nameList, int& result);
    void SavePriceWindowSettings();

    // Menu commands.
    void mnuFileOpen_Click();
    void mnuFileOpenUnposted_Click();
    void mnuFileSignon_Click();
    void mnuFileClose_Click();
    void mnuViewBrokerFile_Click();
    void mnuViewPriceFile_Click();
    void mnuViewOptionsFile_Click();
    void mnuMVTrnOptions_Click();
    void mnuSoftwareUpdateReminder_Click();
    void mnuHelpUpdateSoftware_Click();
    void mnuHelpAbout_Click();
    // The toolbar's button click.
    void tbrToolbar_ButtonClick(const QString& key);

    // The windows of other subsystems this window opens; unset entries fall back to the
    // main window's services where it has the same one, else do nothing.
    struct ServicesSet {
        std::function<void()> showSignon;             // the OFX sign-on window, modal
        std::function<void()> checkUpdateReminder;    // the software-update reminder
        std::function<void()> showAbout;              // the About box
        std::function<void()> unloadAbout;            // closes the About box
        std::function<void()> softwareUpdateFromMain; // the software update for the main window
        std::function<void()> helpDeskOnWeb;
        std::function<void()> emailSupport;
        std::function<void()> showTrnOptions; // unset: the engine's Transaction Options
        std::function<void()> softwareUpdateFromPrices; // the price program's software update
        std::function<void()> endProgram;               // unset: the program's normal end
    };
    static ServicesSet& Services();
    // The price window's own service when it has one, the main window's otherwise.
    static void RunService(const std::function<void()>& own, const std::function<void()>& main);

    // The one window while it is open (nullptr otherwise).
    static frmMVPrices* Current();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Asks again for the size the window last asked for, when an answer left it another.
    void AskAgain();
    // Grows the window when a file line wraps onto more lines than there is room for, and
    // gives that growth back when the lines need less again.
    void FitFileLines();
    // The height the window's layout needs at this width; `otherwise` when it cannot tell.
    int NeededHeight(int width, int otherwise) const;
    void BuildMenus();
    void BuildControls();
    void Load();
    void Unload();
    void InitToolbar();
    std::vector<std::function<void()>> CommonLoadSteps();
    // Appends the last load steps, the same in both programs (the file extension, the window's
    // place and settings, the About item's text, the test-mode menus, the update reminder, the
    // stored date an earlier step read, Yesterday's caption), runs them all and gives the date
    // box the focus.
    // A file to load was not found: says so in the status line and offers to browse for it.
    void OfferBrowseForMissingFile(const QString& path, int helpId);
    // A file behind a folder this user may not enter: one box says whose it is and offers to
    // browse. False when the file's folder is open to the user.
    bool TellUnreachableFile(const QString& path, int helpId);
    void FinishLoad(std::vector<std::function<void()>>& steps, const std::function<QString()>& aboutText,
                    const QString& storedDate);
    void CheckReminderAtLoad();
    void ShowStoredDate(const QString& mmddyy);
    void TakeScrollBaselines();
    bool WindowKey(int key, Qt::KeyboardModifiers mods);
    void DateChange(int box);
    void DateGotFocus(int box, Qt::FocusReason reason);
    void DateLostFocus(int box, Qt::FocusReason reason);
    // The date box's text and file line as the user last had them checked.
    void TakeDateBaseline();
    // A typed date refused: the box and its file line go back to that baseline.
    void RefuseTypedDate(int box);
    // The window's take step: a date typed in a box and not yet checked (whether or not the box
    // still has the focus) is checked as leaving the box checks it; false when refused.
    bool CheckTypedDate();
    bool DateKeyDown(int box, int key, Qt::KeyboardModifiers mods);
    void ScrollChange(int box, int value);
    void LoadPriceMode();
    void EndPriceProgram();
    bool m_loaded = false;
    bool m_unloaded = false;
    // What the window showed of its settings, and the account whose keys it showed.
    ShownSettings m_shown;
    QString m_shownAcct;
    bool m_statementLoaded = false;  // a statement was loaded: its date is the user's choice
    bool m_firmChosenAtLoad = false; // the account had no firm: the user picked one at the load
    bool m_unreachableTold = false;  // the load's box named the folder the dialog cannot open in
    // The folders the user picked a file in with the open dialog, by firm: each a choice made
    // here for that firm only, written at the close as picked, whatever another copy stored since.
    struct FolderPick {
        QString folder;
    };
    std::map<QString, FolderPick> m_folderPicks;
    // The folder just picked becomes the shown firm's choice.
    void TakeFolderPick();
    bool m_scrolling = false;
    bool m_keepFileLabel = false;   // a date shown that does not name the file
    int m_fileLinesGrowth = 0;      // pixels the window grew for wrapped file lines
    int m_fileLinesHeight = -1;     // the height the window was given for them
    // Heights asked of the window system lately and not answered yet, oldest first.
    std::vector<int> m_askedHeights;
    // The size the window system made the window at: on a busy desktop the window manager's
    // answer to it can come after the window's later sizes (`m_madeAtAnswers` so far).
    QSize m_madeAt;
    int m_madeAtAnswers = 0;
    QSize m_heldSize;               // the size the window held at its last resize
    // Heights asked and answered since the user last chose a size, oldest first.
    std::vector<int> m_answeredHeights;
    QSize m_askedSize;              // the size the window last asked for
    int m_timesAskedAgain = 0;      // for it (AskAgain)
    bool m_askingAgain = false;
    QString m_savedFileLabel;       // the file line when the date box got the focus
    // Each file line as this window last saw its file there: a statement archived after that was
    // posted meanwhile, one archived already was posted before the window showed it.
    std::array<QString, 2> m_linesSeen{};
    void NoteLineSeen(int box);
    QAbstractButton* m_refusedPress = nullptr; // the button whose press left a refused date
    std::array<bool, 2> m_dateTyped{};         // a box holds text typed and not yet checked
};

// The options file as the viewer may show it: the file itself when it holds no password,
// else an owner-only copy with every password value masked ("" when that cannot be written).
QString OptionsFileForViewer(const QString& path);
// The picture of the window in price mode (its icon and image).
QPixmap PriceModePicture(int size);
// Shows the window modally (the engine's file-window hook).
void ShowFileWindow();
// The price program's main window: the window in price mode, shown modeless.
frmMVPrices* ShowPriceFileWindow();
// Puts the focus on "&Change Firm..." of the open window.
void FocusChangeFirm();
// Installs the two engine hooks that stand for the window.
void InstallFileWindowHooks();

} // namespace mv
