#pragma once
// The progress window of long operations: a caption, two fixed lines, a running line, a
// percentage, a bar and Cancel. The Progress module (progress.h) drives it.
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmProgress : public QDialog {
public:
    explicit frmProgress(QWidget* parent = nullptr);
    ~frmProgress() override;

    // 0 first fixed line, 1 second fixed line, 2 running line, 3 percentage.
    std::array<QLabel*, 4> lblProgress{};
    QProgressBar* barProgress = nullptr;
    QPushButton* cmdCancel = nullptr; // Tag "1" once the user asked to cancel

    // True when the Tag of cmdCancel holds a cancel request.
    bool CancelRequested() const;
    // Grows the window's height so that every line shows whole (long lines wrap).
    void FitTexts();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc presses Cancel

private:
    void RequestCancel();
};

} // namespace mv
