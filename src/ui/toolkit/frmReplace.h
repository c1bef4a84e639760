#pragma once
// The Replace dialog. The answer is the tag of cmdReplace[1]: "Find", "Replace",
// "Replace All" or "Cancel".
#include "ui/toolkit/search_dialog.h"

#include <array>

namespace mv {

class frmReplace : public SearchDialog {
public:
    explicit frmReplace(QWidget* parent = nullptr);
    ~frmReplace() override;

    std::array<QLabel*, 6> lblReplace{};      // 0 find what, 1 replace with, 2/3 found, 4/5 change to
    std::array<QComboBox*, 2> cboReplace{};   // 0 text to find, 1 replacement
    std::array<QCheckBox*, 3> chkReplace{};   // 1 whole word, 2 match case (element 0 unused)
    std::array<QPushButton*, 5> cmdReplace{}; // 0 Find Next, 1 Cancel, 2 Help, 3 Replace, 4 Replace All

    // Shows or hides the Found / Change to lines with their texts.
    void ShowReplaceLabels(bool visible, const QString& foundText, const QString& newText);
};

} // namespace mv
