#pragma once
// The account entry box: one combo box for an account number or name, or a new account's
// name, with List..., Prev, Next, Qualifier..., OK, Close, Help and (when adding) Initial
// Caps. The answer is the tag of cmdActBox(0): "OK" or "Cancel"; the account, or the new
// name with minus its index position, is left in CurAct.
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmActBox : public QDialog {
    Q_OBJECT
public:
    explicit frmActBox(QWidget* parent = nullptr);
    ~frmActBox() override;

    QLabel* lblActBox = nullptr;
    QComboBox* cboActBox = nullptr;
    QLabel* lblAcctQual = nullptr;
    // 0 List, 1 Prev, 2 Qualifier, 3 Next, 4 OK, 5 Close, 6 Help, 7 Initial Caps
    std::array<QPushButton*, 8> cmdActBox{};

    // The FindAct mode of this showing (the combo box's tag).
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    QString Tag0() const { return m_tag0; }

    void ClickButton(int index);
    void ActBoxOK();
    void ActBoxList();
    void StepActBox(int direction);
    void ActBoxInitialCaps();
    void SetActBoxQualCaption();
    // Saves the position (the unload).
    void SaveActBoxPosition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool HandleKeyDown(QKeyEvent* event);
    void ComboGotFocus();
    int m_mode = 0;
    QString m_tag0;
    FnKeyLatch m_pendingKey; // F1 or F3 between key down and key up
    QString m_focusText;  // the combo's text when it got the focus
};

// Shows the box modally with the caption and the initial text; mode as FindAct takes it.
// 1 when the user confirmed an account or a new name, else 0. The account number and the
// three placement numbers are not used.
qint32 ShowActBox(const QString& initialText, qint32 accountNo, const QString& caption, int top, int left,
                  int width, int mode);

} // namespace mv
