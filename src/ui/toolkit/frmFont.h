#pragma once
// The Font dialog: font name (the printer's fonts), style, size, underline, alignment and
// the two colours, with a live sample. It reads and writes the section of FontIniSection().
#include "shell/ini_settings.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmFont : public QDialog {
public:
    explicit frmFont(QWidget* parent = nullptr);
    ~frmFont() override;

    // Element 0 unused: 1 name, 2 style, 3 size, 4 alignment, 5 underline, 6 "Color:".
    std::array<QLabel*, 7> lblFont{};
    std::array<QLineEdit*, 4> txtFont{};   // 1 name, 2 style, 3 size
    std::array<QListWidget*, 6> lstFont{}; // 1 name, 2 style, 3 size, 4 alignment, 5 underline
    // 1 OK, 2 Cancel, 3 Help, 4 Text Color..., 5 Background Color...
    std::array<QPushButton*, 6> cmdFont{};
    QGroupBox* fraSample = nullptr;
    QLabel* lblSample = nullptr;

    // 1 while a text box drives the lists, 2 while the lists drive the text boxes.
    int FontEntryMode = 2;

    void ShowFontValues(const QString& name, bool bold, bool italic, short size, short underline,
                        short alignment, long foreColor, long backColor);
    void SaveFontValues();
    void lstFont_Click(int index);
    void txtFont_Change(int index);
    void cmdFont_Click(int index);

    // The sample's state.
    long SampleForeColor() const { return m_fore; }
    long SampleBackColor() const { return m_back; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override; // keeps the position whichever way the dialog closes

private:
    void ApplySampleColors();
    // The keys as the OK writes what the lists and boxes hold now.
    SettingsImage FontImage() const;
    // What the dialog showed of the keys: its OK writes only what its user changed.
    ShownSettings m_shown;
    bool NumericKey(QKeyEvent* key);
    long m_fore = 0;
    long m_back = 16777215;
};

} // namespace mv
