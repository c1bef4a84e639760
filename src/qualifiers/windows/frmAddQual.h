#pragma once
// The Add Qualifier dialog: one qualifier pattern for the qualifier-table editor, typed or
// taken from an account, with the Exclude box. OK stores the pattern as the filter (the
// editor puts the filter back afterwards) and hands it to the caller.
#include "qualifiers/windows/qual_dialogs.h"
#include "ui/toolkit/window_fwd.h"

#include <array>

namespace mv {

class frmAddQual : public QualDialog {
    Q_OBJECT
public:
    explicit frmAddQual(QWidget* parent = nullptr);
    ~frmAddQual() override;

    QLabel* lblAcctQual = nullptr;
    QComboBox* cboAcctQual = nullptr;
    QCheckBox* chkAcctQual = nullptr;
    std::array<QPushButton*, 5> cmdAcctQual{}; // 0 OK, 1 Cancel, 2 Help, 3 Clear, 4 Account List...

    void StoreAddQualChoice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool LetterKey(int key) override;
    void JumpToField(bool first) override;
    void StoreChoice() override;
    QualBoxKeys* m_boxKeys = nullptr;
};

// Runs the dialog: on OK the stored pattern (possibly empty), else empty. A second call while
// it runs returns at once, leaving result as it was.
void ShowAddQualDialog(QString& result, QWidget* parent = nullptr);
// The dialog's history (tests).
void ResetAddQualList();

} // namespace mv
