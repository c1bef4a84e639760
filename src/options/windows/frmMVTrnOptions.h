#pragma once
// The Transaction Options window: the option set of the current brokerage account on four
// pages (General, Securities, Remember Payee, Assign Payee), the entity's gain accounts, the
// known brokerage account numbers, the chart category for new security accounts, and the
// payee/payor assignment tree. Modal; opened only through the engine's ShowTrnOptions.
#include "options/assign_tree.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <functional>

namespace mv {

class frmMVTrnOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmMVTrnOptions(QWidget* parent = nullptr);
    ~frmMVTrnOptions() override;

    QTabWidget* tabMVTrnOpt = nullptr;
    std::array<QFrame*, 4> fraMVTrnOpt{};
    std::array<QPushButton*, 14> cmdMVTrnOpt{}; // 1..13
    std::array<QCheckBox*, 15> chkMVTrnOpt{};   // 1..14
    std::array<QRadioButton*, 3> optPostMonth{}; // 1..2
    std::array<QRadioButton*, 2> optStatus{};    // 0..1
    std::array<QRadioButton*, 6> optSelect{};    // 1..5
    std::array<QRadioButton*, 3> optRememberBy{}; // 1..2
    std::array<QRadioButton*, 4> optAddSectoCOA{}; // 1..3
    std::array<QComboBox*, 2> cboMatchDays{};
    std::array<QLabel*, 1> imgMVTrnOpt{};
    QComboBox* cboMemos = nullptr;
    QComboBox* cboAcctQual = nullptr;
    QComboBox* cboPay = nullptr;
    QLabel* lblBrokerageActNum = nullptr;
    QLabel* lblForChecks = nullptr;
    QLabel* lblMemos = nullptr;
    QLabel* lblExample = nullptr;
    QLabel* lblAddSectoCOACatName = nullptr;
    QLabel* lblAssign = nullptr;
    QLabel* lblPay = nullptr;
    QLabel* lblSamePay = nullptr;
    QLabel* lblExisting = nullptr;
    QGroupBox* fraPostMonth = nullptr;
    QGroupBox* fraStatus = nullptr;
    QGroupBox* fraMatchDays = nullptr;
    QGroupBox* fraMemos = nullptr;
    QGroupBox* fraSelect = nullptr;
    QGroupBox* fraCreateName = nullptr;
    QGroupBox* fraAddSectoCOA = nullptr;
    QGroupBox* fraStripDigits = nullptr;
    QGroupBox* fraRememberBy = nullptr;
    QGroupBox* fraPay = nullptr;
    QTreeWidget* tvwMVTrnOpt = nullptr;
    QMenu* mnuPUtvw = nullptr;
    std::array<QAction*, 4> mnuPUtvwItem{}; // Expand, Collapse, Expand All, Collapse All

    bool Changed() const { return m_changed; }
    bool IsLoaded() const { return m_loaded; }

    // ---- The assignment tree.
    AssignTree& Tree() { return m_tree; }
    QTreeWidgetItem* NodeItem(int index) const;
    int SelectedNode() const;
    void SelectNode(int index);
    void ShowNodeAssignment();
    void SetNodeImage(int index);
    void AssignPayeeToNode(long payeeNo, const QString& text);
    void PickPayeeForNode();
    bool AssignTypedPayee(const QString& text); // false: not taken, the box shows what it had
    void ExpandSelectedNode();
    void CollapseSelectedNode();
    void ExpandAllBelow();
    void CollapseAllBelow();
    void SetExpandedBelow(int index, bool expanded);
    // Enables the pop-up items by the selected node; pops the menu up unless told not to.
    void ShowTreePopupMenu(bool popUp = true);

    // ---- Commands.
    void OKCommand();
    // Apply: false when the save was abandoned or not everything was stored.
    bool SaveOptions();
    void GainAccountCommand(int index);
    void EditCommand();
    void ListCommand();
    void DeleteCommand();
    void ChartCategoryCommand();
    void HelpCommand();

    // What the window needs of the payee module and the engine. Unset payee hooks leave the
    // node unchanged; unset engine hooks use the engine's own functions.
    struct ServicesSet {
        // The Select Payee/Payor list opened at a payee (number 0: positioned by the text);
        // true with the chosen payee's number and display name.
        std::function<bool(long startPayNo, const QString& text, long& payNo, QString& display)> selectPayeeList;
        // A typed payee resolved (the list for an empty text, the not-found message): above 0
        // with the display name when found.
        std::function<long(const QString& text, QString& display)> findPayee;
        std::function<void()> refreshPayIdxIfChanged;
        std::function<void(bool memosChanged)> applyOptionsToRows;
        std::function<void()> matchTransactions;
        std::function<bool()> secDBAvailable;
        // The account and chart choosers and the qualifier list (unset: their own modules).
        std::function<void(int kind, const QString& title, bool& changed)> selectSpecialAct;
        std::function<long(long presetCode, QString& chosenName)> chooseChartCategory;
        std::function<QStringList()> accountQualifiers;
    };
    static ServicesSet& Services();
    // The rights of the signed-on user to run the program: Change and Delete columns of
    // function 208. Unset: the user-profile store.
    struct RightsSet {
        std::function<bool()> changeRight;
        std::function<bool()> deleteRight;
    };
    static RightsSet& Rights();
    // The qualifier list is built once for the entity and the run: a new run (a test) forgets it.
    static void ForgetQualifiers();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    QFrame* NewPage(int index); // fraMVTrnOpt[index], empty
    QWidget* BuildGeneralPage();
    QWidget* BuildSecuritiesPage();
    QWidget* BuildRememberPage();
    QWidget* BuildAssignPage();
    void Load();
    void ApplyRights();
    void FillLists();
    void OptionsToControls();
    // After a save that kept another copy's options: the controls show the options in force.
    void ShowStoredOptions();
    void ControlsToOptions();
    void FillQualifiers();
    void RefreshExample();
    void RefreshQualEnabled();
    void RefreshMemoEnabled();
    void RefreshChartButton();
    void RefreshBrokerLabel();
    void TabChanged(int index);
    void BuildTreeItems();
    void SetChanged();
    // The close question; true when the window may close.
    bool CloseAllowed();
    bool AccessKey(QObject* watched, int key);
    bool PayKey(QKeyEvent* event);
    bool QualKey(QKeyEvent* event);
    void PayLeft();
    // The window's take step: a payee typed and not yet taken is the node's; false when it was
    // not taken (the command does not run).
    bool TakeTypedPayee();
    // Caption of the focused control and of its frame in bold.
    void FocusFeedback(QObject* watched, bool in);

    AssignTree m_tree;
    // The payees as the tree showed them: a save writes only those its user changed.
    ShownSettings m_shownPayees;
    std::vector<QTreeWidgetItem*> m_items; // by node index
    bool m_changed = false;
    bool m_loaded = false;
    bool m_changeRight = true;
    bool m_closing = false;
    bool m_inTyped = false;
    bool m_inPick = false;
    std::array<bool, 3> m_memoFlags{}; // comments, name, symbols at the last fill or save
    std::array<int, 2> m_matchIndex{};
    QString m_payAtFocus;
    QString m_qualAtFocus;
};

// Shows the window modally (the engine's showTrnOptionsWindow hook).
void ShowTrnOptionsWindow();
// The day count of an entry of a match-day list: "0 - Exact Date" 0, "Unlimited Days" 9999,
// "N day(s)" N; 0 for anything else.
int MatchDayCount(const QString& entry);
// Installs the engine hook that opens the window, and the engine's own row updates.
void InstallTrnOptionsWindowHooks();

} // namespace mv
