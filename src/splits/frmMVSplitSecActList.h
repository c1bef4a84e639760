#pragma once
// The Split Sell Security window: the lots that hold the security of a sell, where the user
// states how much of each lot is sold (by hand or by FIFO, LIFO, Min Gain, Max Gain or
// No. Shares), with each lot's proceeds and gain or loss, the totals and the quantity still
// to allocate. The answer is the tag of OK: "1" OK, "True" Cancel, "-1" Qualifier, "-3"
// Refresh or a View change, empty when closed by the close box.
#include "accounts/select/act_list_dialog.h"
#include "platform/grid/flex_grid.h"
#include "ui/toolkit/window_fwd.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace mv {

constexpr int kSplitLotCols = 19;

class frmMVSplitSecActList : public ActListDialog {
    Q_OBJECT
public:
    explicit frmMVSplitSecActList(QWidget* parent = nullptr);
    ~frmMVSplitSecActList() override;

    QGroupBox* fraTrans = nullptr;
    std::array<QLabel*, 10> lblTrans{};           // 1 to 9
    QLabel* lblBooked = nullptr;                  // what the books hold of the sale already
    QLabel* lblShowOnly = nullptr;                // the Show Only filter on, and how to clear it
    std::array<QPushButton*, 7> cmdTrans{};       // 1 to 6
    vb::FlexGrid* flexTotal = nullptr;
    vb::FlexView* flexTotalView = nullptr;

    bool EditPermission() const { return m_canEdit; }
    void SaveSettings();
    void ShowCurrentRow() override;

    // Lots and totals.
    void UpdateLotAmounts(int row);
    void UpdateQtyTotals();
    void UpdateAmountTotals();
    void UpdateQtyAvailableTotal();
    void AllocateQtytoSell();
    void ClearQtytoSell();
    void SortLots();
    bool RemainingIsZero();
    int FirstUnhiddenLot() const;
    int LastUnhiddenLot() const;
    void MethodButton(int method);
    // A typed Qty to Sell on a lot (the editor's commit): false when refused.
    bool EnterQtyToSell(int row, const QString& text);
    void DeleteQtyToSell();

    // Commands.
    void ClickButton(int index) override;
    void ShowOnlyClass(int k) override;
    void ShowClassGroup(int g) override;
    void ShowFormatGroup(int f) override;
    void ShowAllClasses() override;
    void ToggleIncludeSold() override;
    void SortByColumn(int col) override;
    void HideColumn(int col) override;
    void ResetColumns() override;
    void ShowAllColumns() override;
    void ExportList() override;
    void Activate(); // the window's activation
    // The selling method the caller settled over the configured one, which activation presses
    // in its place (0: none). A sale whose symbol no lot holds lists every security's lots:
    // nothing is put on any of them but what the user types or allocates.
    void SetActivationMethod(short method) { m_activationMethod = method; }
    // The names of the sale's own security (its symbol, CUSIP and what the statement links to
    // them): a method allocates only to lots of it, none when there are none. Empty: the sale
    // names no security, and every lot shown may take shares.
    void SetOwnSecurity(const QStringList& names) { m_ownSecurity = names; }
    // The lots another brokerage account's trades hold: a method puts none of the sale on them.
    void SetOtherAccountsLots(std::set<qint32> lots) { m_otherAccountsLots = std::move(lots); }
    // Whether a method may put shares of the sale on the lot row: a live lot of the sale's own
    // security that holds shares (a short lot owes them).
    bool LotTakesSale(int row) const;
    bool IsEditing() const;
    // Tests: called before each step of the load ("Loading") and of SortLots ("Sorting"); a
    // throw there is that step failing.
    static std::function<void(const QString& routine, int step)>& StepFault();
    // The open editor of a Qty to Sell cell (nullptr when none).
    QLineEdit* QtyEditor() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs a routine's steps under its error box ("Error:", number, text, then the routine's
    // word and the caption): Retry runs the step again, Ignore goes on, Abort leaves (false).
    bool RunSteps(const QString& routine, const std::vector<std::function<void()>>& steps);
    void BuildControls();
    void BuildMenu();
    ActListCommands Commands() override;
    void SetupLotGrid();
    void SetupTotalGrid();
    void LoadSettings();
    // The columns as the close writes them.
    mv::SettingsImage ColumnsImage() const;
    void ApplyRows(const std::function<bool(int row)>& shown);
    // The line under the lots: which Show Only filter is on, the lots it leaves out that the
    // totals still count, and the key that shows them all; hidden with no filter on.
    void ShowFilterLine();
    void SyncTotalColumns();
    std::optional<bool> LotGridKey(QKeyEvent* e);
    double SellQty() const;
    double SellAmount() const;
    // The row's Proceeds, Gain/Loss and its colour for proceeds p.
    void ShowLotAmounts(int row, double p);
    void ShowProceedsRemainder();
    void MarkCurrentCell(int oldRow, int oldCol, int newRow, int newCol);

    bool m_canEdit = true;
    bool m_activated = false;
    std::optional<short> m_activationMethod;
    QStringList m_ownSecurity;
    std::set<qint32> m_otherAccountsLots;
    bool m_qualifierEnabled = true;
    bool m_validating = false;
    bool m_qtyRefused = false; // the last quantity typed was refused by its lot
    // Ends the quantity editor, taking what it holds; false when the lot refused it.
    bool CommitQtyEditor();
    QString m_remainderLot; // the No of the lot showing the sale's remainder as its proceeds
    std::array<int, kSplitLotCols> m_defaultWidth{};
    std::array<bool, kSplitLotCols> m_defaultHidden{};
};

} // namespace mv
