#pragma once
// The Find dialog. The answer is the tag of cmdFind[1]: "Find" after Find Next, "Cancel"
// after Cancel, Escape or closing.
#include "ui/toolkit/search_dialog.h"

#include <array>

namespace mv {

class frmFind : public SearchDialog {
public:
    explicit frmFind(QWidget* parent = nullptr);
    ~frmFind() override;

    QLabel* lblFind = nullptr;
    QComboBox* cboFind = nullptr;
    std::array<QCheckBox*, 3> chkFind{};   // 1 whole word, 2 match case (element 0 unused)
    std::array<QPushButton*, 3> cmdFind{}; // 0 Find Next, 1 Cancel, 2 Help
};

} // namespace mv
