#pragma once
// The Account Qualifier dialog: the filter of the account lists, a typed qualifier pattern or
// a qualifier table, and the Exclude box. OK stores the choice; the driver keeps the history
// of typed qualifiers. The table box opens the Select Qualifier Table window; Edit... the
// qualifier-table editor.
#include "qualifiers/windows/qual_dialogs.h"
#include "ui/toolkit/window_fwd.h"

#include <QComboBox>

#include <array>
#include <functional>

namespace mv {

// The table box: it never shows a list of its own; dropping it down runs onDropDown.
class QualTableCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

class frmAcctQual : public QualDialog {
    Q_OBJECT
public:
    explicit frmAcctQual(QWidget* parent = nullptr);
    ~frmAcctQual() override;

    std::array<QRadioButton*, 3> optAcctQual{}; // 1 Qualifier, 2 Qualifier Table
    QComboBox* cboQualifier = nullptr;          // cboAcctQual(1)
    QualTableCombo* cboTable = nullptr;         // cboAcctQual(2)
    QCheckBox* chkAcctQual = nullptr;
    std::array<QPushButton*, 6> cmdAcctQual{}; // 0 OK, 1 Cancel, 2 Help, 3 Clear, 4 Account List..., 5 Edit...

    // The joined qualifiers of the table chosen in the table box.
    QString TableQualifiers;
    void ClickButton(int index) override;
    void StoreAcctQualChoice(const QString& heldList);
    // Switches to the qualifier side (1) or the table side (2).
    void SwitchSide(int side);
    void TableDropDown();
    bool TableSide() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool LetterKey(int key) override;
    void JumpToField(bool first) override;
    void StoreChoice() override;
    void ClearMore() override;
    void Activate();
    QualBoxKeys* m_boxKeys = nullptr;
    QualBoxKeys* m_tableKeys = nullptr;
};

// The driver installed as the program's Account Qualifier dialog.
void RunAcctQualDialog();
// The history of typed qualifiers (tests).
void ResetAcctQualList();

} // namespace mv
