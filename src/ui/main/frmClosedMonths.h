#pragma once
// The Set Closed Period window: keep all periods open, or close them through a year and a
// month. It fills and stores nothing itself; the opener sets the controls and reads the
// answer in the tag of cmdClosedMonths[1]: "False" after OK, "True" after Cancel.
#include "engine/core/closed_period.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmClosedMonths : public QDialog {
public:
    // canChange: the current user holds the Change right of closed periods.
    explicit frmClosedMonths(bool canChange, QWidget* parent = nullptr);
    ~frmClosedMonths() override;

    std::array<QRadioButton*, 3> optOpenClosed{}; // 1 keep open, 2 close through
    QGroupBox* fraMth = nullptr;
    QLabel* lblYear = nullptr;
    QComboBox* cboYear = nullptr;
    QScrollBar* vsbYear = nullptr;
    std::array<QRadioButton*, 13> optMth{};        // 1 to 12
    std::array<QPushButton*, 4> cmdClosedMonths{}; // 1 OK, 2 Cancel, 3 Help

    // The month buttons' captions after choosing month i.
    void RelabelMonths(int chosen);
    void SetTexts(const ClosedPeriodChoice& choice);
    void ReadAnswer(ClosedPeriodChoice& choice) const;
    void OK();
    void Cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableMonths(bool on);
    void StepYear(int value);
    bool m_editable = true;
    int m_lastVsb = 0;
};

// Shows the window on the opener's choice; true (and the choice updated) after OK.
bool EditClosedPeriod(ClosedPeriodChoice& choice);

} // namespace mv
