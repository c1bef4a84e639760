#pragma once
// The Info for Name & Address window: the 14 address texts of the current payee, with the
// List of Global Addresses to assign or copy an address, and the steps to the previous or
// next payee and the payee's other dialogs. Its buttons hide it with a result code.
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_dialog_keys.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmAdrInfo : public QDialog {
public:
    explicit frmAdrInfo(QWidget* parent = nullptr);
    ~frmAdrInfo() override;

    std::array<QLabel*, 3> lblPayNam{}; // 1, 2 (0 unused)
    QLabel* lblAddressNo = nullptr;
    QLabel* lblAdrNo = nullptr; // hidden: the shown address number
    std::array<QLabel*, 14> lblAdrInfo{};
    std::array<QLineEdit*, 14> txtAdrInfo{};
    std::array<QPushButton*, 11> cmdAdrInfo{}; // 1..10 (0 unused)

    void Load(const AdrInfoForm& form);
    void Store(AdrInfoForm& form) const;
    int Result() const { return m_result; }
    bool Changed() const { return m_changed; }
    void Press(int index);
    // The List... button's work, with the list's answer given (tests drive the list window).
    void AdrInfoList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Close(int result);
    bool ConfirmExit();
    void ApplyRights();
    void AssignRow(int row);
    void CopyRow(int row);
    void FocusField(int i);
    // The calendar for a field holding a date, else the calculator.
    void AdrInfoCalcOrCalendar(int field);
    int m_result = 0;
    bool m_changed = false;
    std::array<QString, 14> m_shown{}; // the texts as the runner filled them in
    bool m_filling = false;
    PayeeDialogKeys m_keys;
};

// Installs the window behind the payee maintenance's address dialog.
void InstallAdrInfoWindow();
// A test or the gallery sees the window before it is shown modally.
void SetAdrInfoObserver(std::function<void(frmAdrInfo&)> observer);

} // namespace mv
