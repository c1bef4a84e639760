#pragma once
// The About window: the program's name, version, program and help files, and the support
// buttons (System Info, Print, Help, the help desk on the web, e-mail, Software Update).
// A click on the picture (or the key T) switches the run into test mode.
#include "ui/toolkit/window_fwd.h"

#include <QDialog>
#include <QIcon>

#include <array>

namespace mv {

class frmAbout : public QDialog {
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    QLabel* imaAbout = nullptr;
    QGroupBox* fraAbout = nullptr;
    QLabel* lblAbout = nullptr;
    std::array<QPushButton*, 8> cmdAbout{}; // 1 OK, 2 System Info, 3 Print, 4 Help, 5 Web, 6 Email, 7 Update

    // Shows the About text; long paths wrap at their folder separators instead of being cut.
    void SetAboutText(const QString& text);
    void ApplyAboutRights();
    void AboutHelp();
    void AboutUnbold();
    // Runs the action of a button (1 to 7) as its click does.
    void RunButton(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool HandleKey(int key);
    QString m_msInfoPath;
    bool m_unloaded = false;
};

// Help > About: the About window with the main window's icon.
void ShowAbout();
// Fills the About text and shows the window modally (the price program passes its
// valuation date; the main program an empty text).
void ShowAboutBox(const QString& valuationDate, const QIcon& picture = QIcon());
// Help > About of the price program's file window: the About box with the window's picture
// and the valuation date of the command line.
void ShowPriceAbout();

} // namespace mv
