#pragma once
// The Find dialog. The answer is the tag of cmdFind[1]: "Find" after Find Next, "Cancel"
// after Cancel, Escape or closing.
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmFind : public QDialog {
public:
    explicit frmFind(QWidget* parent = nullptr);
    ~frmFind() override;

    QLabel* lblFind = nullptr;
    QComboBox* cboFind = nullptr;
    std::array<QCheckBox*, 3> chkFind{};   // 1 whole word, 2 match case (element 0 unused)
    std::array<QPushButton*, 3> cmdFind{}; // 0 Find Next, 1 Cancel, 2 Help

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Answer(const QString& tag);
    void Help();
    void EnableFindNext();
    void LabelClick();
    bool ButtonKey(QKeyEvent* event);
    QString m_focusText;
    FnKeyLatch m_fnKey;
};

} // namespace mv
