#pragma once
// The Periodic Transactions window: the schedule of the current payee (how often, the next
// due date and the set number). Its buttons check the entries and hide it with a code.
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_dialog_keys.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <functional>

namespace mv {

class frmPerTrans : public QDialog {
public:
    explicit frmPerTrans(QWidget* parent = nullptr);
    ~frmPerTrans() override;

    std::array<QLabel*, 6> lblPerTrans{};
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtSetNum = nullptr;
    QGroupBox* fraHowOften = nullptr;
    std::array<QRadioButton*, 8> optHowOften{};
    std::array<QLineEdit*, 8> txtHowOften{}; // 1, 2, 5, 6, 7 (others null)
    std::array<QPushButton*, 11> cmdPerTrans{}; // 1..10

    void Load(const PerTransForm& form);
    void Store(PerTransForm& form) const;
    int Result() const;
    // The selected code and its count (1 for a code without one).
    void GetHowOften(qint16& code, qint16& count) const;
    bool PerTransOK();
    void Press(int index);
    bool Changed() const { return m_changed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ConfirmExit();
    bool PerTransChanged(int code) const;
    bool ValidateHowOftenText(int code);
    void SelectOption(int code);
    void ApplyRights();
    int m_code = 0;
    bool m_changed = false;
    bool m_filling = false;
    bool m_mayChange = true;
    PayeeDialogKeys m_keys;
};

void InstallPerTransWindow();
void SetPerTransObserver(std::function<void(frmPerTrans&)> observer);

} // namespace mv
